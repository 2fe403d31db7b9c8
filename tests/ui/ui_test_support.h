#pragma once

#include <QColor>
#include <QDialog>
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "ui/user_prompts.h"

class QLabel;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace tessolan {
class ReportList;
class TForm1;
}  // namespace tessolan

namespace tessolan::uitest {

// Waits until the window's catalogue build has ended and its end is shown; false after 20 s.
bool WaitForCatalogue(const TForm1& form);

enum class Until { Exposed, Active };

// Shows the window and waits until it is exposed (or active) and its catalogue is shown; false, with
// a warning that says which wait ran out, when one does.
bool ShowAndWait(TForm1& form, Until until = Until::Exposed);

// The first item at or below from whose text is text, depth first; nullptr when there is none.
QTreeWidgetItem* FindNode(QTreeWidgetItem* from, const QString& text);
// The list's row titled title; nullptr when there is none.
QTreeWidgetItem* FindRow(QTreeWidget* list, const QString& title);
// The titles of the list's rows, in order.
QStringList RowTitles(QTreeWidget* list);
// A mouse click on the row's check box, as the user ticks it.
void ClickCheckBox(ReportList* list, QTreeWidgetItem* row);

// Answers every message box of the window and keeps their texts.
class RecordingPrompts : public UserPrompts {
public:
    QStringList Warnings;
    QStringList Errors;
    QStringList Questions;
    QStringList Dialogs;                     // titles of the dialogs the window showed
    QList<bool> Answers;                     // answers to the Yes/No questions, in order; No when none is left
    QStringList Order;                       // "warn", "ask", "error", "dialog" in the order they came
    std::function<void()> WhileShown;        // runs while a message is "on screen", before it is answered
    std::function<void(QDialog&)> OnDialog;  // acts on a dialog while it is "on screen" (clicks in it)

    void Warn(QWidget* parent, const QString& text) override;
    bool AskYesNo(QWidget* parent, const QString& text) override;
    void Error(QWidget* parent, const QString& text) override;
    void RunDialog(QDialog& dialog) override;
};

// The firmware file WriteStandardFirmware writes unless told another name.
inline const QString kFirmware = QStringLiteral("phone.cla");

// A program folder in a temporary directory: FW/, Patches/, a firmware file and the settings file.
class AppFolder {
public:
    AppFolder();

    std::filesystem::path Dir() const;
    QString Path(const QString& relative) const;

