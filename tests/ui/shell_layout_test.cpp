// The window's fixed layout: its texts, lists and start states, the file-name strip and the left
// pane when resized, and the About dialog.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <vector>

#include "ui/about_form.h"
#include "ui/filename_edit.h"
#include "ui/main_window.h"
#include "ui_test_support.h"

using namespace tessolan;
using namespace tessolan::uitest;

// Pins down the main window's texts, object names, start states and measures, and those of the
// About dialog. Widgets are found by object name, so renaming one breaks these tests even if the
// window looks the same. Tests that measure geometry show the window first, since layouts settle
// only then, while the texts and start states are read from a form that was never shown. Where the
// main window is shown, the settings hold Showed=1, which keeps the first start's About dialog
// away.
class ShellLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void resizeKeepsTheFieldInItsStrip();
    void leftPaneHasAMinimumWidth();
    void layoutTextsAndStartStates();
    void aboutDialog();
    void aboutButtonShowsOneDialogPerPress();
};

void ShellLayoutTest::resizeKeepsTheFieldInItsStrip() {
    AppFolder app;
    app.WriteIni(QStringLiteral("[Settings]\r\nShowed=1\r\n"));
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    QVERIFY(ShowAndWait(form));
    auto* panel1 = form.findChild<QWidget*>(QStringLiteral("Panel1"));
    // The widths go up and then down, so a field that grows with the panel but fails to shrink is
    // caught.
    for (int width : {800, 1000, 700}) {
        form.resize(width, 500);
        // Delivers the pending resize and layout events before the geometry is read.
        QCoreApplication::processEvents();
        // The 16 is a margin of 8 on either side: in a panel 800 wide the field is 784 wide and
        // starts at x = 8.
        QCOMPARE(form.FileNameEdit()->width(), panel1->width() - 16);
        QCOMPARE(form.FileNameEdit()->geometry().topLeft(), QPoint(8, 21));
    }
}

void ShellLayoutTest::leftPaneHasAMinimumWidth() {
    AppFolder app;
    app.WriteIni(QStringLiteral("[Settings]\r\nShowed=1\r\n"));
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    QVERIFY(ShowAndWait(form));
    auto* splitter = form.findChild<QSplitter*>(QStringLiteral("abcBiSplit1"));
    // Asks for 20, below the minimum. QSplitter raises such a size to the pane's minimum, so 110
    // comes back; only a size of 0 would ask for collapsing.
    splitter->setSizes({20, 700});
    QCOMPARE(splitter->sizes().front(), 110);
}

