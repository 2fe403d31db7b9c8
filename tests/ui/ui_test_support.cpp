/*
 * Builds throwaway program folders, opens the window on them and gives tests ways to find, click
 * and read what it shows. AppFolder writes a firmware whose bytes follow from their offsets, so
 * StandardBytes can compute the "from" or "to" side of a change and thereby decide whether a patch
 * counts as installed. PatchText, Changes and Nord assemble the patch files from text.
 * RecordingPrompts takes the place of message boxes, so no test blocks on one. CollectionFixture
 * joins these: files first, then prompts, then the window, released in the reverse order.
 */
#include "ui_test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "text/text_utils.h"
#include "ui/main_window.h"
#include "ui/report_list.h"

namespace tessolan::uitest {

// The text is recorded before the hook runs, so WhileShown already finds this message at the end
// of Warnings.
void RecordingPrompts::Warn(QWidget*, const QString& text) {
    Warnings << text;
    Order << QStringLiteral("warn");
    if (WhileShown) {
        WhileShown();
    }
}

// The answer is taken after WhileShown, so the hook can still queue one for this very question.
// With Answers holding true and false, the first question gets Yes, the second No, and a third No
// because the list is empty.
bool RecordingPrompts::AskYesNo(QWidget*, const QString& text) {
    Questions << text;
    Order << QStringLiteral("ask");
    if (WhileShown) {
        WhileShown();
    }
    return Answers.isEmpty() ? false : Answers.takeFirst();
}

// Records and returns; WhileShown is not called for errors.
void RecordingPrompts::Error(QWidget*, const QString& text) {
    Errors << text;
    Order << QStringLiteral("error");
}

// The dialog is not executed: OnDialog acts on it directly and the call returns at once, with
// whatever state the hook left in it.
void RecordingPrompts::RunDialog(QDialog& dialog) {
    Dialogs << dialog.windowTitle();
    Order << QStringLiteral("dialog");
    if (OnDialog) OnDialog(dialog);
}

AppFolder::AppFolder() {
    QDir(m_dir.path()).mkpath(QStringLiteral("FW"));
    QDir(m_dir.path()).mkpath(QStringLiteral("Patches"));
}

std::filesystem::path AppFolder::Dir() const {
    return std::filesystem::path(m_dir.path().toStdString());
}

// Joins the names without checking that the file exists, so it also serves for files about to be
// written.
QString AppFolder::Path(const QString& relative) const {
    return m_dir.filePath(relative);
}

void AppFolder::WriteBytes(const QString& relative, const QByteArray& bytes) {
    const QString path = Path(relative);
    // Creates the parent folders too, so a name such as Patches/Menu/a_fast.smp needs no
    // preparation.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // Ends the whole test program, since a test running without its input would fail for a
        // misleading reason.
        qFatal("cannot write %s", qPrintable(path));
    }
    file.write(bytes);
}

QByteArray AppFolder::ReadBytes(const QString& relative) const {
    QFile file(Path(relative));
    // A file that cannot be opened reads as empty; Setting then reports "<missing>" for any key.
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

// The text goes from QString to UTF-8 to Windows-1251, the encoding that PatchText declares in its
// XML line.
void AppFolder::WriteCp1251(const QString& relative, const QString& utf8Text) {
    WriteBytes(relative, QByteArray::fromStdString(Utf8ToCp1251(utf8Text.toStdString())));
}

void AppFolder::WriteStandardFirmware(const QString& name, int size) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) {
        // The period of 251 is not a power of two, so equal bytes do not recur at round offsets:
        // 0x100 holds 256 - 251 = 5, and 0x200 holds 512 - 502 = 10.
        bytes[i] = static_cast<char>(i % 251);
    }
    const QByteArray id(kTestVersion);
    // Overwrites nine bytes, 0x10 to 0x18, with the version text and keeps the length.
    // StandardBytes does not know about them, so test patches must stay clear of that range.
    bytes.replace(0x10, id.size(), id);
    WriteBytes(name, bytes);
    // The idofs value is hexadecimal without a prefix: "10" is the 0x10 used above. The size is
    // the length of the version text, 9.
    WriteCp1251(QStringLiteral("FW/phone.rxt"),
                QStringLiteral("<firmware name=\"Test phone\">\r\n<ident id=\"%1\" idofs=\"10\" size=\"%2\"/>\r\n")
                    .arg(QString::fromLatin1(kTestVersion))
                    .arg(id.size()));
}

