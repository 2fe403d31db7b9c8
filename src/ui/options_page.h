#pragma once

#include <QColor>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "session/firmware_session.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidgetItem;

namespace tessolan {

struct Catalogue;
class ReportList;

// The options page (TabSheet4): the options of one patch with their shown values, the value
// chooser and the options' own Apply button. The option logic itself is the core's.
class OptionsPage : public QWidget {
    Q_OBJECT
public:
    explicit OptionsPage(Catalogue& catalogue, QWidget* parent = nullptr);

    ReportList* ListO() const { return m_ListO; }
    QComboBox* ComboBox1() const { return m_ComboBox1; }
    QPushButton* Button6() const { return m_Button6; }

    // Whether patch p's first data block has any option; an index outside the catalogue throws.
    bool HasOptions(int32_t p) const;
    // FillOptionsList: one row per option of patch p's first data block, with its shown value.
    void FillOptionsList(int32_t p);
    void Clear();

    // ListOSelectItem: the chooser shows while a row is selected, offering the option's names.
    void SelectItem(QTreeWidgetItem* row, bool selected);
    // ComboBox1Change: the chosen name becomes the row's shown value; Button6 follows the difference.
    void ComboChange();
    void Redraw();
    // Button6Click: writes the shown values through the session, which reads every option back;
    // returns what the action found and did, for the window to tell.
    ActionResult WriteOptions(FirmwareSession& session);
    // ListOCustomDrawItem: background by the row's shown value; nothing for the normal background.
    std::optional<QColor> RowColor(const QTreeWidgetItem* row) const;

    // The shown value of a row, Windows-1251.
    static std::string ShownValue(const QTreeWidgetItem* row);

private:
    void SetShownValue(QTreeWidgetItem* row, const std::string& value);
    std::vector<std::string> ShownValues() const;
    int32_t ListedPatch() const;

    Catalogue& m_catalogue;
    ReportList* m_ListO;
    QLabel* m_Label22;
    QComboBox* m_ComboBox1;
    QPushButton* m_Button6;
};

}  // namespace tessolan
