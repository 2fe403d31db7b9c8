// What a user sees as broken in the window's layout: captions over their values, strips that move
// while the tree is hidden, columns that do not fit.
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "ui/filename_edit.h"
#include "ui/main_window.h"
#include "ui/report_list.h"
#include "ui_test_support.h"

using namespace tessolan;
using namespace tessolan::uitest;

// Measures where the window's widgets end up, in window coordinates, so that widgets with
// different parents can be compared. The tests are data-driven: a _data function lists fonts,
// chosen files or window sizes, and the function of the same name runs once for each row with a
// fresh folder and form. Geometry is read only after Settle() or one of the waits, because a
// resize, a page change or a new text reaches the layout through later events.
class WindowPolishTest : public QObject {
    Q_OBJECT
private slots:
    void captionsNeverTouchTheirValues_data();
    void captionsNeverTouchTheirValues();
    void stripsKeepTheirPlacesWhileTheContentIsHidden_data();
    void stripsKeepTheirPlacesWhileTheContentIsHidden();
    void groupColumnsFillTheViewport_data();
    void groupColumnsFillTheViewport();
};

// Sizes are set in pixels, so the rows do not depend on the resolution of the screen the test runs
// on: 11 pixels at 96 dpi become 11 * 144 / 96 = 16.5, rounded to 17, at 144 dpi.
void WindowPolishTest::captionsNeverTouchTheirValues_data() {
    QTest::addColumn<QFont>("font");
    QFont designed(QStringLiteral("MS Sans Serif"));
    designed.setPixelSize(11);
    QFont large = designed;  // the same point size at 144 dpi
    large.setPixelSize(17);
    QFont wide(QStringLiteral("DejaVu Sans"));
    wide.setPixelSize(13);
    // Spacing and bold together make captions much wider than the designed columns, which forces
    // the values to move right instead of staying at their designed x.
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
    // Set before the window is shown, so the first layout is already computed with this font.
    form.setFont(font);
    form.resize(900, 600);
    QVERIFY(ShowAndWait(form));
    auto* pages = form.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    // Each page laid out in front in turn; the values get texts as wide as they come.
    auto* tree = form.findChild<QTreeWidget*>(QStringLiteral("Tree"));
    // A chosen patch fills the value labels of the patch page; the icon page's labels are filled
    // by hand below.
    tree->setCurrentItem(tree->topLevelItem(0)->child(0)->child(0));
    for (const char* name : {"Label13", "Label16", "Label18", "Label20"}) {
        form.findChild<QLabel*>(QString::fromLatin1(name))->setText(QStringLiteral("12345"));
    }
    // Shown explicitly, as a hidden widget takes no part in its layout and would have no real
    // place to compare.
    form.findChild<QLabel*>(QStringLiteral("Label22"))->show();
    form.findChild<QWidget*>(QStringLiteral("ComboBox1"))->show();
    // designedX is the least x the value may have in its parent, not an exact one: a wide caption
    // may push the value further right. Pairs of one page must be listed from top to bottom, since
    // the row check below compares each caption with the one before it.
    const struct {
        const char* caption;
        const char* value;
        int page;  // -1: outside the pages
        int designedX;
    } pairs[] = {
        {"Label15", "Label8", -1, 120},        {"Label3", "Label4", kPatchPage, 104},
        {"Label5", "Label6", kPatchPage, 104}, {"Label10", "label11", kPatchPage, 104},
        {"Label2", "Label7", kPatchPage, 104}, {"Label9", "Label13", kIconPage, 88},
        {"Label14", "Label16", kIconPage, 88}, {"Label17", "Label18", kIconPage, 88},
        {"Label19", "Label20", kIconPage, 88}, {"Label22", "ComboBox1", kOptionsPage, 64},
    };
    for (const int page : {kPatchPage, kIconPage, kOptionsPage}) {
        // A page whose tab is hidden cannot be brought to the front, so the tab is made visible
        // first; the layout then runs on the page while it is shown.
        pages->setTabVisible(page, true);
        pages->setCurrentIndex(page);
        Settle();
        // Reset for each page, so the first row of a page is not measured against the last row of
        // another.
        QRect previousRow;
        for (const auto& pair : pairs) {
            // Pairs outside the pages are always visible and are checked once, together with the
            // patch page. That round takes the -1 pair and the four patch pairs; the icon round
            // takes four and the options round one.
            if (pair.page != page && !(pair.page == -1 && page == kPatchPage)) {
                continue;
            }
            auto* caption = form.findChild<QLabel*>(QString::fromLatin1(pair.caption));
            auto* value = form.findChild<QWidget*>(QString::fromLatin1(pair.value));
            // For the caption the extent of its text counts, while for the value the whole widget
            // does, empty parts included.
            const QRect captionRect = TextRect(caption);
            const QRect valueRect = InWindow(value, value->rect());
            QVERIFY2(!captionRect.intersects(valueRect), pair.caption);
            QVERIFY2(value->x() >= pair.designedX, pair.value);
            // Only rows of a page are compared. The pair with designedX 64 is the single one of
            // its page and is left out; the -1 pair is not tested itself but still becomes the
            // previous row for Label3.
            if (pair.page != -1 && previousRow.isValid() && pair.designedX != 64) {
                QVERIFY2(captionRect.top() >= previousRow.bottom(), pair.caption);  // rows never overlap
            }
            previousRow = captionRect;
        }
    }
    // The field below its caption, the buttons below the icon labels and beside the position.
    QVERIFY(!TextRect(form.findChild<QLabel*>(QStringLiteral("Label1")))
                 .intersects(InWindow(form.FileNameEdit(), form.FileNameEdit()->rect())));
    auto* button5 = form.findChild<QPushButton*>(QStringLiteral("Button5"));
    auto* button4 = form.findChild<QPushButton*>(QStringLiteral("Button4"));
    auto* position = form.findChild<QLabel*>(QStringLiteral("Label21"));
    // The loop ended on the options page. The icon page has to be in front and laid out again
    // before its buttons are measured.
    pages->setCurrentIndex(kIconPage);
    Settle();
    QVERIFY(InWindow(button5, button5->rect()).top() >
            TextRect(form.findChild<QLabel*>(QStringLiteral("Label19"))).bottom());
    QVERIFY(!InWindow(button5, button5->rect()).intersects(TextRect(position)));
    QVERIFY(!InWindow(button4, button4->rect()).intersects(TextRect(position)));
    // Buttons as wide as their captions need.
    for (QPushButton* button : form.findChildren<QPushButton*>()) {
        // Captions of a single character are exempt, as such buttons may be narrower than the
        // style's hint. findChildren() also returns the buttons of pages that are not in front.
        QVERIFY2(button->width() >= button->sizeHint().width() || button->text().size() == 1,
                 qPrintable(button->text()));
    }
}