// Replaces the whole settings file; keys written earlier are gone.
void AppFolder::WriteIni(const QString& utf8Text) {
    WriteBytes(QStringLiteral("Tessolan.ini"), utf8Text.toUtf8());
}

void AppFolder::WriteIniWithLastBin(const QString& firmware) {
    WriteIni(QStringLiteral("[Settings]\r\nLastBin=%1\r\nShowed=1\r\n").arg(Path(firmware)));
}

QString AppFolder::ReadIni() const {
    return QString::fromUtf8(ReadBytes(QStringLiteral("Tessolan.ini")));
}

QString AppFolder::Setting(const QString& key) const {
    // Accepts both line ends. The key must start the line and match in case, the first match wins,
    // and sections are ignored. A line "LastBin=" yields an empty string, not "<missing>".
    for (const QString& line : ReadIni().split(QRegularExpression(QStringLiteral("\r?\n")))) {
        if (line.startsWith(key + QLatin1Char('='))) {
            return line.mid(key.size() + 1);
        }
    }
    return QStringLiteral("<missing>");
}

// All markers are filled by one arg call, so a "%1" inside a title or data is not replaced in
// turn. Nothing is escaped: callers pass text that is already valid XML, with entities such as
// &gt; where needed.
QString PatchText(const PatchSpec& patch) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<patch version=\"1.0\">\r\n"
                          "<info title=\"%1\" id=\"%2\" group=\"%3\" version=\"%4\">\r\n%5</info>\r\n"
                          "<patchdata firmware=\"%6\">\r\n%7</patchdata>\r\n</patch>\r\n")
        .arg(patch.Title, patch.Id.isEmpty() ? patch.Title : patch.Id, patch.Group, patch.Version, patch.Info,
             QString::fromLatin1(kTestVersion), patch.Data);
}

QString Changes(const QString& nords) {
    return QStringLiteral("<changes>\r\n") + nords + QStringLiteral("</changes>\r\n");
}

// The offset is converted to hex here, 256 becoming "0x100", while from and to are copied as
// given. For a valid change they must describe the same number of bytes.
QString Nord(int offset, const std::string& from, const std::string& to) {
    return QStringLiteral("<nord offset=\"0x%1\" from=\"%2\" to=\"%3\"/>\r\n")
        .arg(QString::number(offset, 16), QString::fromStdString(from), QString::fromStdString(to));
}

QString DescriptionLine(const QString& text) {
    return QStringLiteral("<description short=\"%1\"/>\r\n").arg(text);
}

// Bare <info> and <patchdata> blocks, without the XML declaration and <patch> around them.
QString SimplePatch(const QString& title, const QString& id, const QString& group, int offset,
                    const QString& description) {
    // The change replaces the firmware's own byte with AA, so the patch starts out not installed.
    // That needs an offset whose byte differs from AA, unlike 170, where both sides would be
    // equal.
    return QStringLiteral("<info title=\"%1\" id=\"%2\" group=\"%3\" version=\"1.0\">\r\n%4</info>\r\n"
                          "<patchdata firmware=\"%5\">\r\n%6</patchdata>\r\n")
        .arg(title, id, group, DescriptionLine(description), QString::fromLatin1(kTestVersion),
             Changes(Nord(offset, StandardBytes(offset, 1), "AA")));
}

// Computed from the offset alone, without reading a file: StandardBytes(0x100, 2) gives 256 % 251
// = 5 and 257 % 251 = 6, thus "0506".
std::string StandardBytes(int offset, int count) {
    static const char* const digits = "0123456789ABCDEF";
    std::string text;
    for (int i = offset; i < offset + count; ++i) {
        const int b = i % 251;
        text += digits[b / 16];
        text += digits[b % 16];
    }
    return text;
}

