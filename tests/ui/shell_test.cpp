// The start-up shell: settings, the first-run About rule, the splitter, the selection sequence,
// closing, the layout's fixed texts and states, drag and drop.
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <fstream>
#include <vector>

#include "firmware/firmware_file.h"
#include "firmware/journal.h"
#include "text/text_utils.h"
#include "ui/about_form.h"
#include "ui/filename_edit.h"
#include "ui/main_window.h"
#include "ui_test_support.h"

using namespace tessolan;
using namespace tessolan::uitest;

namespace {

const QString kFirmware = QStringLiteral("phone.cla");
const QString kUnsupported = QStringLiteral("Данная версия прошивки не поддерживается.");

}  // namespace

class ShellTest : public QObject {
    Q_OBJECT
private slots:
    void firstStartWithoutSettings();
    void secondStartShowsNoAbout();
    void designedSplitterPositionRaisesNoReaction();
    void lastFirmwareIsLoadedAtStart();
    void aFirmwareGivenAtStartIsOpenedInsteadOfTheLastOne();
    void settingsKeptInAFolderOfTheirOwn();
    void cancellingTheBrowseDialogRebuildsTheSameFile();
    void choosingAnUnsupportedFileWarnsAndEmptiesTheTree();
    void closingStoresTheField_data();
    void closingStoresTheField();
    void storedPathEncoding_data();
    void storedPathEncoding();
    void resizeKeepsTheFieldInItsStrip();
    void leftPaneHasAMinimumWidth();
    void layoutTextsAndStartStates();
    void aboutDialog();
    void aboutButtonShowsOneDialogPerPress();
    void droppingOneFileRunsTheSelection_data();
    void droppingOneFileRunsTheSelection();
    void droppingTwoFilesIsRefused();
    void failingDefinitionShowsTheErrorAndThePagesAgain();
    void aFirmwareThatCannotBeOpenedSaysWhy();
    void anInterruptedChangeIsUndoneWhenTheFirmwareIsChosen();
    void theCatalogueIsBuiltWhileTheWindowShows();
    void anotherSelectionCancelsTheRunningBuild();
};

void ShellTest::firstStartWithoutSettings() {
    AppFolder app;
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    QVERIFY(ShowAndWait(form, Until::Active));
    QCOMPARE(form.FileNameEdit()->text(), QString());
    QCOMPARE(form.SplitterPosition(), 225);
    QCOMPARE(form.minimumWidth(), 545);
    QCOMPARE(app.Setting(QStringLiteral("SplitHPos")), QStringLiteral("225"));
    QVERIFY(prompts.Warnings.isEmpty());  // no file named yet is nothing to warn about
    QCOMPARE(prompts.Dialogs, QStringList{QStringLiteral("Об авторе")});
    QCOMPARE(prompts.Order, QStringList{QStringLiteral("dialog")});
    QCOMPARE(app.Setting(QStringLiteral("Showed")), QStringLiteral("1"));
    QCOMPARE(form.findChild<QTreeWidget*>(QStringLiteral("Tree"))->topLevelItemCount(), 0);
    QVERIFY(!form.findChild<QTabWidget*>(QStringLiteral("PageControl1"))->isTabVisible(kIconPage));
}

void ShellTest::secondStartShowsNoAbout() {
    AppFolder app;
    app.WriteIni(QStringLiteral("[Settings]\r\nShowed=1\r\n"));
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    QVERIFY(ShowAndWait(form, Until::Active));
    QVERIFY(prompts.Dialogs.isEmpty());
}

void ShellTest::designedSplitterPositionRaisesNoReaction() {
    AppFolder app;
    app.WriteIni(QStringLiteral("[Settings]\r\nSplitHPos=224\r\nShowed=1\r\n"));
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    QVERIFY(ShowAndWait(form, Until::Active));
    QCOMPARE(form.SplitterPosition(), 224);
    QCOMPARE(form.minimumWidth(), 0);
    QCOMPARE(app.Setting(QStringLiteral("SplitHPos")), QStringLiteral("224"));
    // Moving the bar by hand brings the reaction.
    auto* splitter = form.findChild<QSplitter*>(QStringLiteral("abcBiSplit1"));
    emit splitter->splitterMoved(300, 1);
    QCOMPARE(form.minimumWidth(), 620);
    QCOMPARE(app.Setting(QStringLiteral("SplitHPos")), QStringLiteral("300"));
}

