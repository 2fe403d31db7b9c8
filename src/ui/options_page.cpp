/*
 * Lists the options of one patch with their values and lets the user change the selected one
 * through a combo box. Edits live only in the rows: FillOptionsList puts the values in, SelectItem
 * offers the names for a row, ComboChange stores the choice back, and WriteOptions hands all the
 * rows to the session. A row's position is the index of its option, and each row carries the patch
 * index, so the list must not be sorted or hold two patches at once.
 */
#include "options_page.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "group_page.h"
#include "report_list.h"
#include "session/views.h"
#include "ui_layout.h"
#include "ui_text.h"

namespace tessolan {

namespace {

constexpr int kShownValueRole = Qt::UserRole + 11;  // the shown value as the core holds it
constexpr int kNameRole = Qt::UserRole + 12;        // a chooser item's name as the core holds it

// The options of patch p's first data block; none for an index outside the catalogue.
std::span<const TOptionsType> OptionsOf(const Catalogue& catalogue, int32_t p) {
    if (p < 0 || static_cast<std::size_t>(p) >= catalogue.PatchRecs.size()) {
        return {};
    }
    return FirstBlockOptions(catalogue.PatchRecs[static_cast<std::size_t>(p)]);
}

}  // namespace

OptionsPage::OptionsPage(Catalogue& catalogue, QWidget* parent) : QWidget(parent), m_catalogue(catalogue) {
    setObjectName(QStringLiteral("TabSheet4"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_ListO = layout::List(this, "ListO", {QStringLiteral("Название"), QStringLiteral("Знач.")});
    // The value column grows with the name's: a value's text may be as long as a name.
    m_ListO->header()->setStretchLastSection(false);
    m_ListO->ShareExtraWidth({160, layout::ColumnWidth(m_ListO, 1, 60)}, {2, 1});
    m_ListO->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    layout->addWidget(m_ListO, 1);

    QFrame* panel11 = layout::Panel(this, "Panel11");
    // 41 is the button's 25 with the margins of 10 and 6 around it, just as the 96 of Panel10 is
    // 83 with 8 and 5.
    panel11->setMinimumHeight(41);
    panel11->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* panelLayout = new QHBoxLayout(panel11);
    panelLayout->setContentsMargins(8, 0, 0, 0);
    panelLayout->setSpacing(0);
    m_Label22 = layout::Label(panel11, "Label22", QStringLiteral("Значение"), 8, 15);
    m_Label22->setVisible(false);
    // The chooser at x 64, or after the caption and a gap when the font makes the caption wider.
    auto* caption = new QWidget(panel11);
    // The panel's left margin of 8 and these 56 put the chooser at 64. The wrapper keeps that
    // width even while the caption in it is hidden.
    caption->setMinimumWidth(64 - 8);
    auto* captionLayout = new QHBoxLayout(caption);
    captionLayout->setContentsMargins(0, 0, layout::kCaptionGap, 0);
    captionLayout->addWidget(m_Label22);
    panelLayout->addWidget(caption);
    m_ComboBox1 = layout::Named(new QComboBox(panel11), "ComboBox1");
    m_ComboBox1->setEditable(false);
    m_ComboBox1->setMinimumSize(145, 21);
    m_ComboBox1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_ComboBox1->setVisible(false);
    panelLayout->addWidget(m_ComboBox1);
    panelLayout->addStretch(1);
    QFrame* panel10 = layout::Panel(panel11, "Panel10");
    panel10->setMinimumWidth(96);
    auto* panel10Layout = new QHBoxLayout(panel10);
    panel10Layout->setContentsMargins(8, 10, 5, 6);
    m_Button6 = layout::LaidButton(panel10, "Button6", QStringLiteral("Применить"), 83, 25);
    m_Button6->setEnabled(false);
    panel10Layout->addWidget(m_Button6);
    panelLayout->addWidget(panel10);
    layout->addWidget(panel11);
    // Focus given to the page goes to the list, so the keyboard works on the rows at once.
    setFocusProxy(m_ListO);
}

// Unlike OptionsOf, this throws std::out_of_range for an index outside the catalogue, -1 included,
// so callers need a real patch index.
bool OptionsPage::HasOptions(int32_t p) const {
    return !FirstBlockOptions(m_catalogue.PatchRecs.at(static_cast<std::size_t>(p))).empty();
}

std::string OptionsPage::ShownValue(const QTreeWidgetItem* row) {
    return row->data(1, kShownValueRole).toByteArray().toStdString();
}

// The value is kept twice: the exact bytes under the role, for comparing and writing, and the
// converted text for display. Set both here, or the row would show one value and write another.
void OptionsPage::SetShownValue(QTreeWidgetItem* row, const std::string& value) {
    row->setData(1, kShownValueRole, QByteArray::fromStdString(value));
    row->setText(1, Ui(value));
}

void OptionsPage::Clear() {
    // Both the list and its selection model are silenced, so no selection handler runs on rows
    // that are being deleted.
    const QSignalBlocker blocker(m_ListO);
    const QSignalBlocker selection(m_ListO->selectionModel());
    m_ListO->clear();
    // No row is selected any more, so the chooser goes as on a deselection.
    SelectItem(nullptr, false);
}

// Appends without clearing, so Clear has to come first when another patch is shown. A patch
// without options, or an index out of range, adds nothing.
void OptionsPage::FillOptionsList(int32_t p) {
    const std::span<const TOptionsType> options = OptionsOf(m_catalogue, p);
    if (options.empty()) {
        return;
    }
    const std::vector<std::string> shown = OptionsShownValues(m_catalogue, p);
    QList<QTreeWidgetItem*> rows;
    for (std::size_t i = 0; i < options.size(); ++i) {
        auto* row = new QTreeWidgetItem(QStringList{Ui(options[i].Title)});
        row->setData(0, kRowPatchIndexRole, p);
        row->setTextAlignment(1, Qt::AlignCenter);
        // Should there be fewer shown values than options, the rest get an empty value, which
        // keeps one row for each option.
        SetShownValue(row, i < shown.size() ? shown[i] : std::string());
        rows.push_back(row);
    }
    m_ListO->addTopLevelItems(rows);
}

// Every row carries the same patch index, so the first one answers for the list; -1 means that
// nothing is listed.
int32_t OptionsPage::ListedPatch() const {
    if (m_ListO->topLevelItemCount() == 0) {
        return -1;
    }
    return m_ListO->topLevelItem(0)->data(0, kRowPatchIndexRole).toInt();
}

std::vector<std::string> OptionsPage::ShownValues() const {
    std::vector<std::string> shown;
    shown.reserve(static_cast<std::size_t>(m_ListO->topLevelItemCount()));
    for (int i = 0; i < m_ListO->topLevelItemCount(); ++i) {
        shown.push_back(ShownValue(m_ListO->topLevelItem(i)));
    }
    return shown;
}

// Hides the chooser or refills it for the row. The list's own selection takes precedence over the
// row passed in, which serves only when nothing is selected; with selected true one of the two
// must exist.
void OptionsPage::SelectItem(QTreeWidgetItem* row, bool selected) {
    m_ComboBox1->setVisible(selected);
    m_Label22->setVisible(selected);
    // Clearing and filling move the combo's current index; blocked, those moves are not mistaken
    // for a choice by the user.
    const QSignalBlocker blocker(m_ComboBox1);
    m_ComboBox1->clear();
    if (!selected) {
        return;
    }
    QTreeWidgetItem* current = m_ListO->SelectedRow();
    if (current == nullptr) {
        current = row;
    }
    const std::span<const TOptionsType> options = OptionsOf(m_catalogue, current->data(0, kRowPatchIndexRole).toInt());
    const int index = m_ListO->indexOfTopLevelItem(current);
    if (index < 0 || static_cast<std::size_t>(index) >= options.size()) {
        return;
    }
    const TOptionsType& option = options[static_cast<std::size_t>(index)];
    const std::string shown = ShownValue(current);
    int chosen = -1;
    for (const std::string& name : option.Names) {
        m_ComboBox1->addItem(Ui(name), QByteArray::fromStdString(name));
        if (name == shown) {
            chosen = m_ComboBox1->count() - 1;  // with two equal names the later one wins
        }
    }
    // Needed even for -1, because adding the first item to an empty combo makes it current. With
    // the names Off and On, a shown On selects index 1, while a value matching neither leaves the
    // chooser blank.
    m_ComboBox1->setCurrentIndex(chosen);
}

void OptionsPage::ComboChange() {
    QTreeWidgetItem* row = m_ListO->SelectedRow();
    if (row == nullptr) {
        return;
    }
    const int chosen = m_ComboBox1->currentIndex();
    // Takes the name's stored bytes, not the visible text, so the value can be compared with the
    // option's names again.
    SetShownValue(row, chosen < 0 ? std::string() : m_ComboBox1->itemData(chosen).toByteArray().toStdString());
    // Compared afresh on each change, over all rows, so choosing the former value again can
    // disable the button.
    m_Button6->setEnabled(OptionsDiffer(m_catalogue, ListedPatch(), ShownValues()));
}

void OptionsPage::Redraw() {
    // Item views paint their rows on the viewport; updating the list widget itself would not
    // redraw them.
    m_ListO->viewport()->update();
}

ActionResult OptionsPage::WriteOptions(FirmwareSession& session) {
    ActionResult result = session.WriteOptions(ListedPatch(), ShownValues());
    m_Button6->setEnabled(false);
    m_ListO->viewport()->update();
    return result;
}

// The colour follows from the shown value alone, so an edit in the chooser recolours the row
// before anything is written. No value means the list's usual background.
std::optional<QColor> OptionsPage::RowColor(const QTreeWidgetItem* row) const {
    switch (OptionRowColor(ShownValue(row))) {
    case OptionRowBackground::Installed: return ToQColor(kInstalledColor);
    case OptionRowBackground::Pending: return ToQColor(kPendingColor);
    case OptionRowBackground::Normal: break;
    }
    return std::nullopt;
}

}  // namespace tessolan