void WriteThreePatchCollection(AppFolder& app, StartOn start) {
    const QString firmware = QStringLiteral("phone.cla");
    app.WriteStandardFirmware(firmware);
    // A's "from" side is what the firmware holds, 0506, so A is not installed.
    app.WriteCp1251(QStringLiteral("Patches/a.smp"),
                    PatchText({.Title = QStringLiteral("A"),
                               .Group = QStringLiteral("Один"),
                               .Data = Changes(Nord(0x100, StandardBytes(0x100, 2), "AABB"))}));
    // The sides are swapped compared with A: the firmware already holds the "to" bytes 0A0B, which
    // is what makes B installed.
    app.WriteCp1251(QStringLiteral("Patches/b.smp"),
                    PatchText({.Title = QStringLiteral("B"),
                               .Group = QStringLiteral("Один"),
                               .Data = Changes(Nord(0x200, "0000", StandardBytes(0x200, 2)))}));
    // The firmware holds 00 at 0x4E7 (1255 = 5 * 251), which is neither 01 nor 02, so the list has
    // no matching value. The next byte is 01, the check's "on".
    const QString options = QStringLiteral(
                                "<options>\r\n<list title=\"Список\" offset=\"0x%1\" values=\"Раз=01;Два=02\"/>\r\n"
                                "<check title=\"Флаг\" offset=\"0x%2\" on=\"01\" off=\"00\"/>\r\n</options>\r\n")
                                .arg(QString::number(kListOptionOffset, 16), QString::number(kCheckOptionOffset, 16));
    app.WriteCp1251(QStringLiteral("Patches/c.smp"),
                    PatchText({.Title = QStringLiteral("C"),
                               .Group = QStringLiteral("Два"),
                               .Data = Changes(Nord(0x300, StandardBytes(0x300, 1), "77")) + options}));
    if (start == StartOn::Firmware) {
        app.WriteIniWithLastBin(firmware);
    } else {
        // Without LastBin the settings name no firmware to open.
        app.WriteIni(QStringLiteral("[Settings]\r\nShowed=1\r\n"));
    }
}

bool WaitForCatalogue(const TForm1& form) {
    // qWaitFor keeps handling events while it polls, which lets a build that reports its end
    // through the event loop finish. It returns at once when no build is running.
    return QTest::qWaitFor([&] { return !form.BuildRunning(); }, 20000);
}

bool ShowAndWait(TForm1& form, Until until) {
    form.show();
    // Tests that send keys need an active window; for painting and mouse clicks an exposed one is
    // enough.
    const bool shown = until == Until::Active ? QTest::qWaitForWindowActive(&form)
                                              : QTest::qWaitForWindowExposed(&form);
    if (!shown) {
        qWarning("the window was not %s in time", until == Until::Active ? "active" : "exposed");
        return false;
    }
    if (!WaitForCatalogue(form)) {
        qWarning("the catalogue build did not end in time");
        return false;
    }
    return true;
}

// Tests from itself before its children, so with equal texts a group wins over a patch inside it,
// and an earlier branch over a later one. from must not be null.
QTreeWidgetItem* FindNode(QTreeWidgetItem* from, const QString& text) {
    if (from->text(0) == text) {
        return from;
    }
    for (int i = 0; i < from->childCount(); ++i) {
        if (QTreeWidgetItem* found = FindNode(from->child(i), text)) {
            return found;
        }
    }
    return nullptr;
}

// Looks at top-level rows and the first column; of several rows with the same title, the first is
// returned.
QTreeWidgetItem* FindRow(QTreeWidget* list, const QString& title) {
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->text(0) == title) {
            return list->topLevelItem(i);
        }
    }
    return nullptr;
}

QStringList RowTitles(QTreeWidget* list) {
    QStringList titles;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        titles << list->topLevelItem(i)->text(0);
    }
    return titles;
}

void ClickCheckBox(ReportList* list, QTreeWidgetItem* row) {
    // An item view receives its mouse events through the viewport, so both the target and the
    // point are the viewport's.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->CheckBoxCentre(row));
}