void ShellTest::lastFirmwareIsLoadedAtStart() {
    AppFolder app;
    app.WriteStandardFirmware();
    app.WriteIniWithLastBin(kFirmware);
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    QVERIFY(ShowAndWait(form, Until::Active));
    QVERIFY(prompts.Warnings.isEmpty());
    QVERIFY(prompts.Errors.isEmpty());
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("Label8"))->text(), QStringLiteral("TEST-FW-1"));
    QCOMPARE(form.FirmwarePath(), app.Path(kFirmware));
    auto* tree = form.findChild<QTreeWidget*>(QStringLiteral("Tree"));
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(tree->currentItem(), tree->topLevelItem(0));
    QVERIFY(tree->isVisible());
    QVERIFY(form.findChild<QTabWidget*>(QStringLiteral("PageControl1"))->isVisible());
}

void ShellTest::aFirmwareGivenAtStartIsOpenedInsteadOfTheLastOne() {
    AppFolder app;
    app.WriteStandardFirmware();
    app.WriteIniWithLastBin(QStringLiteral("gone.cla"));
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    form.SetStartFirmware(app.Path(kFirmware));
    QVERIFY(ShowAndWait(form, Until::Active));
    QVERIFY(prompts.Warnings.isEmpty());
    QCOMPARE(form.FileNameEdit()->text(), app.Path(kFirmware));
    QCOMPARE(form.FirmwarePath(), app.Path(kFirmware));
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("Label8"))->text(), QStringLiteral("TEST-FW-1"));
    form.close();
    QCOMPARE(app.Setting(QStringLiteral("LastBin")), app.Path(kFirmware));
}

void ShellTest::settingsKeptInAFolderOfTheirOwn() {
    AppFolder data;
    data.WriteStandardFirmware();
    AppFolder settings;
    settings.WriteIni(QStringLiteral("[Settings]\r\nLastBin=%1\r\nShowed=1\r\n").arg(data.Path(kFirmware)));
    RecordingPrompts prompts;
    TForm1 form(data.Dir(), prompts);
    form.SetSettingsDir(settings.Dir());
    QVERIFY(ShowAndWait(form, Until::Active));
    // LastBin came from the settings folder, the definition from the data folder.
    QVERIFY(prompts.Warnings.isEmpty());
    QVERIFY(prompts.Dialogs.isEmpty());
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("Label8"))->text(), QStringLiteral("TEST-FW-1"));
    form.close();
    QCOMPARE(settings.Setting(QStringLiteral("SplitHPos")), QStringLiteral("225"));
    QVERIFY(!QFileInfo::exists(data.Path(QStringLiteral("Tessolan.ini"))));
}

void ShellTest::cancellingTheBrowseDialogRebuildsTheSameFile() {
    AppFolder app;
    app.WriteStandardFirmware();
    app.WriteIniWithLastBin(kFirmware);
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    QVERIFY(ShowAndWait(form, Until::Active));
    auto* tree = form.findChild<QTreeWidget*>(QStringLiteral("Tree"));
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(tree->topLevelItem(0)->childCount(), 0);
    // A mark on the shown item goes with it only if the tree is built again (comparing item
    // addresses is no proof: the new item may get the freed one's), and a patch added on disk
    // shows only if the catalogue is read again.
    constexpr int kMarkRole = Qt::UserRole + 1000;
    tree->topLevelItem(0)->setData(0, kMarkRole, true);
    app.WriteCp1251(QStringLiteral("Patches/new.smp"),
                    QStringLiteral("<info title=\"Новый\" id=\"new\" group=\"Группа\" version=\"1\">\r\n"
                                   "<patchdata firmware=\"%1\">\r\n<changes>\r\n</changes>\r\n</patchdata>\r\n")
                        .arg(QString::fromLatin1(kTestVersion)));
    int dialogs = 0;
    form.FileNameEdit()->SetDialogHook([&](const QString& current) -> std::optional<QString> {
        ++dialogs;
        [&] { QCOMPARE(current, app.Path(kFirmware)); }();
        return std::nullopt;
    });
    QTest::mouseClick(form.FileNameEdit()->Button(), Qt::LeftButton);
    QVERIFY(WaitForCatalogue(form));
    QCOMPARE(dialogs, 1);
    QCOMPARE(tree->topLevelItemCount(), 1);
    QVERIFY(!tree->topLevelItem(0)->data(0, kMarkRole).isValid());
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("TEST-FW-1"));
    QCOMPARE(tree->topLevelItem(0)->childCount(), 1);
    QCOMPARE(tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("Группа"));
    QVERIFY(prompts.Warnings.isEmpty());
}

