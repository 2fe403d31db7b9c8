// The window driven as a user would on a small patch collection written by the test: browsing the
// tree, the group list and the patch page.
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "ui/main_window.h"
#include "ui/mouse_label.h"
#include "ui/report_list.h"
#include "ui_test_support.h"

using namespace tessolan;
using namespace tessolan::uitest;

// Each test starts on the window CollectionFixture opens on its collection.
class CollectionTest : public CollectionFixture {
    Q_OBJECT
private slots:
    // QtTest runs the private slots as test functions in the order they are declared here.
    void rootListsEveryPatchOutsideTheObsoleteBranch();
    void obsoleteBranchListsTheObsoletePatches();
    void patchNodeShowsThePatchPage();
    void doubleClickOnAnObsoleteRowSelectsItsNode();
    void deselectingARowHidesThePatchTab();
    void unsupportedFileLeavesNoPageOfTheOldCatalogue();
};

// Checks the state the window opens in, with no node chosen first: the root is current and
// expanded, and the list holds the five patches from outside the obsolete branch. "Часы 1.0" is
// left out of the expected titles because it belongs to that branch.
void CollectionTest::rootListsEveryPatchOutsideTheObsoleteBranch() {
    auto* tree = Child<QTreeWidget>("Tree");
    QCOMPARE(tree->currentItem(), tree->topLevelItem(0));
    QVERIFY(tree->topLevelItem(0)->isExpanded());
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("TEST-FW-1"));
    auto* patches = Child<ReportList>("Patches");
    QStringList titles = RowTitles(patches);
    // Both lists are sorted before the comparison, so the test fixes which patches are listed and
    // not their order.
    titles.sort();
    QStringList expected{QStringLiteral("Быстрое меню"), QStringLiteral("Установленный"),
                         QStringLiteral("Несовпадение"), QStringLiteral("Часы 1.1"), QStringLiteral("Значки")};
    expected.sort();
    QCOMPARE(titles, expected);
    // One flag per tab, in tab order. The extra parentheses keep the commas of the braced list
    // from splitting the macro's arguments.
    QCOMPARE(TabsShown(), (QList<bool>{true, false, false, false}));
    QCOMPARE(Pages()->currentIndex(), int(kGroupPage));
    // The title column takes the viewport's width less 110 pixels, so a viewport 500 wide gives it
    // 390.
    QCOMPARE(patches->columnWidth(0), patches->viewport()->width() - 110);

    QTreeWidgetItem* installed = FindRow(patches, QStringLiteral("Установленный"));
    QCOMPARE(installed->checkState(0), Qt::Checked);
    QCOMPARE(installed->text(1), QStringLiteral("2.0"));
    QCOMPARE(installed->text(2), QStringLiteral("Да"));
    // The draw handler returns the row's style, so it is called directly and nothing has to be
    // painted.
    QCOMPARE(m_form->PatchesCustomDrawItem(installed), kInstalledRow);
    QTreeWidgetItem* fast = FindRow(patches, QStringLiteral("Быстрое меню"));
    QCOMPARE(fast->checkState(0), Qt::Unchecked);
    QCOMPARE(fast->text(2), QStringLiteral("Нет"));
    QCOMPARE(m_form->PatchesCustomDrawItem(fast), kNormalRow);
}

void CollectionTest::obsoleteBranchListsTheObsoletePatches() {
    Select(QStringLiteral("Устаревшие патчи"));
    QCOMPARE(RowTitles(Child<ReportList>("Patches")), QStringList{QStringLiteral("Часы 1.0")});
    Select(QStringLiteral("Меню"));
    // The list is refilled for each node: three rows here, with the obsolete patch listed just
    // before not among them.
    QCOMPARE(Child<ReportList>("Patches")->topLevelItemCount(), 3);
}

