// The options page and the icon preview on the small patch collection: choosing and writing an
// option, the chooser and its tab, icon navigation and pixels.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "ui/icon_preview.h"
#include "ui/main_window.h"
#include "ui/report_list.h"
#include "ui_test_support.h"

using namespace tessolan;
using namespace tessolan::uitest;

// Each test starts on the window CollectionFixture opens on its collection.
class CollectionOptionsTest : public CollectionFixture {
    Q_OBJECT
private slots:
    void optionsNodeBringsTheOptionsPageToTheFront();
    void choosingAndWritingAnOption();
    void emptiedOptionsListHidesTheChooser();
    void optionsApplyWithAnEmptyListWritesNothing();
    void iconSetAfterItsPatchKeepsTheOptionsTab();
    void iconNavigationWrapsAround();
    void iconPixelsAreDecoded();
};

// The options tab is there as soon as the patch is selected. Choosing the options node below it
// leaves the set of tabs as it is and brings that page to the front.
void CollectionOptionsTest::optionsNodeBringsTheOptionsPageToTheFront() {
    Select(QStringLiteral("Часы 1.1"));
    QCOMPARE(TabsShown(), (QList<bool>{false, true, false, true}));
    QTreeWidgetItem* patchNode = Node(QStringLiteral("Часы 1.1"));
    // The search starts at the patch's own node, so the options node found belongs to this patch
    // and not to another one.
    Child<QTreeWidget>("Tree")->setCurrentItem(FindNode(patchNode, QStringLiteral("Опции патча")));
    QCOMPARE(TabsShown(), (QList<bool>{false, true, false, true}));
    QCOMPARE(Pages()->currentIndex(), int(kOptionsPage));
    // The selected node is the options node, yet the label names the patch that owns it.
    QCOMPARE(Child<QLabel>("Label4")->text(), QStringLiteral("Часы 1.1"));
    auto* listO = Child<ReportList>("ListO");
    QCOMPARE(listO->topLevelItemCount(), 1);
    QCOMPARE(listO->topLevelItem(0)->text(0), QStringLiteral("Секунды"));
    QCOMPARE(listO->topLevelItem(0)->text(1), QStringLiteral("Нет"));
    // An option that stands at "Нет" is drawn in the pending colour. The function returns an
    // optional colour, so the expected value is wrapped to match.
    QCOMPARE(m_form->ListOCustomDrawItem(listO->topLevelItem(0)), std::optional<QColor>(kPendingRow));
}

void CollectionOptionsTest::choosingAndWritingAnOption() {
    QTreeWidgetItem* patchNode = Node(QStringLiteral("Часы 1.1"));
    Child<QTreeWidget>("Tree")->setCurrentItem(FindNode(patchNode, QStringLiteral("Опции патча")));
    auto* listO = Child<ReportList>("ListO");
    auto* combo = Child<QComboBox>("ComboBox1");
    auto* write = Child<QPushButton>("Button6");
    // The chooser belongs to the selected row and appears once a row is current.
    listO->setCurrentItem(listO->topLevelItem(0));
    // isVisible is also false when a parent is hidden, so this shows that the options page itself
    // is on screen.
    QVERIFY(combo->isVisible());
    QVERIFY(Child<QLabel>("Label22")->isVisible());
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(0), QStringLiteral("Да"));
    QCOMPARE(combo->currentText(), QStringLiteral("Нет"));

    combo->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which Qt sends when the user picks an entry. The
    // signal is emitted by hand so that the window takes the change as a user's choice.
    emit combo->activated(0);
    QCOMPARE(listO->topLevelItem(0)->text(1), QStringLiteral("Да"));
    // The colour follows the chosen value at once, before anything is written to the firmware.
    QCOMPARE(m_form->ListOCustomDrawItem(listO->topLevelItem(0)), std::optional<QColor>(kInstalledRow));
    QVERIFY(write->isEnabled());
    QTest::mouseClick(write, Qt::LeftButton);
    QVERIFY(m_prompts->Errors.isEmpty());
    QCOMPARE(FirmwareBytes(kOptionOffset, 1), QByteArray::fromHex("01"));
    QVERIFY(!write->isEnabled());
    // The status line beside the main Apply tells this write too.
    auto* status = Child<QLabel>("ApplyStatus");
    QCOMPARE(status->text(), QStringLiteral("Опции записаны: 1."));
    // A write without misses has no details to give, so the tooltip repeats the line.
    QCOMPARE(status->toolTip(), status->text());

    listO->clearSelection();
    // Without a selected row the chooser has no option to act on, so it goes away together with
    // its label.
    QVERIFY(combo->isHidden());
    QVERIFY(Child<QLabel>("Label22")->isHidden());
}

// Covers the list being refilled while a row is selected: the chooser must not stay behind for a
// row that no longer exists.
void CollectionOptionsTest::emptiedOptionsListHidesTheChooser() {
    QTreeWidgetItem* patchNode = Node(QStringLiteral("Часы 1.1"));
    Child<QTreeWidget>("Tree")->setCurrentItem(FindNode(patchNode, QStringLiteral("Опции патча")));
    auto* listO = Child<ReportList>("ListO");
    listO->setCurrentItem(listO->topLevelItem(0));
    // Only the widget's own flag is checked here, so the result does not depend on which page is
    // in front.
    QVERIFY(!Child<QComboBox>("ComboBox1")->isHidden());
    // Showing the patch again empties and refills the list; no row is selected then.
    Select(QStringLiteral("Часы 1.1"));
    QCOMPARE(listO->topLevelItemCount(), 1);
    QVERIFY(listO->selectedItems().isEmpty());
    QVERIFY(Child<QComboBox>("ComboBox1")->isHidden());
    QVERIFY(Child<QLabel>("Label22")->isHidden());
    // The entries are cleared as well as hidden, so no values of the old option remain in the
    // chooser.
    QCOMPARE(Child<QComboBox>("ComboBox1")->count(), 0);
}