void ShellTest::choosingAnUnsupportedFileWarnsAndEmptiesTheTree() {
    AppFolder app;
    app.WriteStandardFirmware();
    app.WriteBytes(QStringLiteral("other.cla"), QByteArray(64, 'x'));
    app.WriteIniWithLastBin(kFirmware);
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    QVERIFY(ShowAndWait(form, Until::Active));
    form.FileNameEdit()->SetDialogHook([&](const QString&) { return std::optional<QString>(app.Path(QStringLiteral("other.cla"))); });
    QTest::mouseClick(form.FileNameEdit()->Button(), Qt::LeftButton);
    QVERIFY(WaitForCatalogue(form));
    QCOMPARE(prompts.Warnings, QStringList{kUnsupported});
    QCOMPARE(form.FileNameEdit()->text(), app.Path(QStringLiteral("other.cla")));
    QCOMPARE(form.FirmwarePath(), app.Path(QStringLiteral("other.cla")));
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("Label8"))->text(), QString());
    QCOMPARE(form.findChild<QTreeWidget*>(QStringLiteral("Tree"))->topLevelItemCount(), 0);
    QVERIFY(form.PatchRecs().PatchRecs.empty());
    QVERIFY(form.findChild<QTreeWidget*>(QStringLiteral("Tree"))->isVisible());
}

void ShellTest::closingStoresTheField_data() {
    QTest::addColumn<bool>("byButton");
    QTest::addColumn<QString>("field");
    QTest::newRow("close box, typed path") << false << QStringLiteral("/some/typed/path.cla");
    QTest::newRow("button, empty field") << true << QString();
}

void ShellTest::closingStoresTheField() {
    QFETCH(bool, byButton);
    QFETCH(QString, field);
    AppFolder app;
    app.WriteIni(QStringLiteral("[Settings]\r\nLastBin=old\r\nShowed=1\r\n"));
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    QVERIFY(ShowAndWait(form));
    form.FileNameEdit()->setText(field);
    if (byButton) {
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    } else {
        form.close();
    }
    QVERIFY(!form.isVisible());
    QCOMPARE(app.Setting(QStringLiteral("LastBin")), field);
}

// On Windows a path goes into the settings in Windows-1251, as the programs this one replaces keep
// it, unless it holds a character outside that code page; elsewhere always UTF-8.
void ShellTest::storedPathEncoding_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("fitsCp1251");
    QTest::newRow("Cyrillic") << QStringLiteral("C:\\Прошивки\\Ёж.cla") << true;
    QTest::newRow("outside Windows-1251") << QStringLiteral("C:\\ファイル\\Ёж.cla") << false;
}

void ShellTest::storedPathEncoding() {
    QFETCH(QString, field);
    QFETCH(bool, fitsCp1251);
    AppFolder app;
    app.WriteIni(QStringLiteral("[Settings]\r\nShowed=1\r\n"));
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    QVERIFY(ShowAndWait(form));
    form.FileNameEdit()->setText(field);
    form.close();
#ifdef _WIN32
    const bool inCp1251 = fitsCp1251;
#else
    const bool inCp1251 = false;
    Q_UNUSED(fitsCp1251);
#endif
    const QByteArray stored = inCp1251 ? QByteArray::fromStdString(Utf8ToCp1251(field.toStdString())) : field.toUtf8();
    QVERIFY2(app.ReadBytes(QStringLiteral("Tessolan.ini")).contains("LastBin=" + stored + "\r\n"),
             app.ReadBytes(QStringLiteral("Tessolan.ini")).toHex(' ').constData());
    // Either way the next start shows the same path.
    TForm1 next(app.Dir(), prompts);
    QVERIFY(ShowAndWait(next));
    QCOMPARE(next.FileNameEdit()->text(), field);
}