void WritePatches(AppFolder& app, int count, const QString& longTitle) {
    app.WriteStandardFirmware(kFirmware);
    for (int i = 0; i < count; ++i) {
        // Three digits with leading zeros, "Патч 007", make the order by title equal the order by
        // number up to 999. The long title replaces only that of patch 0.
        const QString title = i == 0 && !longTitle.isEmpty()
                                  ? longTitle
                                  : QStringLiteral("Патч %1").arg(i, 3, 10, QLatin1Char('0'));
        // Each patch has its own id and its own byte, 0x100 + i, so none counts as a version of
        // another and their changes do not overlap.
        app.WriteCp1251(QStringLiteral("Patches/p%1.smp").arg(i),
                        SimplePatch(title, QStringLiteral("id%1").arg(i), QStringLiteral("Меню"), 0x100 + i));
    }
    app.WriteIniWithLastBin(kFirmware);
}

QRect InWindow(const QWidget* widget, const QRect& rect) {
    return QRect(widget->mapTo(widget->window(), rect.topLeft()), rect.size());
}

// Measures one line of text placed at the label's top left corner; margins, alignment and wrapping
// are not taken into account.
QRect TextRect(const QLabel* label) {
    const QSize text(label->fontMetrics().horizontalAdvance(label->text()), label->fontMetrics().height());
    return InWindow(label, QRect(QPoint(0, 0), text));
}

