// What a user sees as broken or missing in the window: captions over their values, strips that
// move while the tree is hidden, columns that do not fit, English standard texts, unsafe default
// buttons, a forgotten window placement, and the keyboard.
#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>

#include "ui/elided_label.h"
#include "ui/filename_edit.h"
#include "ui/main_window.h"
#include "ui/mouse_label.h"
#include "ui/qt_translation.h"
#include "ui/report_list.h"
#include "ui/window_placement.h"
#include "ui_test_support.h"

using namespace tessolan;
using namespace tessolan::uitest;

namespace {

const QString kFirmware = QStringLiteral("phone.cla");

// A group "Меню" of `count` patches, one byte each from offset 0x100 on.
void WritePatches(AppFolder& app, int count, const QString& longTitle = QString()) {
    app.WriteStandardFirmware(kFirmware);
    for (int i = 0; i < count; ++i) {
        const QString title = i == 0 && !longTitle.isEmpty() ? longTitle : QStringLiteral("Патч %1").arg(i, 3, 10, QLatin1Char('0'));
        app.WriteCp1251(QStringLiteral("Patches/p%1.smp").arg(i),
                        SimplePatch(title, QStringLiteral("id%1").arg(i), QStringLiteral("Меню"), 0x100 + i));
    }
    app.WriteIniWithLastBin(kFirmware);
}

QRect InWindow(const QWidget* widget, const QRect& rect) {
    return QRect(widget->mapTo(widget->window(), rect.topLeft()), rect.size());
}

// The rectangle a label's text takes, in window coordinates.
QRect TextRect(const QLabel* label) {
    const QSize text(label->fontMetrics().horizontalAdvance(label->text()), label->fontMetrics().height());
    return InWindow(label, QRect(QPoint(0, 0), text));
}

void Settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

}  // namespace

class WindowPolishTest : public QObject {
    Q_OBJECT
private slots:
    void captionsNeverTouchTheirValues_data();
    void captionsNeverTouchTheirValues();
    void stripsKeepTheirPlacesWhileTheContentIsHidden_data();
    void stripsKeepTheirPlacesWhileTheContentIsHidden();
    void groupColumnsFillTheViewport_data();
    void groupColumnsFillTheViewport();
    void questionsDefaultToNo();
    void standardTextsAreRussian();
    void titleNamesTheLoadedFile_data();
    void titleNamesTheLoadedFile();
    void clampToScreens_data();
    void clampToScreens();
    void placementIsSavedAndRestored_data();
    void placementIsSavedAndRestored();
    void firstStartWithAnEmptyPathWarnsNothing();
    void missingFileSaysSo();
    void stateLabelReactsOnItsTextOnly();
    void refusedApplyIsDisabled();
    void applyKeepsTheRowAndTheScrollPosition();
    void elidedTextsShowTheirWholeTextAsTooltip();
    void keyboard();
};

// ---- Layout ----

void WindowPolishTest::captionsNeverTouchTheirValues_data() {
    QTest::addColumn<QFont>("font");
    QFont designed(QStringLiteral("MS Sans Serif"));
    designed.setPixelSize(11);
    QFont large = designed;  // the same point size at 144 dpi
    large.setPixelSize(17);
    QFont wide(QStringLiteral("DejaVu Sans"));
    wide.setPixelSize(13);
    wide.setLetterSpacing(QFont::PercentageSpacing, 130);
    wide.setBold(true);
    QTest::newRow("96 dpi") << designed;
    QTest::newRow("144 dpi") << large;
    QTest::newRow("wide font") << wide;
}