void ShellTest::resizeKeepsTheFieldInItsStrip() {
    AppFolder app;
    app.WriteIni(QStringLiteral("[Settings]\r\nShowed=1\r\n"));
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    QVERIFY(ShowAndWait(form));
    auto* panel1 = form.findChild<QWidget*>(QStringLiteral("Panel1"));
    for (int width : {800, 1000, 700}) {
        form.resize(width, 500);
        QCoreApplication::processEvents();
        QCOMPARE(form.FileNameEdit()->width(), panel1->width() - 16);
        QCOMPARE(form.FileNameEdit()->geometry().topLeft(), QPoint(8, 21));
    }
}

void ShellTest::leftPaneHasAMinimumWidth() {
    AppFolder app;
    app.WriteIni(QStringLiteral("[Settings]\r\nShowed=1\r\n"));
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    QVERIFY(ShowAndWait(form));
    auto* splitter = form.findChild<QSplitter*>(QStringLiteral("abcBiSplit1"));
    splitter->setSizes({20, 700});
    QCOMPARE(splitter->sizes().front(), 110);
}

void ShellTest::layoutTextsAndStartStates() {
    AppFolder app;
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    QCOMPARE(form.windowTitle(), QStringLiteral("Tessolan v2.8"));
    QCOMPARE(form.minimumHeight(), 460);
    const struct {
        const char* name;
        const char* text;
    } captions[] = {
        {"Label15", "Версия прошивки:"}, {"Label1", "Прошивка:"},        {"Label3", "Название патча:"},
        {"Label5", "Версия патча:"},     {"Label10", "Состояние:"},      {"Label2", "Автор:"},
        {"Label12", "Изменения:"},       {"Label9", "Название:"},        {"Label14", "Ширина:"},
        {"Label17", "Высота:"},          {"Label19", "Глубина цвета:"},  {"Label21", "0 / 0"},
        {"Label22", "Значение"},         {"Label8", ""},                 {"Label4", ""},
        {"Label13", ""},
    };
    for (const auto& c : captions) {
        auto* label = form.findChild<QLabel*>(QString::fromLatin1(c.name));
        QVERIFY2(label != nullptr, c.name);
        QCOMPARE(label->text(), QString::fromUtf8(c.text));
    }
    const struct {
        const char* name;
        const char* text;
        bool enabled;
    } buttons[] = {
        {"Button2", "Применить", false}, {"Button3", "Об авторе", true}, {"Button1", "Закрыть", true},
        {"Button6", "Применить", false}, {"Button5", "<", true},          {"Button4", ">", true},
    };
    for (const auto& b : buttons) {
        auto* button = form.findChild<QPushButton*>(QString::fromLatin1(b.name));
        QVERIFY2(button != nullptr, b.name);
        QCOMPARE(button->text(), QString::fromUtf8(b.text));
        QCOMPARE(button->isEnabled(), b.enabled);
    }
    auto* pages = form.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    QCOMPARE(pages->count(), 4);
    const QStringList tabs{QStringLiteral("Патчи группы"), QStringLiteral("Патч"), QStringLiteral("Иконки патча"),
                           QStringLiteral("Опции патча")};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(pages->tabText(i), tabs[i]);
        QCOMPARE(pages->widget(i)->objectName(), QStringLiteral("TabSheet%1").arg(i + 1));
    }
    QCOMPARE(pages->currentIndex(), 0);
    const QStringList names{QStringLiteral("Tree"),    QStringLiteral("Patches"), QStringLiteral("List"),
                            QStringLiteral("ListO"),   QStringLiteral("Memo1"),   QStringLiteral("label11"),
                            QStringLiteral("Edit1"),   QStringLiteral("Image1"),  QStringLiteral("Panel1"),
                            QStringLiteral("Panel8"),  QStringLiteral("Panel4"),  QStringLiteral("GroupBox1"),
                            QStringLiteral("ComboBox1")};
    for (const QString& name : names) {
        QVERIFY2(form.findChild<QWidget*>(name) != nullptr, qPrintable(name));
    }
    QCOMPARE(form.findChild<QGroupBox*>(QStringLiteral("GroupBox1"))->title(), QStringLiteral(" Описание "));
    QVERIFY(form.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->isReadOnly());
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("label11"))->toolTip(), QStringLiteral("Изменить состояние"));
    QVERIFY(form.findChild<QComboBox*>(QStringLiteral("ComboBox1"))->isHidden());
    QVERIFY(form.findChild<QLabel*>(QStringLiteral("Label22"))->isHidden());
    QVERIFY(!form.findChild<QComboBox*>(QStringLiteral("ComboBox1"))->isEditable());
    const struct {
        const char* name;
        std::vector<const char*> headers;
    } lists[] = {
        {"Patches", {"Название", "Версия", "Уст."}},
        {"List", {"Адрес", "Отмена", "Установка"}},
        {"ListO", {"Название", "Знач."}},
    };
    for (const auto& l : lists) {
        auto* list = form.findChild<QTreeWidget*>(QString::fromLatin1(l.name));
        QVERIFY2(list != nullptr, l.name);
        for (int i = 0; i < int(l.headers.size()); ++i) {
            QCOMPARE(list->headerItem()->text(i), QString::fromUtf8(l.headers[i]));
        }
    }
    auto* patches = form.findChild<QTreeWidget*>(QStringLiteral("Patches"));
    QCOMPARE(patches->columnWidth(1), 60);
    QCOMPARE(patches->columnWidth(2), 50);
    auto* list = form.findChild<QTreeWidget*>(QStringLiteral("List"));
    QCOMPARE(list->columnWidth(0), 90);
    QCOMPARE(list->columnWidth(1), 135);
    QCOMPARE(form.findChild<QTreeWidget*>(QStringLiteral("Tree"))->indentation(), 19);
}