void CollectionTest::patchNodeShowsThePatchPage() {
    Select(QStringLiteral("Быстрое меню"));
    QCOMPARE(TabsShown(), (QList<bool>{false, true, false, false}));
    QCOMPARE(Pages()->currentIndex(), int(kPatchPage));
    QCOMPARE(Child<QLabel>("Label4")->text(), QStringLiteral("Быстрое меню"));
    QCOMPARE(Child<QLabel>("Label6")->text(), QStringLiteral("1.0"));
    QCOMPARE(Child<QLabel>("label11")->text(), QStringLiteral("Не установлен"));
    // The label is looked up again by its own class, since RestColor() is not part of QLabel.
    QCOMPARE(Child<TabcMouseLabel>("label11")->RestColor(), kRedText);
    QCOMPARE(Child<QLabel>("Label7")->text(), QStringLiteral("Kvant"));
    // The expected text ends in a literal ampersand, lt and semicolon, not in a less-than sign,
    // and the quotes and the line break must come through as well.
    QCOMPARE(Child<QPlainTextEdit>("Memo1")->toPlainText(), QStringLiteral("Строка1\nСтрока2 > 'x' \"q\" &lt;"));
    auto* list = Child<QTreeWidget>("List");
    QCOMPARE(list->topLevelItemCount(), 1);
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("0x100"));
    // The old bytes are taken from the fixture's firmware at the same offset, two of them to match
    // the two new bytes AABB.
    QCOMPARE(list->topLevelItem(0)->text(1), QString::fromStdString(StandardBytes(0x100, 2)));
    QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("AABB"));
    QVERIFY(list->topLevelItem(0)->icon(0).isNull());
    // A patch reached through the tree has no list row, so the row is -1 while the patch index is
    // valid. Code that needs the patch on show cannot rely on the row.
    QCOMPARE(m_form->CurrentRow(), -1);
    QVERIFY(m_form->CurrentPatch() >= 0);
    QVERIFY(Child<ReportList>("Patches")->isHidden());

    // The same list widget is refilled for the second patch, so its item is fetched again and not
    // kept from above.
    Select(QStringLiteral("Значки"));
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("0x1000"));
    QVERIFY(!list->topLevelItem(0)->icon(0).isNull());  // the resource-pack marker
}

void CollectionTest::doubleClickOnAnObsoleteRowSelectsItsNode() {
    Select(QStringLiteral("Устаревшие патчи"));
    auto* patches = Child<ReportList>("Patches");
    // The handler takes no argument and works from the current row, so the row has to be made
    // current first.
    patches->setCurrentItem(patches->topLevelItem(0));
    m_form->PatchesDblClick();
    auto* tree = Child<QTreeWidget>("Tree");
    QTreeWidgetItem* current = tree->currentItem();
    QCOMPARE(current->text(0), QStringLiteral("Часы 1.0"));
    QTreeWidgetItem* up = current->parent();
    // Climbs from the selected node until it meets the obsolete branch, however many groups lie
    // between. Running past the root leaves null, which fails the check below.
    while (up != nullptr && up->text(0) != QStringLiteral("Устаревшие патчи")) {
        up = up->parent();
    }
    QVERIFY(up != nullptr);
    QCOMPARE(Pages()->currentIndex(), int(kPatchPage));
    QCOMPARE(Child<QLabel>("Label4")->text(), QStringLiteral("Часы 1.0"));
}

void CollectionTest::deselectingARowHidesThePatchTab() {
    auto* patches = Child<ReportList>("Patches");
    patches->setCurrentItem(FindRow(patches, QStringLiteral("Часы 1.1")));
    // Selecting a row keeps the list's tab and adds the patch's tab beside it, whereas selecting a
    // tree node replaces the list's tab.
    QCOMPARE(TabsShown(), (QList<bool>{true, true, false, true}));
    QCOMPARE(Child<ReportList>("ListO")->topLevelItemCount(), 1);
    QVERIFY(!Child<QPlainTextEdit>("Memo1")->toPlainText().isNull());
    // In Qt this drops the selection but leaves the current item alone, so the window has to
    // follow the selection to notice it.
    patches->clearSelection();
    QCOMPARE(TabsShown(), (QList<bool>{true, false, false, true}));
    QCOMPARE(Child<ReportList>("ListO")->topLevelItemCount(), 0);
    QCOMPARE(Child<QPlainTextEdit>("Memo1")->toPlainText(), QString());
    QCOMPARE(Child<QLabel>("Label4")->text(), QString());
}

void CollectionTest::unsupportedFileLeavesNoPageOfTheOldCatalogue() {
    QTreeWidgetItem* patchNode = Node(QStringLiteral("Часы 1.1"));
    // The options node is searched for below this patch's own node, so one of the same name under
    // another patch cannot be picked.
    Child<QTreeWidget>("Tree")->setCurrentItem(FindNode(patchNode, QStringLiteral("Опции патча")));
    QCOMPARE(TabsShown(), (QList<bool>{false, true, false, true}));
    // 256 zero bytes carry no version that a definition in the folder knows, so the selection ends
    // in the warning and an empty tree.
    m_app->WriteBytes(QStringLiteral("other.cla"), QByteArray(0x100, '\0'));
    m_form->Edit1AfterDialog(m_app->Path(QStringLiteral("other.cla")));
    QVERIFY(WaitForCatalogue(*m_form));
    QCOMPARE(m_prompts->Warnings.size(), 1);
    QCOMPARE(Child<QTreeWidget>("Tree")->topLevelItemCount(), 0);
    // The state label and the options would act on patches of the emptied catalogue by index.
    QCOMPARE(TabsShown(), (QList<bool>{true, false, false, false}));
    QCOMPARE(Pages()->currentIndex(), int(kGroupPage));
}

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_MAIN(CollectionTest)
#include "collection_test.moc"
