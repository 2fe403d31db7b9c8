/*
 * Shows one patch of the session's catalogue and clears again what it showed. The constructor
 * builds the page from top to bottom: value labels, conflicts line, changes list. ShowPatch then
 * fills everything for an index, calling ShowStateLabel, FillChangesList and ShowConflicts in
 * turn. What the firmware holds at a change comes from the session's check; it is stored as item
 * data on the row and turned into a background when the row is drawn. The conflicts line depends
 * on the partner table, so SetConflictPartners has to come before the patch is shown.
 */
#include "patch_browser.h"

#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "lines_area.h"
#include "mouse_label.h"
#include "report_list.h"
#include "session/views.h"
#include "text/text_utils.h"
#include "text/texts.h"
#include "ui_layout.h"
#include "ui_pictures.h"
#include "ui_text.h"

namespace tessolan {

namespace {

// Item data role of a changes row: its ChangeStatus.
constexpr int kChangeStatusRole = Qt::UserRole + 20;
// Background of a change whose bytes are neither its original nor its patched ones.
const QColor kOtherBytesColor(0xFF, 0xE4, 0xB5);

// What stands where a change finds neither its original nor its patched bytes.
void SetOtherBytesTip(QTreeWidgetItem* row, const ChangeCheck& item, const Catalogue& catalogue) {
    // A resource pack's bytes run to kilobytes: the first 16 bytes say enough.
    constexpr qsizetype kShownDigits = 32;
    QString present = Ui(item.Present.Text());
    // A text of 32 digits stays whole; one of 40 is cut to its first 32 and "...".
    if (present.size() > kShownDigits) {
        present = present.left(kShownDigits) + QStringLiteral("...");
    }
    QString tip = QStringLiteral("Сейчас в прошивке: ") + present;
    // InTheWay holds catalogue indexes, and at() throws for one outside the catalogue. With no
    // such patch the tip keeps its first line alone.
    if (!item.InTheWay.empty()) {
        QStringList names;
        for (const int32_t other : item.InTheWay) {
            names << QStringLiteral("«") + Ui(catalogue.PatchRecs.at(static_cast<std::size_t>(other)).Title) +
                         QStringLiteral("»");
        }
        tip += QStringLiteral("\nМешает: ") + names.join(QStringLiteral(", "));
    }
    // Item tooltips belong to a column, so each of the three gets the same text and the whole row
    // answers to the mouse. It also takes the place of the list's own tip for cut text.
    for (int column = 0; column < 3; ++column) {
        row->setToolTip(column, tip);
    }
}

}  // namespace

// The cast makes the digits those of the 32-bit pattern: an offset of -1 would read 0xFFFFFFFF.
QString OffsetText(int32_t offset) {
    return QString::fromStdString(HexOffset(static_cast<uint32_t>(offset)));
}

// The session and its catalogue are kept as references, so both must outlive the page.
PatchBrowser::PatchBrowser(const FirmwareSession& session, QWidget* parent)
    : QWidget(parent), m_session(session), m_catalogue(session.Patches()), m_packIcon(ResourcePackPicture()) {
    setObjectName(QStringLiteral("TabSheet2"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QFrame* panel7 = layout::Panel(this, "Panel7");
    panel7->setMinimumHeight(65);
    panel7->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout::CaptionRows rows(panel7, 8, 2, 104, 16);
    rows.Add(layout::Label(panel7, "Label3", QStringLiteral("Название патча:"), 8, 2),
             m_Label4 = layout::ValueLabel(panel7, "Label4", 104, 2, 900));
    rows.Add(layout::Label(panel7, "Label5", QStringLiteral("Версия патча:"), 8, 18),
             m_Label6 = layout::ValueLabel(panel7, "Label6", 104, 18, 900));
    m_label11 = layout::Named(new TabcMouseLabel(panel7), "label11");
    m_label11->setToolTip(QStringLiteral("Изменить состояние"));
    // Sized to its text: only the text reacts to the mouse.
    rows.Add(layout::Label(panel7, "Label10", QStringLiteral("Состояние:"), 8, 34), m_label11, true);
    rows.Add(layout::Label(panel7, "Label2", QStringLiteral("Автор:"), 8, 50),
             m_Label7 = layout::ValueLabel(panel7, "Label7", 104, 50, 900));
    // A widget's palette can't be changed in place: it is copied, altered and set again.
    QPalette black = m_Label7->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    m_Label7->setPalette(black);
    layout->addWidget(panel7);

    // The conflicts line grows to three lines at most and scrolls beyond, taking its room from the
    // changes list: however many patches it names, the page asks for no more room than without it.
    m_conflictsArea = layout::Named(new LinesArea(3, this), "ConflictsArea");
    m_conflicts = layout::Named(new QLabel, "LabelConflicts");
    m_conflicts->setContentsMargins(8, 0, 2, 4);
    m_conflicts->setWordWrap(true);
    // Titles become part of the markup here, which is why ShowConflicts escapes them.
    m_conflicts->setTextFormat(Qt::RichText);
    m_conflicts->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The link text is the partner's catalogue index in decimal, as ShowConflicts writes it;
    // anything that isn't a number is ignored.
    connect(m_conflicts, &QLabel::linkActivated, this, [this](const QString& link) {
        bool ok = false;
        const int p = link.toInt(&ok);
        if (ok) {
            emit ConflictChosen(p);
        }
    });
    m_conflictsArea->SetLabel(m_conflicts);
    m_conflictsArea->hide();
    layout->addWidget(m_conflictsArea);

    auto* label12 = layout::Named(new QLabel(QStringLiteral("Изменения:"), this), "Label12");
    label12->setContentsMargins(2, 0, 0, 2);
    layout->addWidget(label12);

    ReportList* list = layout::List(this, "List",
                                    {QStringLiteral("Адрес"), QStringLiteral("Отмена"), QStringLiteral("Установка")});
    // Room for its header and two rows: the page's other lines come first.
    list->setMinimumHeight(list->header()->sizeHint().height() + 2 * list->fontMetrics().height() + 8);
    // The hex columns take the room a wider window gives.
    list->header()->setStretchLastSection(false);
    // The address column stays at 90 and the two byte columns halve what is left over: a viewport
    // 460 wide has 100 to spare and gives 90, 185 and 185.
    list->ShareExtraWidth({90, 135, 135}, {0, 1, 1});
    list->setIconSize(QSize(16, 16));
    // Rows without a stored status, and those still holding their original bytes, keep the list's
    // normal background.
    list->SetRowColor([](QTreeWidgetItem* row) -> std::optional<QColor> {
        const QVariant status = row->data(0, kChangeStatusRole);
        if (!status.isValid()) {
            return std::nullopt;
        }
        switch (static_cast<ChangeStatus>(status.toInt())) {
        case ChangeStatus::Patched: return ToQColor(kInstalledColor);
        case ChangeStatus::Other: return kOtherBytesColor;
        case ChangeStatus::Original: break;
        }
        return std::nullopt;
    });
    layout->addWidget(list, 1);
    m_List = list;
    // Focus given to the page goes on to the list, so the keyboard works there at once.
    setFocusProxy(list);
}

// Throws for an index outside the catalogue; a negative one becomes a huge unsigned number and
// throws as well.
const TPatchRec& PatchBrowser::Patch(int32_t p) const {
    return m_catalogue.PatchRecs.at(static_cast<std::size_t>(p));
}

void PatchBrowser::ShowStateLabel(int32_t p) {
    const TPatchRec& patch = Patch(p);
    const StateLabel state = PatchStateLabel(patch);
    m_label11->setText(Ui(state.Text));
    m_label11->SetRestColor(ToQColor(state.Color));
}

void PatchBrowser::FillChangesList(int32_t p) {
    m_List->clear();
    const TPatchRec& patch = Patch(p);
    // Besides leaving the list empty, this guards the front() on the data blocks further down.
    if (patch.Data.empty()) {
        return;
    }
    // The check takes a span of indexes; p alone forms a span of one, and its result is the first.
    const PatchCheck check = m_session.Check(std::span(&p, 1)).front();
    QList<QTreeWidgetItem*> rows;
    ForEachWrittenChange(patch, [&](const TChangeRec& change) {
        auto* row = new QTreeWidgetItem(
            QStringList{OffsetText(change.Offset), Ui(change.From.Text()), Ui(change.To.Text())});
        // The number of rows so far is the current change's index. With three changes in the first
        // block, rows 0 to 2 get no icon and row 3 onwards gets the pack's.
        if (rows.size() >= static_cast<qsizetype>(patch.Data.front().Changes.size())) {
            row->setIcon(0, m_packIcon);
        }
        // Check results are matched to changes by position, so both must run in the same order. A
        // change beyond the results gets no status and thus no colour.
        if (static_cast<std::size_t>(rows.size()) < check.Items.size()) {
            const ChangeCheck& item = check.Items[static_cast<std::size_t>(rows.size())];
            row->setData(0, kChangeStatusRole, static_cast<int>(item.Status));
            if (item.Status == ChangeStatus::Other) {
                SetOtherBytesTip(row, item, m_catalogue);
            }
        }
        rows.push_back(row);
    });
    m_List->addTopLevelItems(rows);
}

void PatchBrowser::ClearChangesList() {
    m_List->clear();
    m_conflictsArea->hide();
}

void PatchBrowser::ShowConflicts(int32_t p) {
    QStringList links;
    // An index the table doesn't cover, as before any partners are set, counts as having no
    // conflicts.
    if (p >= 0 && static_cast<std::size_t>(p) < m_partners.size()) {
        for (const int32_t other : m_partners[static_cast<std::size_t>(p)]) {
            // The title is put in last, so a "%1" inside it can't be mistaken for a place marker.
            links << QStringLiteral("<a href=\"%1\">%2</a>").arg(other).arg(Ui(Patch(other).Title).toHtmlEscaped());
        }
    }
    m_conflicts->setText(links.isEmpty() ? QString()
                                         : QStringLiteral("Конфликтует с: ") + links.join(QStringLiteral(", ")));
    m_conflictsArea->setVisible(!links.isEmpty());
}

void PatchBrowser::ShowPatch(int32_t p, const QString& title, const QString& version) {
    // Looked up first, so that a bad index throws before any widget has changed.
    const TPatchRec& patch = Patch(p);
    if (m_Memo1 != nullptr) {
        // The box takes a bare line feed as its line break.
        m_Memo1->setPlainText(
            Ui(DecodeDescription(patch.Description)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
    m_Label4->setText(title);
    m_Label6->setText(version);
    ShowStateLabel(p);
    m_Label7->setText(patch.Authors.empty() ? QString() : Ui(patch.Authors.front().Nickname));
    FillChangesList(p);
    ShowConflicts(p);
}

QSize PatchBrowser::minimumSizeHint() const {
    QSize least = QWidget::minimumSizeHint();
    // The layout leaves a hidden line out of its minimum, so its full height is added here; once
    // shown, the layout counts it itself. isHidden concerns the line alone, whereas isVisible
    // would also be false on a page in the background.
    if (m_conflictsArea->isHidden()) {
        least.rheight() += m_conflictsArea->MostHeight();
    }
    return least;
}

// Leaves the changes list and the description box as they are; ClearChangesList empties the
// former.
void PatchBrowser::EmptyValueLabels() {
    m_Label4->clear();
    m_Label6->clear();
    m_label11->clear();
    m_Label7->clear();
    m_conflictsArea->hide();
}

}  // namespace tessolan