void WindowPolishTest::captionsNeverTouchTheirValues() {
    QFETCH(QFont, font);
    AppFolder app;
    WritePatches(app, 3, QStringLiteral("Очень длинное название патча, которое не помещается в строку"));
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    form.setFont(font);
    form.resize(900, 600);
    QVERIFY(ShowAndWait(form));
    auto* pages = form.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    // Each page laid out in front in turn; the values get texts as wide as they come.
    auto* tree = form.findChild<QTreeWidget*>(QStringLiteral("Tree"));
    tree->setCurrentItem(tree->topLevelItem(0)->child(0)->child(0));
    for (const char* name : {"Label13", "Label16", "Label18", "Label20"}) {
        form.findChild<QLabel*>(QString::fromLatin1(name))->setText(QStringLiteral("12345"));
    }
    form.findChild<QLabel*>(QStringLiteral("Label22"))->show();
    form.findChild<QWidget*>(QStringLiteral("ComboBox1"))->show();
    const struct {
        const char* caption;
        const char* value;
        int page;  // -1: outside the pages
        int designedX;
    } pairs[] = {
        {"Label15", "Label8", -1, 120}, {"Label3", "Label4", kPatchPage, 104},  {"Label5", "Label6", kPatchPage, 104},
        {"Label10", "label11", kPatchPage, 104}, {"Label2", "Label7", kPatchPage, 104},
        {"Label9", "Label13", kIconPage, 88},    {"Label14", "Label16", kIconPage, 88},
        {"Label17", "Label18", kIconPage, 88},   {"Label19", "Label20", kIconPage, 88},
        {"Label22", "ComboBox1", kOptionsPage, 64},
    };
    for (const int page : {kPatchPage, kIconPage, kOptionsPage}) {
        pages->setTabVisible(page, true);
        pages->setCurrentIndex(page);
        Settle();
        QRect previousRow;
        for (const auto& pair : pairs) {
            if (pair.page != page && !(pair.page == -1 && page == kPatchPage)) {
                continue;
            }
            auto* caption = form.findChild<QLabel*>(QString::fromLatin1(pair.caption));
            auto* value = form.findChild<QWidget*>(QString::fromLatin1(pair.value));
            const QRect captionRect = TextRect(caption);
            const QRect valueRect = InWindow(value, value->rect());
            QVERIFY2(!captionRect.intersects(valueRect), pair.caption);
            QVERIFY2(value->x() >= pair.designedX, pair.value);
            if (pair.page != -1 && previousRow.isValid() && pair.designedX != 64) {
                QVERIFY2(captionRect.top() >= previousRow.bottom(), pair.caption);  // rows never overlap
            }
            previousRow = captionRect;
        }
    }
    // The field below its caption, the buttons below the icon labels and beside the position.
    QVERIFY(!TextRect(form.findChild<QLabel*>(QStringLiteral("Label1"))).intersects(InWindow(form.FileNameEdit(), form.FileNameEdit()->rect())));
    auto* button5 = form.findChild<QPushButton*>(QStringLiteral("Button5"));
    auto* button4 = form.findChild<QPushButton*>(QStringLiteral("Button4"));
    auto* position = form.findChild<QLabel*>(QStringLiteral("Label21"));
    pages->setCurrentIndex(kIconPage);
    Settle();
    QVERIFY(InWindow(button5, button5->rect()).top() > TextRect(form.findChild<QLabel*>(QStringLiteral("Label19"))).bottom());
    QVERIFY(!InWindow(button5, button5->rect()).intersects(TextRect(position)));
    QVERIFY(!InWindow(button4, button4->rect()).intersects(TextRect(position)));
    // Buttons as wide as their captions need.
    for (QPushButton* button : form.findChildren<QPushButton*>()) {
        QVERIFY2(button->width() >= button->sizeHint().width() || button->text().size() == 1, qPrintable(button->text()));
    }
}

void WindowPolishTest::stripsKeepTheirPlacesWhileTheContentIsHidden_data() {
    QTest::addColumn<QString>("chosen");
    QTest::newRow("unsupported file") << QStringLiteral("other.cla");
    QTest::newRow("missing file") << QStringLiteral("nowhere.cla");
}