void CollectionOptionsTest::optionsApplyWithAnEmptyListWritesNothing() {
    auto* patches = Child<ReportList>("Patches");
    // The patch is opened through its row in the list and not through the tree, so that clearing
    // the row below can empty the options list.
    patches->setCurrentItem(FindRow(patches, QStringLiteral("Часы 1.1")));
    auto* listO = Child<ReportList>("ListO");
    auto* combo = Child<QComboBox>("ComboBox1");
    auto* write = Child<QPushButton>("Button6");
    listO->setCurrentItem(listO->topLevelItem(0));
    combo->setCurrentIndex(0);
    // Leaves a chosen but unwritten option behind, which enables the write button.
    emit combo->activated(0);
    QVERIFY(write->isEnabled());
    // Deselecting the row empties the options list; the button keeps its state.
    patches->clearSelection();
    QCOMPARE(listO->topLevelItemCount(), 0);
    QVERIFY(Pages()->isTabVisible(kOptionsPage));
    // The tab and the button are still usable although the list behind them is empty, so the user
    // can really click here.
    QVERIFY(write->isEnabled());
    const QByteArray before = m_app->ReadBytes(kFirmware);
    // With no rows there is nothing to gather: the write must end without an error, disable the
    // button and leave the file as it was.
    QTest::mouseClick(write, Qt::LeftButton);
    QVERIFY2(m_prompts->Errors.isEmpty(), qPrintable(m_prompts->Errors.join(QLatin1Char('\n'))));
    QVERIFY(!write->isEnabled());
    QCOMPARE(m_app->ReadBytes(kFirmware), before);
    QCOMPARE(Child<QLabel>("ApplyStatus")->text(), QStringLiteral("Ничего не записано."));
}

// The tabs shown for an icon set depend on what was selected before it, so the patch has to come
// first here.
void CollectionOptionsTest::iconSetAfterItsPatchKeepsTheOptionsTab() {
    Select(QStringLiteral("Часы 1.1"));
    QVERIFY(Pages()->isTabVisible(kOptionsPage));
    Select(QStringLiteral("Три значка"));
    // The patch tab gives way to the icon tab, while the options tab stays and its list still
    // holds the patch's one option.
    QCOMPARE(TabsShown(), (QList<bool>{false, false, true, true}));
    QCOMPARE(Child<ReportList>("ListO")->topLevelItemCount(), 1);
}

void CollectionOptionsTest::iconNavigationWrapsAround() {
    Select(QStringLiteral("Три значка"));
    // Reached directly, without a patch before it, the icon set shows the icon tab alone.
    QCOMPARE(TabsShown(), (QList<bool>{false, false, true, false}));
    QCOMPARE(Pages()->currentIndex(), int(kIconPage));
    auto* position = Child<QLabel>("Label21");
    QCOMPARE(position->text(), QStringLiteral("1 / 3"));
    QCOMPARE(Child<QLabel>("Label13")->text(), QStringLiteral("Три значка"));
    // This value and the next one agree with the 2 by 1 size of the decoded image checked in
    // iconPixelsAreDecoded.
    QCOMPARE(Child<QLabel>("Label16")->text(), QStringLiteral("2"));
    QCOMPARE(Child<QLabel>("Label18")->text(), QStringLiteral("1"));
    QCOMPARE(Child<QLabel>("Label20")->text(), QStringLiteral("16"));
    auto* next = Child<QPushButton>("Button4");
    auto* back = Child<QPushButton>("Button5");
    // Starting from "1 / 3", the third step runs past the last icon and wraps to the first.
    const QStringList forward{QStringLiteral("2 / 3"), QStringLiteral("3 / 3"), QStringLiteral("1 / 3")};
    for (const QString& expected : forward) {
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(position->text(), expected);
    }
    // Going back wraps on the first step already, from "1 / 3" to "3 / 3".
    const QStringList backward{QStringLiteral("3 / 3"), QStringLiteral("2 / 3"), QStringLiteral("1 / 3")};
    for (const QString& expected : backward) {
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(position->text(), expected);
    }
    QVERIFY(m_prompts->Errors.isEmpty());
}

// Reads the decoded image pixel by pixel for the first two icons, then checks what the widget
// really paints.
void CollectionOptionsTest::iconPixelsAreDecoded() {
    Select(QStringLiteral("Три значка"));
    auto* surface = Child<IconSurface>("Image1");
    QCOMPARE(surface->Image().size(), QSize(2, 1));
    QCOMPARE(QColor(surface->Image().pixel(0, 0)), QColor(252, 0, 0));
    QCOMPARE(QColor(surface->Image().pixel(1, 0)), QColor(0, 252, 0));
    QTest::mouseClick(Child<QPushButton>("Button4"), Qt::LeftButton);
    // After one step forward the surface holds the second icon, so its pixels must have replaced
    // the red and green ones.
    QCOMPARE(QColor(surface->Image().pixel(0, 0)), QColor(0, 0, 252));
    QCOMPARE(QColor(surface->Image().pixel(1, 0)), QColor(0, 0, 0));
    // The rendered window shows the same pixels at the surface's place.
    const QImage shot = surface->grab().toImage();
    // grab renders the widget itself, so this pixel has gone through painting and lies in the
    // widget's top left corner.
    QCOMPARE(QColor(shot.pixel(0, 0)), QColor(0, 0, 252));
}

QTEST_MAIN(CollectionOptionsTest)
#include "collection_options_test.moc"