// Both rows end in a warning by different ways: other.cla is written by the test but holds only 64
// bytes of 'x', while nowhere.cla is never created.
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
    // The order matters: index 3, Panel5, is the button strip that is checked against the window's
    // bottom edge below.
    const QStringList strips{QStringLiteral("Panel3"), QStringLiteral("Panel1"), QStringLiteral("Panel6"),
                             QStringLiteral("Panel5")};
    // Returns the rectangles in the order of the strips list, so two results can be compared as
    // whole lists.
    auto places = [&] {
        QList<QRect> rects;
        for (const QString& name : strips) {
            auto* strip = form.findChild<QWidget*>(name);
            rects << InWindow(strip, strip->rect());
        }
        return rects;
    };
    const QList<QRect> before = places();
    // QRect::bottom() is top + height - 1, hence the last pixel row of the window is height() - 1.
    QCOMPARE(before[3].bottom(), form.height() - 1);  // the buttons at the very bottom
    QList<QRect> whileHidden;
    bool treeHidden = false;
    // Runs while the warning is on the screen, the moment at which the tree is hidden. Settle()
    // comes first, so that the layout has reacted to the hidden tree before the strips are
    // measured; without it the old places would be read.
    prompts.WhileShown = [&] {
        Settle();
        treeHidden = form.findChild<QTreeWidget*>(QStringLiteral("Tree"))->isHidden();
        whileHidden = places();
    };
    // Answers in place of the file dialog when the field's button is clicked below.
    form.FileNameEdit()->SetDialogHook([&](const QString&) { return std::optional<QString>(app.Path(chosen)); });
    QTest::mouseClick(form.FileNameEdit()->Button(), Qt::LeftButton);
    QVERIFY(WaitForCatalogue(form));
    QCOMPARE(prompts.Warnings.size(), 1);
    // Guards the comparison that follows: it starts false, so it proves both that the callback ran
    // and that the tree was really hidden at that time.
    QVERIFY(treeHidden);
    QCOMPARE(whileHidden, before);
    Settle();
    QCOMPARE(places(), before);
}

// A splitter of 0 means that it is left where it is. The patch counts lie far on either side of
// what fits into the list, so the scroll bar is clearly on or off.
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
    // The group node is chosen, not a patch, since it is the group's page that shows the list with
    // the three columns.
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    Settle();
    // Resized only after a first layout at 800 pixels, so the columns must follow the change
    // instead of being computed once.
    form.resize(windowWidth, 560);
    if (splitter > 0) {
        auto* split = form.findChild<QSplitter*>(QStringLiteral("abcBiSplit1"));
        // The two sizes and the handle add up to the splitter's width; with any other sum
        // QSplitter would rescale them and the pane would not get the 350 asked for.
        split->setSizes({splitter, split->width() - splitter - split->handleWidth()});
    }
    Settle();
    auto* list = form.findChild<ReportList*>(QStringLiteral("Patches"));
    // 20 only separates the two counts used, 3 and 80.
    QCOMPARE(list->verticalScrollBar()->isVisible(), patches > 20);
    // The viewport's width already excludes a visible scroll bar. Columns 1 and 2 stay at 60 and
    // 50, so column 0 has to take the viewport's width less 110; one pixel more would bring up the
    // horizontal scroll bar.
    QCOMPARE(list->columnWidth(0) + list->columnWidth(1) + list->columnWidth(2), list->viewport()->width());
    QVERIFY(!list->horizontalScrollBar()->isVisible());
    QCOMPARE(list->columnWidth(1), 60);
    QCOMPARE(list->columnWidth(2), 50);
}

QTEST_MAIN(WindowPolishTest)
#include "window_polish_test.moc"