void WindowPolishTest::stripsKeepTheirPlacesWhileTheContentIsHidden() {
    QFETCH(QString, chosen);
    AppFolder app;
    WritePatches(app, 3);
    app.WriteBytes(QStringLiteral("other.cla"), QByteArray(64, 'x'));
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    form.resize(800, 560);
    QVERIFY(ShowAndWait(form));
    Settle();
    const QStringList strips{QStringLiteral("Panel3"), QStringLiteral("Panel1"), QStringLiteral("Panel6"),
                             QStringLiteral("Panel5")};
    auto places = [&] {
        QList<QRect> rects;
        for (const QString& name : strips) {
            auto* strip = form.findChild<QWidget*>(name);
            rects << InWindow(strip, strip->rect());
        }
        return rects;
    };
    const QList<QRect> before = places();
    QCOMPARE(before[3].bottom(), form.height() - 1);  // the buttons at the very bottom
    QList<QRect> whileHidden;
    bool treeHidden = false;
    prompts.WhileShown = [&] {
        Settle();
        treeHidden = form.findChild<QTreeWidget*>(QStringLiteral("Tree"))->isHidden();
        whileHidden = places();
    };
    form.FileNameEdit()->SetDialogHook([&](const QString&) { return std::optional<QString>(app.Path(chosen)); });
    QTest::mouseClick(form.FileNameEdit()->Button(), Qt::LeftButton);
    QVERIFY(WaitForCatalogue(form));
    QCOMPARE(prompts.Warnings.size(), 1);
    QVERIFY(treeHidden);
    QCOMPARE(whileHidden, before);
    Settle();
    QCOMPARE(places(), before);
}

void WindowPolishTest::groupColumnsFillTheViewport_data() {
    QTest::addColumn<int>("patches");
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<int>("splitter");
    QTest::newRow("short group") << 3 << 800 << 0;
    QTest::newRow("long group, scroll bar") << 80 << 800 << 0;
    QTest::newRow("window widened") << 80 << 1100 << 0;
    QTest::newRow("window narrowed") << 3 << 640 << 0;
    QTest::newRow("splitter moved") << 80 << 800 << 350;
}

void WindowPolishTest::groupColumnsFillTheViewport() {
    QFETCH(int, patches);
    QFETCH(int, windowWidth);
    QFETCH(int, splitter);
    AppFolder app;
    WritePatches(app, patches);
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    form.resize(800, 560);
    QVERIFY(ShowAndWait(form));
    // First a long list (scroll bar on), then the shown state: no width stays from the one before.
    auto* tree = form.findChild<QTreeWidget*>(QStringLiteral("Tree"));
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    Settle();
    form.resize(windowWidth, 560);
    if (splitter > 0) {
        auto* split = form.findChild<QSplitter*>(QStringLiteral("abcBiSplit1"));
        split->setSizes({splitter, split->width() - splitter - split->handleWidth()});
    }
    Settle();
    auto* list = form.findChild<ReportList*>(QStringLiteral("Patches"));
    QCOMPARE(list->verticalScrollBar()->isVisible(), patches > 20);
    QCOMPARE(list->columnWidth(0) + list->columnWidth(1) + list->columnWidth(2), list->viewport()->width());
    QVERIFY(!list->horizontalScrollBar()->isVisible());
    QCOMPARE(list->columnWidth(1), 60);
    QCOMPARE(list->columnWidth(2), 50);
}

// ---- Standard texts and questions ----

void WindowPolishTest::questionsDefaultToNo() {
    MessageBoxPrompts prompts;
    QString defaultText;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box != nullptr);
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
        defaultText = box->defaultButton()->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    QVERIFY(!prompts.AskYesNo(nullptr, QStringLiteral("Данные отмены патча \"X\" не совпадают с оригиналом!")));
    QVERIFY(!defaultText.isEmpty());
}

void WindowPolishTest::standardTextsAreRussian() {
    if (!InstallQtTranslation(*QCoreApplication::instance())) {
        QSKIP("Qt's translations are not installed (the program then keeps Qt's English texts)");
    }
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tessolan"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QCOMPARE(box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Да"));
    QCOMPARE(box.button(QMessageBox::No)->text().remove(QLatin1Char('&')), QStringLiteral("Нет"));
    QCOMPARE(box.button(QMessageBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Отмена"));
}

// ---- Title and placement ----

void WindowPolishTest::titleNamesTheLoadedFile_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("title");
    QTest::newRow("loaded") << kFirmware << QStringLiteral("Tessolan — phone.cla");
    QTest::newRow("unsupported") << QStringLiteral("other.cla") << QStringLiteral("Tessolan v2.8");
    QTest::newRow("nothing chosen") << QString() << QStringLiteral("Tessolan v2.8");
}