    // A definition "TEST-FW-1" at 0x10 and a firmware file of size bytes (bytes i % 251 elsewhere).
    void WriteStandardFirmware(const QString& name = kFirmware, int size = 0x4000);
    // Writes a text file; utf8 text is stored in Windows-1251.
    void WriteCp1251(const QString& relative, const QString& utf8Text);
    void WriteBytes(const QString& relative, const QByteArray& bytes);
    QByteArray ReadBytes(const QString& relative) const;
    void WriteIni(const QString& utf8Text);
    // Settings of a later start (no About) that opens firmware, a file of this folder.
    void WriteIniWithLastBin(const QString& firmware);
    QString ReadIni() const;
    // The value of key in the settings file; "<missing>" when the key is not there, so that a missing
    // key never passes for an empty value.
    QString Setting(const QString& key) const;

private:
    QTemporaryDir m_dir;
};

// The parts of a patch file for the standard firmware, named at the call:
// PatchText({.Title = "A", .Group = "Menu", .Data = Changes(Nord(0x100, "00", "AA"))}).
// Every member has an initializer, so a call may leave out any of them.
struct PatchSpec {
    QString Title = {};
    QString Id = {};  // the title when empty
    QString Group = {};
    QString Version = QStringLiteral("1.0");
    QString Info = {};  // lines inside <info> after its opening line, e.g. a DescriptionLine and authors
    QString Data = {};  // the content of the one <patchdata> block
};

// The whole file: XML declaration, <patch>, <info> and one <patchdata> for kTestVersion.
QString PatchText(const PatchSpec& patch);
// A <changes> block holding the given nord lines.
QString Changes(const QString& nords);
// One change line; offset in hex, from and to as hex digits.
QString Nord(int offset, const std::string& from, const std::string& to);
// A <description short="…"/> line for PatchSpec::Info.
QString DescriptionLine(const QString& text);

// A patch file for the standard firmware with one change at offset (From = the firmware's bytes there).
QString SimplePatch(const QString& title, const QString& id, const QString& group, int offset,
                    const QString& description = QString());

// The firmware's version text in WriteStandardFirmware.
inline const char* const kTestVersion = "TEST-FW-1";

// Bytes i % 251 for i = 0..n-1 as upper-case hex text starting at offset.
std::string StandardBytes(int offset, int count);

// The standard firmware's bytes under the options of WriteThreePatchCollection's patch C: 0x00 at the
// list (none of its values) and 0x01 at the check (its "on").
inline constexpr int kListOptionOffset = 0x4E7;
inline constexpr int kCheckOptionOffset = 0x4E8;

enum class StartOn { Firmware, Nothing };

// The standard firmware "phone.cla" and three patches: A (not installed) and B (installed) in group
// "Один", C in "Два" with a list and a check option. StartOn::Firmware names the firmware in the
// settings, so the window opens on it.
void WriteThreePatchCollection(AppFolder& app, StartOn start);

// A group "Меню" of `count` patches, one byte each from offset 0x100 on, for the standard firmware
// kFirmware, which the settings name; the first patch is titled longTitle when one is given.
void WritePatches(AppFolder& app, int count, const QString& longTitle = QString());

// rect, in the coordinates of widget, in those of its window.
QRect InWindow(const QWidget* widget, const QRect& rect);
// The rectangle a label's text takes, in window coordinates.
QRect TextRect(const QLabel* label);
// Lets posted layout requests and the events they raise run, until nested layouts have settled.
void Settle();

// The window on a small collection (WriteCollection), shown anew before each test of a test class
// derived from this one and closed after it, with the helpers those tests share.
class CollectionFixture : public QObject {
    Q_OBJECT
public:
    CollectionFixture();
    ~CollectionFixture() override;

    // The standard firmware and six patches in groups "Меню" and "Экран": one to install, one
    // installed, one whose undo data differ, a clock in versions 1.0 (obsolete) and 1.1 (with a check
    // option at kOptionOffset), and one with a resource pack of three icons at kIconOffset.
    static void WriteCollection(AppFolder& app);
    // Every patch here carries a description line, empty unless given.
    static QString Patch(PatchSpec patch, const QString& description = QString());

    static inline const QColor kGreenText{0, 128, 0};
    static inline const QColor kRedText{255, 0, 0};
    static inline const QColor kInstalledRow{0xEE, 0xFF, 0xEE};
    static inline const QColor kPendingRow{0xFF, 0xCC, 0xCC};
    static inline const QColor kNormalRow{0xF3, 0xF3, 0xF3};
    // Offset 0x4E7 holds 0x00 in the test firmware (1255 = 5 * 251).
    static constexpr int kOptionOffset = 0x4E7;
    static constexpr int kIconOffset = 0x1000;
    static inline const std::string kIconPixels = "FC000003F000000FC000003FFCFFC0000000";  // three icons of 2 x 1

private slots:
    // QtTest runs these around each test of the derived class.
    void init();
    void cleanup();

protected:
    template <class T>
    T* Child(const char* name) {
        return Window()->findChild<T*>(QString::fromLatin1(name));
    }
    QTreeWidgetItem* Node(const QString& text);
    void Select(const QString& nodeText);
    void ClickCheckBox(QTreeWidgetItem* row);
    QByteArray FirmwareBytes(int offset, int count);
    QTabWidget* Pages();
    QList<bool> TabsShown();

    std::unique_ptr<AppFolder> m_app;
    std::unique_ptr<RecordingPrompts> m_prompts;
    std::unique_ptr<TForm1> m_form;

private:
    QWidget* Window() const;
};

}  // namespace tessolan::uitest