void ShellTest::aboutDialog() {
    TAboutForm about(nullptr);
    QCOMPARE(about.windowTitle(), QStringLiteral("Об авторе"));
    QCOMPARE(about.size(), QSize(310, 143));
    QCOMPARE(about.minimumSize(), about.maximumSize());
    QVERIFY(!(about.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(about.windowFlags() & Qt::WindowMaximizeButtonHint));
    QStringList texts;
    for (QLabel* label : about.findChildren<QLabel*>()) {
        texts << label->text();
    }
    for (const char* caption : {"Автор программы:", "сайт автора:", "E-Mail:", "ICQ:"}) {
        QVERIFY2(texts.contains(QString::fromUtf8(caption)), caption);
    }
    QVERIFY(about.findChildren<QPushButton*>().isEmpty());
}

void ShellTest::aboutButtonShowsOneDialogPerPress() {
    AppFolder app;
    app.WriteIni(QStringLiteral("[Settings]\r\nShowed=1\r\n"));
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    QVERIFY(ShowAndWait(form, Until::Active));
    auto* button = form.findChild<QPushButton*>(QStringLiteral("Button3"));
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(prompts.Dialogs, (QStringList{QStringLiteral("Об авторе"), QStringLiteral("Об авторе")}));
}

void ShellTest::droppingOneFileRunsTheSelection_data() {
    QTest::addColumn<bool>("onTheField");
    QTest::newRow("on the window") << false;
    // The field's own edit takes drops, so a file dropped there must not end up as typed text.
    QTest::newRow("on the field, with the URL as text too") << true;
}

void ShellTest::droppingOneFileRunsTheSelection() {
    QFETCH(bool, onTheField);
    AppFolder app;
    app.WriteStandardFirmware();
    app.WriteIni(QStringLiteral("[Settings]\r\nShowed=1\r\n"));
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    QVERIFY(ShowAndWait(form, Until::Active));
    prompts.Warnings.clear();
    QWidget* target = onTheField ? static_cast<QWidget*>(form.FileNameEdit()->LineEdit()) : &form;
    const QUrl url = QUrl::fromLocalFile(app.Path(kFirmware));
    QMimeData mime;
    mime.setUrls({url});
    if (onTheField) {
        mime.setText(url.toString());  // as file managers add
    }
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    QVERIFY(WaitForCatalogue(form));
    // The system's own form of the path: backslashes on Windows.
    QCOMPARE(form.FileNameEdit()->text(), QDir::toNativeSeparators(app.Path(kFirmware)));
    QCOMPARE(form.FirmwarePath(), QDir::toNativeSeparators(app.Path(kFirmware)));
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("Label8"))->text(), QStringLiteral("TEST-FW-1"));
    QVERIFY(prompts.Warnings.isEmpty());
}