void WindowPolishTest::titleNamesTheLoadedFile() {
    QFETCH(QString, chosen);
    QFETCH(QString, title);
    AppFolder app;
    WritePatches(app, 1);
    app.WriteBytes(QStringLiteral("other.cla"), QByteArray(64, 'x'));
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    QVERIFY(ShowAndWait(form));
    QCOMPARE(form.windowTitle(), QStringLiteral("Tessolan — phone.cla"));
    form.FileNameEdit()->SetDialogHook(
        [&](const QString&) { return std::optional<QString>(chosen.isEmpty() ? QString() : app.Path(chosen)); });
    QTest::mouseClick(form.FileNameEdit()->Button(), Qt::LeftButton);
    QVERIFY(WaitForCatalogue(form));
    QCOMPARE(form.windowTitle(), title);
}

void WindowPolishTest::clampToScreens_data() {
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QRect>("placed");
    QTest::newRow("inside") << QRect(100, 100, 800, 600) << QRect(100, 100, 800, 600);
    QTest::newRow("on no screen, right") << QRect(5000, 100, 800, 600) << QRect(1120, 100, 800, 600);
    QTest::newRow("above") << QRect(100, -300, 800, 600) << QRect(100, 0, 800, 600);
    QTest::newRow("mostly on the second") << QRect(1800, 50, 800, 600) << QRect(1920, 50, 800, 600);
    QTest::newRow("larger than its screen") << QRect(0, 0, 3000, 2000) << QRect(0, 0, 1920, 1050);
    QTest::newRow("on no screen, left") << QRect(-2000, 500, 400, 300) << QRect(0, 500, 400, 300);
}

void WindowPolishTest::clampToScreens() {
    QFETCH(QRect, rect);
    QFETCH(QRect, placed);
    const QList<QRect> areas{QRect(0, 0, 1920, 1050), QRect(1920, 0, 1600, 900)};
    QCOMPARE(ClampToScreens(rect, areas), placed);
}

void WindowPolishTest::placementIsSavedAndRestored_data() {
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("maximized");
    QTest::newRow("normal") << QRect(40, 30, 720, 500) << false;  // the offscreen screen is 800 x 600
    QTest::newRow("maximised") << QRect(50, 60, 700, 480) << true;
}

void WindowPolishTest::placementIsSavedAndRestored() {
    QFETCH(QRect, geometry);
    QFETCH(bool, maximized);
    AppFolder app;
    app.WriteIni(QStringLiteral("[Settings]\r\nShowed=1\r\n"));
    {
        RecordingPrompts prompts;
        TForm1 form(app.Dir(), prompts);
        form.setGeometry(geometry);
        QVERIFY(ShowAndWait(form));
        if (maximized) {
            form.showMaximized();
            Settle();
        }
        form.close();
    }
    // The stored keys stand beside the others, which keep their names.
    QCOMPARE(app.Setting(QStringLiteral("WindowWidth")), QString::number(geometry.width()));
    QCOMPARE(app.Setting(QStringLiteral("WindowMaximized")), maximized ? QStringLiteral("1") : QStringLiteral("0"));
    QCOMPARE(app.Setting(QStringLiteral("Showed")), QStringLiteral("1"));
    QVERIFY(app.Setting(QStringLiteral("SplitHPos")).toInt() > 0);

    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    QVERIFY(ShowAndWait(form));
    Settle();
    QCOMPARE(form.isMaximized(), maximized);
    QCOMPARE(maximized ? form.normalGeometry().size() : form.geometry().size(), geometry.size());
    if (!maximized) {
        QCOMPARE(form.geometry().topLeft(), geometry.topLeft());
    }
}

// ---- Start-up ----

void WindowPolishTest::firstStartWithAnEmptyPathWarnsNothing() {
    AppFolder app;
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    QVERIFY(ShowAndWait(form, Until::Active));
    QVERIFY(prompts.Warnings.isEmpty());
    QCOMPARE(prompts.Dialogs, QStringList{QStringLiteral("Об авторе")});
    QCOMPARE(form.findChild<QTreeWidget*>(QStringLiteral("Tree"))->topLevelItemCount(), 0);
    QCOMPARE(QApplication::focusWidget(), form.FileNameEdit()->LineEdit());
}