// No settings file is written and the form is not shown, so this is the state the constructor
// leaves.
void ShellLayoutTest::layoutTextsAndStartStates() {
    AppFolder app;
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    QCOMPARE(form.windowTitle(), QStringLiteral("Tessolan v2.8"));
    QCOMPARE(form.minimumHeight(), 460);
    const struct {
        const char* name;
        const char* text;
    } captions[] = {
        {"Label15", "Версия прошивки:"},
        {"Label1", "Прошивка:"},
        {"Label3", "Название патча:"},
        {"Label5", "Версия патча:"},
        {"Label10", "Состояние:"},
        {"Label2", "Автор:"},
        {"Label12", "Изменения:"},
        {"Label9", "Название:"},
        {"Label14", "Ширина:"},
        {"Label17", "Высота:"},
        {"Label19", "Глубина цвета:"},
        {"Label21", "0 / 0"},
        {"Label22", "Значение"},
        {"Label8", ""},
        {"Label4", ""},
        {"Label13", ""},
    };
    // A failed lookup is reported with the label's name, and the test stops before the null
    // pointer is used. The empty captions in the table are checked too: those labels must exist
    // and start blank.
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
        {"Button6", "Применить", false}, {"Button5", "<", true},         {"Button4", ">", true},
    };
    // The two buttons captioned "Применить" start disabled, as there is nothing to apply yet; the
    // others must work at once.
    for (const auto& b : buttons) {
        auto* button = form.findChild<QPushButton*>(QString::fromLatin1(b.name));
        QVERIFY2(button != nullptr, b.name);
        QCOMPARE(button->text(), QString::fromUtf8(b.text));
        QCOMPARE(button->isEnabled(), b.enabled);
    }
    auto* pages = form.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    // Checked before the loop, which relies on there being four pages to index.
    QCOMPARE(pages->count(), 4);
    const QStringList tabs{QStringLiteral("Патчи группы"), QStringLiteral("Патч"), QStringLiteral("Иконки патча"),
                           QStringLiteral("Опции патча")};
    // Order matters as well as the texts: page index 0 must be TabSheet1, index 3 TabSheet4.
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(pages->tabText(i), tabs[i]);
        QCOMPARE(pages->widget(i)->objectName(), QStringLiteral("TabSheet%1").arg(i + 1));
    }
    QCOMPARE(pages->currentIndex(), 0);
    const QStringList names{QStringLiteral("Tree"),     QStringLiteral("Patches"), QStringLiteral("List"),
                            QStringLiteral("ListO"),    QStringLiteral("Memo1"),   QStringLiteral("label11"),
                            QStringLiteral("Edit1"),    QStringLiteral("Image1"),  QStringLiteral("Panel1"),
                            QStringLiteral("Panel8"),   QStringLiteral("Panel4"),  QStringLiteral("GroupBox1"),
                            QStringLiteral("ComboBox1")};
    // Looked up as plain QWidget, so only the name is required here, not a particular widget
    // class.
    for (const QString& name : names) {
        QVERIFY2(form.findChild<QWidget*>(name) != nullptr, qPrintable(name));
    }
    QCOMPARE(form.findChild<QGroupBox*>(QStringLiteral("GroupBox1"))->title(), QStringLiteral(" Описание "));
    QVERIFY(form.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->isReadOnly());
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("label11"))->toolTip(), QStringLiteral("Изменить состояние"));
    // Uses isHidden and not isVisible: in a window that was not shown every child is invisible,
    // but only an explicitly hidden one reports isHidden.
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
        // Compares only the headers listed; a further column would pass unnoticed. The cast keeps
        // the comparison between signed numbers.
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

void ShellLayoutTest::aboutDialog() {
    TAboutForm about(nullptr);
    // Showing the dialog applies its layout, without which the sizes below would not be final.
    about.show();
    QCOMPARE(about.windowTitle(), QStringLiteral("Об авторе"));
    // As large as its contents need, at least as designed, and not resizable.
    QVERIFY(about.width() >= 310 && about.height() >= 143);
    // Equal minimum and maximum sizes are what makes a Qt window impossible to resize.
    QCOMPARE(about.minimumSize(), about.maximumSize());
    for (QLabel* label : about.findChildren<QLabel*>()) {
        // Each label must keep 4 pixels from every edge: in a dialog of 310x143 it has to fit into
        // 302x135.
        QVERIFY2(about.rect().adjusted(4, 4, -4, -4).contains(label->geometry()), qPrintable(label->text()));
        // A label narrower than its size hint would cut off its text, for instance with a wider
        // font.
        QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
    }
    QVERIFY(!(about.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(about.windowFlags() & Qt::WindowMaximizeButtonHint));
    // The captions are gathered into one list, so the check depends neither on the labels' object
    // names nor on their order.
    QStringList texts;
    for (QLabel* label : about.findChildren<QLabel*>()) {
        texts << label->text();
    }
    for (const char* caption : {"Автор программы:", "сайт автора:", "E-Mail:", "ICQ:"}) {
        QVERIFY2(texts.contains(QString::fromUtf8(caption)), caption);
    }
    QVERIFY(about.findChildren<QPushButton*>().isEmpty());
}

// RecordingPrompts notes each dialog's title. Without Showed=1 the first start's own About dialog
// would add a third entry to the list.
void ShellLayoutTest::aboutButtonShowsOneDialogPerPress() {
    AppFolder app;
    app.WriteIni(QStringLiteral("[Settings]\r\nShowed=1\r\n"));
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    QVERIFY(ShowAndWait(form, Until::Active));
    auto* button = form.findChild<QPushButton*>(QStringLiteral("Button3"));
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    // The extra parentheses are needed because the preprocessor would take the comma inside the
    // braces for a macro argument separator.
    QCOMPARE(prompts.Dialogs, (QStringList{QStringLiteral("Об авторе"), QStringLiteral("Об авторе")}));
}

QTEST_MAIN(ShellLayoutTest)
#include "shell_layout_test.moc"
