#include "patch_browser.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "catalogue/catalogue.h"
#include "mouse_label.h"
#include "operations/marking.h"
#include "report_list.h"
#include "ui_layout.h"
#include "ui_pictures.h"
#include "ui_text.h"

namespace tessolan {

namespace {

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (true) {
        const std::size_t hit = text.find(from, pos);
        if (hit == std::string::npos) {
            break;
        }
        out.append(text, pos, hit - pos);
        out.append(to);
        pos = hit + from.size();
    }
    out.append(text, pos, std::string::npos);
    text = std::move(out);
}

}  // namespace

std::string DecodeDescription(std::string_view description) {
    std::string text(description);
    ReplaceAll(text, "\\n", "\r\n");
    ReplaceAll(text, "&gt;", ">");
    ReplaceAll(text, "&apos;", "'");
    ReplaceAll(text, "&quot;", "\"");
    return text;
}

QString OffsetText(int32_t offset) {
    return QStringLiteral("0x") + QString::number(static_cast<uint32_t>(offset), 16).toUpper();
}

PatchBrowser::PatchBrowser(const Catalogue& catalogue, QWidget* parent)
    : QWidget(parent), m_catalogue(catalogue), m_packIcon(ResourcePackPicture()) {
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
    QPalette black = m_Label7->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    m_Label7->setPalette(black);
    layout->addWidget(panel7);

    auto* label12 = layout::Named(new QLabel(QStringLiteral("Изменения:"), this), "Label12");
    label12->setContentsMargins(2, 0, 0, 2);
    layout->addWidget(label12);

    ReportList* list =
        layout::List(this, "List", {QStringLiteral("Адрес"), QStringLiteral("Отмена"), QStringLiteral("Установка")});
    list->setColumnWidth(0, 90);
    list->setColumnWidth(1, 135);
    list->setColumnWidth(2, 135);
    list->setIconSize(QSize(16, 16));
    layout->addWidget(list, 1);
    m_List = list;
    setFocusProxy(list);
}

const TPatchRec& PatchBrowser::Patch(int32_t p) const {
    return m_catalogue.PatchRecs.at(static_cast<std::size_t>(p));
}

void PatchBrowser::ShowStateLabel(int32_t p) {
    const StateLabel state = PatchStateLabel(Patch(p));
    m_label11->setText(Ui(state.Text));
    m_label11->SetRestColor(ToQColor(state.Color));
}

void PatchBrowser::FillChangesList(int32_t p) {
    m_List->clear();
    const TPatchRec& patch = Patch(p);
    if (patch.Data.empty()) {
        return;
    }
    const TDataRec& block = patch.Data.front();
    QList<QTreeWidgetItem*> rows;
    auto add = [&rows](const TChangeRec& change, const QIcon* icon) {
        auto* row = new QTreeWidgetItem(QStringList{OffsetText(change.Offset), Ui(change.From.Text()), Ui(change.To.Text())});
        if (icon != nullptr) {
            row->setIcon(0, *icon);
        }
        rows.push_back(row);
    };
    for (const TChangeRec& change : block.Changes) {
        add(change, nullptr);
    }
    for (const TRespackRec& pack : block.Respacks) {
        for (const TChangeRec& change : pack.Changes) {
            add(change, &m_packIcon);
        }
    }
    m_List->addTopLevelItems(rows);
}

void PatchBrowser::ClearChangesList() {
    m_List->clear();
}

void PatchBrowser::ShowPatch(int32_t p, const QString& title, const QString& version) {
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
}

void PatchBrowser::EmptyValueLabels() {
    m_Label4->clear();
    m_Label6->clear();
    m_label11->clear();
    m_Label7->clear();
}

}  // namespace tessolan