void ShellTest::droppingTwoFilesIsRefused() {
    AppFolder app;
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(app.Path(QStringLiteral("a.cla"))), QUrl::fromLocalFile(app.Path(QStringLiteral("b.cla")))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QCoreApplication::sendEvent(&form, &enter);
    QVERIFY(!enter.isAccepted());
}

void ShellTest::failingDefinitionShowsTheErrorAndThePagesAgain() {
    AppFolder app;
    app.WriteStandardFirmware();
    app.WriteIniWithLastBin(kFirmware);
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    QVERIFY(ShowAndWait(form, Until::Active));
    QVERIFY(QDir(app.Path(QStringLiteral("FW"))).mkdir(QStringLiteral("broken.rxt")));  // cannot be loaded
    form.FileNameEdit()->SetDialogHook([](const QString&) { return std::optional<QString>(); });
    QTest::mouseClick(form.FileNameEdit()->Button(), Qt::LeftButton);
    QVERIFY(WaitForCatalogue(form));
    QCOMPARE(prompts.Errors.size(), 1);
    QVERIFY(prompts.Warnings.isEmpty());
    QCOMPARE(form.findChild<QTreeWidget*>(QStringLiteral("Tree"))->topLevelItemCount(), 0);
    QVERIFY(form.findChild<QTreeWidget*>(QStringLiteral("Tree"))->isVisible());
    QVERIFY(form.findChild<QTabWidget*>(QStringLiteral("PageControl1"))->isVisible());
}

// Held by another program, or marked read-only: the failure's own text, not the unsupported warning.
void ShellTest::aFirmwareThatCannotBeOpenedSaysWhy() {
    AppFolder app;
    app.WriteStandardFirmware();
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    QVERIFY(ShowAndWait(form));
    prompts.Warnings.clear();
    {
        FirmwareFile holder = FirmwareFile::Open(app.Dir() / "phone.cla");
        form.FileNameEdit()->SetDialogHook([&](const QString&) { return std::optional<QString>(app.Path(kFirmware)); });
        QTest::mouseClick(form.FileNameEdit()->Button(), Qt::LeftButton);
        QVERIFY(WaitForCatalogue(form));
    }
    QCOMPARE(prompts.Errors, QStringList{QStringLiteral("I/O error 32")});
    QVERIFY(prompts.Warnings.isEmpty());
    QCOMPARE(form.findChild<QTreeWidget*>(QStringLiteral("Tree"))->topLevelItemCount(), 0);
    QVERIFY(form.findChild<QTreeWidget*>(QStringLiteral("Tree"))->isVisible());

    std::filesystem::permissions(app.Dir() / "phone.cla", std::filesystem::perms::owner_read);
#ifdef _WIN32
    // Windows refuses every account; Wine run as root does not, which no Windows user meets.
    if (std::fstream(app.Dir() / "phone.cla", std::ios::in | std::ios::out)) {
        QSKIP("this account may write into read-only files (Wine as root)");
    }
#endif
    QTest::mouseClick(form.FileNameEdit()->Button(), Qt::LeftButton);
    QVERIFY(WaitForCatalogue(form));
    QCOMPARE(prompts.Errors, (QStringList{QStringLiteral("I/O error 32"), QStringLiteral("File access denied")}));
    QVERIFY(prompts.Warnings.isEmpty());
}

// A journal left by a killed run: the selection puts the old bytes back, says so, and goes on.
void ShellTest::anInterruptedChangeIsUndoneWhenTheFirmwareIsChosen() {
    AppFolder app;
    app.WriteStandardFirmware();
    const QByteArray original = app.ReadBytes(kFirmware);
    Journal journal;
    journal.FirmwareSize = static_cast<uint64_t>(original.size());
    journal.Ranges.push_back({0x100, original.mid(0x100, 2).toStdString(), "\xAA\xBB"});
    QByteArray torn = original;
    torn[0x100] = '\xAA';
    app.WriteBytes(kFirmware, torn);
    journal.Firmware = FirmwareFile::Open(app.Path(kFirmware).toStdString()).Identity();
    app.WriteBytes(QStringLiteral("phone.cla-journal"), QByteArray::fromStdString(SerializeJournal(journal)));
    app.WriteIniWithLastBin(kFirmware);

    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    QVERIFY(ShowAndWait(form));
    QCOMPARE(prompts.Warnings, QStringList{QStringLiteral("Последнее изменение этой прошивки было прервано и отменено: "
                                                          "прошивка возвращена в прежнее состояние.")});
    QCOMPARE(app.ReadBytes(kFirmware), original);
    QVERIFY(!QFile::exists(app.Path(QStringLiteral("phone.cla-journal"))));
    QCOMPARE(form.FirmwareVersion(), std::string(kTestVersion));
}