void WindowPolishTest::missingFileSaysSo() {
    AppFolder app;
    app.WriteIniWithLastBin(QStringLiteral("gone/phone.cla"));
    const QString missing = app.Path(QStringLiteral("gone/phone.cla"));
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    QVERIFY(ShowAndWait(form));
    QCOMPARE(prompts.Warnings, QStringList{QStringLiteral("Файл не найден: ") + QDir::toNativeSeparators(missing)});
    QCOMPARE(form.FileNameEdit()->text(), missing);
}

// ---- The patch page and Apply ----

void WindowPolishTest::stateLabelReactsOnItsTextOnly() {
    AppFolder app;
    WritePatches(app, 2);
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    QVERIFY(ShowAndWait(form));
    auto* tree = form.findChild<QTreeWidget*>(QStringLiteral("Tree"));
    tree->setCurrentItem(tree->topLevelItem(0)->child(0)->child(0));
    Settle();
    auto* label = form.findChild<TabcMouseLabel*>(QStringLiteral("label11"));
    QCOMPARE(label->text(), QStringLiteral("Не установлен"));
    QCOMPARE(label->width(), label->sizeHint().width());
    // Right of the text: the strip, not the label.
    QWidget* strip = label->parentWidget();
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(label->geometry().right() + 30, label->geometry().center().y()));
    QCOMPARE(label->text(), QStringLiteral("Не установлен"));
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(3, label->height() / 2));
    QCOMPARE(label->text(), QStringLiteral("Не установлен, применить"));
    Settle();
    QCOMPARE(label->width(), label->sizeHint().width());  // grown with its text
}

void WindowPolishTest::refusedApplyIsDisabled() {
    AppFolder app;
    WritePatches(app, 2);
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    QVERIFY(ShowAndWait(form));
    auto* list = form.findChild<ReportList*>(QStringLiteral("Patches"));
    ClickCheckBox(list, list->topLevelItem(0));
    auto* apply = form.findChild<QPushButton*>(QStringLiteral("Button2"));
    QVERIFY(apply->isEnabled());
    form.FileNameEdit()->setText(app.Path(QStringLiteral("typed.cla")));
    QTest::mouseClick(apply, Qt::LeftButton);
    QCOMPARE(prompts.Warnings.size(), 1);
    QVERIFY(!apply->isEnabled());
}

void WindowPolishTest::applyKeepsTheRowAndTheScrollPosition() {
    AppFolder app;
    WritePatches(app, 80);
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    form.resize(800, 560);
    QVERIFY(ShowAndWait(form));
    Settle();
    auto* list = form.findChild<ReportList*>(QStringLiteral("Patches"));
    QTreeWidgetItem* row = list->topLevelItem(50);
    const QString title = row->text(0);
    list->scrollToItem(row, QAbstractItemView::PositionAtCenter);
    Settle();
    ClickCheckBox(list, row);
    QCOMPARE(list->SelectedRow(), row);
    const int scroll = list->verticalScrollBar()->value();
    QVERIFY(scroll > 0);
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("Button2")), Qt::LeftButton);
    Settle();
    QTreeWidgetItem* after = list->SelectedRow();
    QVERIFY(after != nullptr);
    QCOMPARE(after->text(0), title);
    QCOMPARE(after->text(2), QStringLiteral("Да"));
    QCOMPARE(list->verticalScrollBar()->value(), scroll);
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("Label4"))->text(), title);
}

