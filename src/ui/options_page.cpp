#include "options_page.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include "catalogue/catalogue.h"
#include "operations/patch_options.h"
#include "operations/rgb_color.h"
#include "patch_browser.h"
#include "report_list.h"
#include "ui_text.h"

namespace tessolan {

namespace {

constexpr int kShownValueRole = Qt::UserRole + 11;  // the shown value as the core holds it
constexpr int kNameRole = Qt::UserRole + 12;        // a chooser item's name as the core holds it

const TPatchRec* PatchAt(const Catalogue& catalogue, int32_t p) {
    if (p < 0 || static_cast<std::size_t>(p) >= catalogue.PatchRecs.size()) {
        return nullptr;
    }
    return &catalogue.PatchRecs[static_cast<std::size_t>(p)];
}

const std::vector<TOptionsType>* OptionsOf(const Catalogue& catalogue, int32_t p) {
    const TPatchRec* patch = PatchAt(catalogue, p);
    if (patch == nullptr || patch->Data.empty()) {
        return nullptr;
    }
    return &patch->Data.front().Options;
}

}  // namespace

OptionsPage::OptionsPage(const Widgets& widgets, Catalogue& catalogue) : m_w(widgets), m_catalogue(catalogue) {}

std::string OptionsPage::ShownValue(const QTreeWidgetItem* row) {
    return row->data(1, kShownValueRole).toByteArray().toStdString();
}

void OptionsPage::SetShownValue(QTreeWidgetItem* row, const std::string& value) {
    row->setData(1, kShownValueRole, QByteArray::fromStdString(value));
    row->setText(1, Ui(value));
}

void OptionsPage::Clear() {
    const QSignalBlocker blocker(m_w.ListO);
    const QSignalBlocker selection(m_w.ListO->selectionModel());
    m_w.ListO->clear();
    // No row is selected any more, so the chooser goes as on a deselection.
    SelectItem(nullptr, false);
}

void OptionsPage::FillOptionsList(int32_t p) {
    const std::vector<TOptionsType>* options = OptionsOf(m_catalogue, p);
    if (options == nullptr) {
        return;
    }
    const std::vector<std::string> shown = OptionsShownValues(m_catalogue, p);
    QList<QTreeWidgetItem*> rows;
    for (std::size_t i = 0; i < options->size(); ++i) {
        auto* row = new QTreeWidgetItem(QStringList{Ui((*options)[i].Title)});
        row->setData(0, kRowPatchIndexRole, p);
        row->setTextAlignment(1, Qt::AlignCenter);
        SetShownValue(row, i < shown.size() ? shown[i] : std::string());
        rows.push_back(row);
    }
    m_w.ListO->addTopLevelItems(rows);
}

int32_t OptionsPage::ListedPatch() const {
    if (m_w.ListO->topLevelItemCount() == 0) {
        return -1;
    }
    return m_w.ListO->topLevelItem(0)->data(0, kRowPatchIndexRole).toInt();
}

std::vector<std::string> OptionsPage::ShownValues() const {
    std::vector<std::string> shown;
    shown.reserve(static_cast<std::size_t>(m_w.ListO->topLevelItemCount()));
    for (int i = 0; i < m_w.ListO->topLevelItemCount(); ++i) {
        shown.push_back(ShownValue(m_w.ListO->topLevelItem(i)));
    }
    return shown;
}

void OptionsPage::SelectItem(QTreeWidgetItem* row, bool selected) {
    m_w.ComboBox1->setVisible(selected);
    m_w.Label22->setVisible(selected);
    const QSignalBlocker blocker(m_w.ComboBox1);
    m_w.ComboBox1->clear();
    if (!selected) {
        return;
    }
    QTreeWidgetItem* current = m_w.ListO->SelectedRow();
    if (current == nullptr) {
        current = row;
    }
    const std::vector<TOptionsType>* options = OptionsOf(m_catalogue, current->data(0, kRowPatchIndexRole).toInt());
    const int index = m_w.ListO->indexOfTopLevelItem(current);
    if (options == nullptr || index < 0 || static_cast<std::size_t>(index) >= options->size()) {
        return;
    }
    const TOptionsType& option = (*options)[static_cast<std::size_t>(index)];
    const std::string shown = ShownValue(current);
    int chosen = -1;
    for (const std::string& name : option.Names) {
        m_w.ComboBox1->addItem(Ui(name), QByteArray::fromStdString(name));
        if (name == shown) {
            chosen = m_w.ComboBox1->count() - 1;  // with two equal names the later one wins
        }
    }
    m_w.ComboBox1->setCurrentIndex(chosen);
}

void OptionsPage::ComboChange() {
    QTreeWidgetItem* row = m_w.ListO->SelectedRow();
    if (row == nullptr) {
        return;
    }
    const int chosen = m_w.ComboBox1->currentIndex();
    SetShownValue(row, chosen < 0 ? std::string() : m_w.ComboBox1->itemData(chosen).toByteArray().toStdString());
    m_w.Button6->setEnabled(OptionsDiffer(m_catalogue, ListedPatch(), ShownValues()));
}

RecoveryReport OptionsPage::WriteOptions(const std::filesystem::path& firmwarePath) {
    // An empty list writes nothing, but every option is still read back (through any patch).
    const int32_t listed = ListedPatch();
    RecoveryReport recovery;
    if (listed >= 0 || !m_catalogue.PatchRecs.empty()) {
        recovery = tessolan::WriteOptions(m_catalogue, firmwarePath, listed >= 0 ? listed : 0, ShownValues());
    }
    m_w.Button6->setEnabled(false);
    m_w.ListO->viewport()->update();
    return recovery;
}

std::optional<QColor> OptionsPage::RowColor(const QTreeWidgetItem* row) const {
    switch (OptionRowColor(ShownValue(row))) {
        case OptionRowBackground::Installed:
            return ToQColor(kInstalledColor);
        case OptionRowBackground::Pending:
            return ToQColor(kPendingColor);
        case OptionRowBackground::Normal:
            break;
    }
    return std::nullopt;
}

}  // namespace tessolan