void Settle() {
    // Handling one layout request can post another for a nested widget, so a single round may stop
    // halfway; three rounds let the change travel through the nesting.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

// Both are defined here because the header only declares TForm1, and destroying the unique_ptr to
// it needs the complete class.
CollectionFixture::CollectionFixture() = default;
CollectionFixture::~CollectionFixture() = default;

QString CollectionFixture::Patch(PatchSpec patch, const QString& description) {
    // patch is a copy, so the caller's PatchSpec keeps its Info; the description goes in front of
    // any author lines.
    patch.Info.prepend(DescriptionLine(description));
    return PatchText(patch);
}

void CollectionFixture::WriteCollection(AppFolder& app) {
    app.WriteStandardFirmware(kFirmware);
    // The doubled backslash puts a literal \n into the file, and the entities stay encoded there,
    // so the program has to turn both into text.
    app.WriteCp1251(QStringLiteral("Patches/Menu/a_fast.smp"),
                    Patch({.Title = QStringLiteral("Быстрое меню"),
                           .Id = QStringLiteral("fast"),
                           .Group = QStringLiteral("Меню"),
                           .Info = QStringLiteral("<author nickname=\"Kvant\"/>\r\n<author nickname=\"Sova\"/>\r\n"),
                           .Data = Changes(Nord(0x100, StandardBytes(0x100, 2), "AABB"))},
                          QStringLiteral("Строка1\\nСтрока2 &gt; &apos;x&apos; &quot;q&quot; &lt;")));
    // The "to" side equals the firmware's 0A0B at 0x200, so this patch counts as installed.
    app.WriteCp1251(QStringLiteral("Patches/Menu/b_installed.smp"),
                    Patch({.Title = QStringLiteral("Установленный"),
                           .Id = QStringLiteral("inst"),
                           .Group = QStringLiteral("Меню"),
                           .Version = QStringLiteral("2.0"),
                           .Data = Changes(Nord(0x200, "0000", StandardBytes(0x200, 2)))}));
    // The firmware holds 0F10 at 0x300, neither 1234 nor 5678, so the patch matches in neither
    // state.
    app.WriteCp1251(QStringLiteral("Patches/Menu/c_mismatch.smp"),
                    Patch({.Title = QStringLiteral("Несовпадение"),
                           .Id = QStringLiteral("mism"),
                           .Group = QStringLiteral("Меню"),
                           .Data = Changes(Nord(0x300, "1234", "5678"))}));
    app.WriteCp1251(QStringLiteral("Patches/Screen/clock_1.0.smp"),
                    Patch({.Title = QStringLiteral("Часы 1.0"),
                           .Id = QStringLiteral("clk"),
                           .Group = QStringLiteral("Экран"),
                           .Data = Changes(Nord(0x400, StandardBytes(0x400, 1), "01"))}));
    // Shares the id "clk" and the byte at 0x400 with the file above; the higher version is what
    // makes 1.0 obsolete.
    app.WriteCp1251(
        QStringLiteral("Patches/Screen/clock_1.1.smp"),
        Patch({.Title = QStringLiteral("Часы 1.1"),
               .Id = QStringLiteral("clk"),
               .Group = QStringLiteral("Экран"),
               .Version = QStringLiteral("1.1"),
               .Data = Changes(Nord(0x400, StandardBytes(0x400, 1), "02")) +
                       QStringLiteral("<options>\r\n<check title=\"Секунды\" offset=\"0x%1\" on=\"01\" off=\"00\"/>\r\n"
                                      "</options>\r\n")
                           .arg(QString::number(kOptionOffset, 16))}));
    // StandardBytes is asked for 18 bytes because kIconPixels has 36 hex digits. The image map
    // names the same offset, so the three icons lie exactly on the changed bytes.
    app.WriteCp1251(QStringLiteral("Patches/Screen/icons.smp"),
                    Patch({.Title = QStringLiteral("Значки"),
                           .Id = QStringLiteral("icons"),
                           .Group = QStringLiteral("Экран"),
                           .Data = QStringLiteral("<respack title=\"Набор\">\r\n") +
                                   Nord(kIconOffset, StandardBytes(kIconOffset, 18), kIconPixels) +
                                   QStringLiteral("</respack>\r\n<resmap>\r\n<img offset=\"0x%1\" title=\"Три значка\" "
                                                  "width=\"2\" height=\"1\" count=\"3\" bpp=\"16\"/>\r\n</resmap>\r\n")
                                       .arg(QString::number(kIconOffset, 16))}));
    app.WriteIniWithLastBin(kFirmware);
}

void CollectionFixture::init() {
    m_app = std::make_unique<AppFolder>();
    // The files must be in place before the window is built, because it is given this folder and
    // opens the firmware named in the settings.
    WriteCollection(*m_app);
    m_prompts = std::make_unique<RecordingPrompts>();
    m_form = std::make_unique<TForm1>(m_app->Dir(), *m_prompts);
    m_form->resize(900, 600);
    QVERIFY(ShowAndWait(*m_form));
    // Any message at this point would come from opening the collection, so the tests start with
    // empty lists of errors and warnings.
    QVERIFY2(m_prompts->Errors.isEmpty(), qPrintable(m_prompts->Errors.join(QLatin1Char('\n'))));
    QVERIFY(m_prompts->Warnings.isEmpty());
}

void CollectionFixture::cleanup() {
    // The window goes first, as it was given the prompts and works on the folder; resetting m_app
    // then deletes the directory.
    m_form.reset();
    m_prompts.reset();
    m_app.reset();
}

// Defined here, where TForm1 is complete and converts to QWidget; the Child template in the header
// can then search without knowing the class.
QWidget* CollectionFixture::Window() const {
    return m_form.get();
}

QTreeWidgetItem* CollectionFixture::Node(const QString& text) {
    return FindNode(Child<QTreeWidget>("Tree")->topLevelItem(0), text);
}

void CollectionFixture::Select(const QString& nodeText) {
    QTreeWidgetItem* node = Node(nodeText);
    // A failure leaves only this helper: it is recorded, but the calling test runs on with the old
    // selection.
    QVERIFY2(node != nullptr, qPrintable(nodeText));
    Child<QTreeWidget>("Tree")->setCurrentItem(node);
}

void CollectionFixture::ClickCheckBox(QTreeWidgetItem* row) {
    // The qualified name is needed, since the member hides the free function of the same name.
    uitest::ClickCheckBox(Child<ReportList>("Patches"), row);
}

// Reads the file on disk, so it shows what was really written, not what the window believes; a
// range past the end comes back shorter.
QByteArray CollectionFixture::FirmwareBytes(int offset, int count) {
    return m_app->ReadBytes(kFirmware).mid(offset, count);
}

QTabWidget* CollectionFixture::Pages() {
    return Child<QTabWidget>("PageControl1");
}

QList<bool> CollectionFixture::TabsShown() {
    QList<bool> shown;
    // The number of pages is fixed here and must follow the window if a page is added.
    for (int i = 0; i < 4; ++i) {
        shown << Pages()->isTabVisible(i);
    }
    return shown;
}

}  // namespace tessolan::uitest