void WindowPolishTest::elidedTextsShowTheirWholeTextAsTooltip() {
    const QString title = QStringLiteral("Очень длинное название патча, которое никак не помещается ни в дерево, ни в список");
    AppFolder app;
    WritePatches(app, 2, title);
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    form.resize(700, 500);
    QVERIFY(ShowAndWait(form));
    Settle();
    auto tipAt = [](QAbstractItemView* view, const QModelIndex& index) {
        QToolTip::hideText();
        QTest::qWait(400);  // a tooltip goes after a short delay
        const QPoint pos = view->visualRect(index).center();
        QHelpEvent help(QEvent::ToolTip, pos, view->viewport()->mapToGlobal(pos));
        QCoreApplication::sendEvent(view->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    auto* list = form.findChild<ReportList*>(QStringLiteral("Patches"));
    QCOMPARE(tipAt(list, list->model()->index(0, 0)), title);
    QCOMPARE(tipAt(list, list->model()->index(1, 0)), QString());  // short: no tooltip
    auto* tree = form.findChild<QTreeWidget*>(QStringLiteral("Tree"));
    tree->expandAll();
    Settle();
    QTreeWidgetItem* node = tree->topLevelItem(0)->child(0)->child(0);
    QCOMPARE(node->text(0), title);
    QCOMPARE(tipAt(tree, tree->indexFromItem(node)), title);

    tree->setCurrentItem(node);
    Settle();
    auto* value = form.findChild<ElidedLabel*>(QStringLiteral("Label4"));
    QCOMPARE(value->text(), title);
    QVERIFY(value->IsElided());
    QVERIFY(value->width() < value->fontMetrics().horizontalAdvance(title));
    QVERIFY(form.width() <= 700);  // a long value does not widen the window
}

// ---- Keyboard ----

void WindowPolishTest::keyboard() {
    AppFolder app;
    WritePatches(app, 3);
    app.WriteIni(QStringLiteral("[Settings]\r\nShowed=1\r\n"));
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    QVERIFY(ShowAndWait(form, Until::Active));
    auto* tree = form.findChild<QTreeWidget*>(QStringLiteral("Tree"));
    QCOMPARE(tree->topLevelItemCount(), 0);

    // Enter in the field loads the typed file.
    QLineEdit* field = form.FileNameEdit()->LineEdit();
    field->setFocus();
    field->setText(app.Path(kFirmware));
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(WaitForCatalogue(form));
    QCOMPARE(form.FirmwarePath(), app.Path(kFirmware));
    QCOMPARE(tree->topLevelItem(0)->child(0)->childCount(), 3);

    // F5 reads the catalogue again: a patch added meanwhile shows.
    app.WriteCp1251(QStringLiteral("Patches/new.smp"),
                    SimplePatch(QStringLiteral("Новый"), QStringLiteral("new"), QStringLiteral("Меню"), 0x300));
    QTest::keyClick(&form, Qt::Key_F5);
    QVERIFY(WaitForCatalogue(form));
    QCOMPARE(tree->topLevelItem(0)->child(0)->childCount(), 4);

    // Ctrl+O opens the chooser.
    int dialogs = 0;
    form.FileNameEdit()->SetDialogHook([&](const QString&) {
        ++dialogs;
        return std::optional<QString>();
    });
    QTest::keyClick(&form, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(dialogs, 1);
    QVERIFY(WaitForCatalogue(form));

    // Space on a row marks its patch as a click on its check box does; Ctrl+Enter applies.
    auto* list = form.findChild<ReportList*>(QStringLiteral("Patches"));
    auto* apply = form.findChild<QPushButton*>(QStringLiteral("Button2"));
    list->setFocus();
    list->setCurrentItem(list->topLevelItem(1));
    QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("Патч 000"));
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(list->topLevelItem(1)->checkState(0), Qt::Checked);
    QVERIFY(apply->isEnabled());
    QCOMPARE(form.PatchesCustomDrawItem(list->topLevelItem(1)), QColor(0xFF, 0xCC, 0xCC));
    QTest::keyClick(list, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(!apply->isEnabled());
    QCOMPARE(app.ReadBytes(kFirmware).at(0x100), '\xAA');

    // After a double click the focus follows to the page shown.
    list->setFocus();
    list->setCurrentItem(list->topLevelItem(0));
    form.PatchesDblClick();
    QVERIFY(list->isHidden());
    auto* changes = form.findChild<QTreeWidget*>(QStringLiteral("List"));
    QCOMPARE(QApplication::focusWidget(), changes);
}

QTEST_MAIN(WindowPolishTest)
#include "window_polish_test.moc"