// The build runs behind the shown window: a busy cursor and the strip while it runs, the tree after.
void ShellTest::theCatalogueIsBuiltWhileTheWindowShows() {
    AppFolder app;
    app.WriteStandardFirmware();
    app.WriteCp1251(QStringLiteral("Patches/one.smp"), SimplePatch(QStringLiteral("Один"), QStringLiteral("one"),
                                                                   QStringLiteral("Меню"), 0x100));
    app.WriteIniWithLastBin(kFirmware);
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    form.show();
    // The end of the build is handed over by the event loop, so it is still running here.
    QVERIFY(form.BuildRunning());
    auto* strip = form.findChild<QWidget*>(QStringLiteral("LoadStatus"));
    QVERIFY(strip != nullptr);
    QVERIFY(strip->isVisible());
    QCOMPARE(form.cursor().shape(), Qt::BusyCursor);
    auto* tree = form.findChild<QTreeWidget*>(QStringLiteral("Tree"));
    QCOMPARE(tree->topLevelItemCount(), 0);
    QVERIFY(WaitForCatalogue(form));
    QVERIFY(prompts.Errors.isEmpty());
    QVERIFY(!strip->isVisible());
    QCOMPARE(form.cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("TEST-FW-1"));
    QCOMPARE(tree->currentItem(), tree->topLevelItem(0));
    QVERIFY(tree->isVisible());
}

// The second file chosen while the first one's build runs is the one whose tree is shown.
void ShellTest::anotherSelectionCancelsTheRunningBuild() {
    AppFolder app;
    app.WriteStandardFirmware();
    QByteArray second = app.ReadBytes(kFirmware);
    second.replace(0x10, 9, "TEST-FW-2");
    app.WriteBytes(QStringLiteral("second.cla"), second);
    app.WriteCp1251(QStringLiteral("FW/second.rxt"),
                    QStringLiteral("<firmware name=\"Second\">\r\n<ident id=\"TEST-FW-2\" idofs=\"10\" size=\"9\"/>\r\n"));
    app.WriteCp1251(QStringLiteral("Patches/one.smp"), SimplePatch(QStringLiteral("Один"), QStringLiteral("one"),
                                                                   QStringLiteral("Меню"), 0x100));
    app.WriteCp1251(QStringLiteral("Patches/two.smp"),
                    SimplePatch(QStringLiteral("Два"), QStringLiteral("two"), QStringLiteral("Меню"), 0x200)
                        .replace(QStringLiteral("TEST-FW-1"), QStringLiteral("TEST-FW-2")));
    app.WriteIni(QStringLiteral("[Settings]\r\nShowed=1\r\n"));
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    form.show();
    QVERIFY(WaitForCatalogue(form));
    form.Edit1AfterDialog(app.Path(kFirmware));
    QVERIFY(form.BuildRunning());
    form.Edit1AfterDialog(app.Path(QStringLiteral("second.cla")));
    QVERIFY(form.BuildRunning());
    QVERIFY(WaitForCatalogue(form));
    // Nothing of the first build may arrive late.
    QTest::qWait(50);
    QVERIFY(prompts.Errors.isEmpty());
    QVERIFY(prompts.Warnings.isEmpty());
    auto* tree = form.findChild<QTreeWidget*>(QStringLiteral("Tree"));
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("TEST-FW-2"));
    QCOMPARE(tree->topLevelItem(0)->childCount(), 1);
    QCOMPARE(tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("Меню"));
    QCOMPARE(tree->topLevelItem(0)->child(0)->childCount(), 1);
    QCOMPARE(tree->topLevelItem(0)->child(0)->child(0)->text(0), QStringLiteral("Два"));
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("Label8"))->text(), QStringLiteral("TEST-FW-2"));
    QVERIFY(!form.findChild<QWidget*>(QStringLiteral("LoadStatus"))->isVisible());
}

QTEST_MAIN(ShellTest)
#include "shell_test.moc"
