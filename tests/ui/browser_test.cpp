// The tree mirror and the browser on hand-made catalogues: tags on the items, the changes list of
// resource packs, missing authors, the list's visibility after a patch node, the column rule.
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "catalogue/catalogue.h"
#include "ui/main_window.h"
#include "ui/patch_browser.h"
#include "ui/report_list.h"
#include "ui/tree_mirror.h"
#include "ui_test_support.h"

using namespace tessolan;
using namespace tessolan::uitest;

namespace {

TChangeRec Change(int32_t offset, const char* from, const char* to) {
    TChangeRec c;
    c.Offset = offset;
    c.From = from;
    c.To = to;
    return c;
}

// Root "V1" > group "G" > patch 0 (packs only, no authors); root > empty group "E";
// root > obsolete branch > group "OG" > patch 1.
Catalogue Sample() {
    Catalogue c;
    TPatchRec packs;
    packs.Title = "Packs";
    packs.Version = "1";
    TDataRec data;
    // Two packs of three changes give the offsets 0xABC0 to 0xABC2 and 0xABD0 to 0xABD2, six rows
    // in the changes list.
    for (int p = 0; p < 2; ++p) {
        TRespackRec pack;
        for (int i = 0; i < 3; ++i) {
            pack.Changes.push_back(Change(0xABC0 + p * 16 + i, "00", "ff"));
        }
        data.Respacks.push_back(pack);
    }
    packs.Data.push_back(data);
    c.PatchRecs.push_back(packs);
    TPatchRec old;
    old.Title = "Old";
    old.Version = "0.1";
    old.Data.emplace_back();
    c.PatchRecs.push_back(old);

    c.RootNode = std::make_unique<TreeNode>();
    c.RootNode->Text = "V1";
    c.RootNode->PatchIndex = kGroupNode;
    // AddChild returns the new child, so a chained call goes one level deeper, while a new call on
    // RootNode adds a sibling.
    c.RootNode->AddChild("G", kGroupNode).AddChild("Packs", 0);
    c.RootNode->AddChild("E", kGroupNode);
    TreeNode& obsolete = c.RootNode->AddChild("\xD3\xF1\xF2\xE0\xF0\xE5\xE2\xF8\xE8\xE5 \xEF\xE0\xF2\xF7\xE8",
                                              kGroupNode);
    // The pointer leads to a node below the root, which RootNode holds on the heap, so it stays
    // valid when the catalogue is moved out of this function.
    c.ObsoleteNode = &obsolete;
    obsolete.AddChild("OG", kGroupNode).AddChild("Old", 1);
    return c;
}

}  // namespace

class BrowserTest : public QObject {
    Q_OBJECT
private slots:
    void mirrorKeepsTheTags();
    void resourcePackChangesAreMarked();
    void emptyGroupAfterAPatchShowsNoList();
    void obsoleteGroupListsOnlyItsPatches();
    void offsetsAndDescriptions_data();
    void offsetsAndDescriptions();
};

// Builds one node of each tagged kind and checks that the tag can be read back from the widget
// item at the same place in the tree.
void BrowserTest::mirrorKeepsTheTags() {
    Catalogue c;
    c.RootNode = std::make_unique<TreeNode>();
    c.RootNode->Text = "\xC2\xE5\xF0\xF1\xE8\xFF";  // "Версия" in Windows-1251
    c.RootNode->PatchIndex = kGroupNode;
    // PatchRecs is empty here, so index 7 has no record: the mirror has to carry the tag over
    // without needing the patch itself.
    TreeNode& patch = c.RootNode->AddChild("P", 7);
    patch.HasOptions = true;
    TreeNode& icons = patch.AddChild("I", kIconSetNode);
    icons.IconNo = 2;
    TreeNode& options = patch.AddChild("O", kOptionsNode);
    options.OwnerPatch = 7;
    QTreeWidget tree;
    const TreeMirror mirror = MirrorTree(tree, c);
    QCOMPARE(mirror.RootItem->text(0), QStringLiteral("Версия"));
    // This catalogue sets no ObsoleteNode, and the mirror reports that as a null item.
    QVERIFY(mirror.ObsoleteItem == nullptr);
    QTreeWidgetItem* p = mirror.RootItem->child(0);
    QCOMPARE(PatchIndexOf(p), 7);
    QVERIFY(HasOptionsOf(p));
    // The cast gives QCOMPARE two operands of the same type.
    QCOMPARE(PatchIndexOf(p->child(0)), int(kIconSetNode));
    QCOMPARE(IconNoOf(p->child(0)), 2);
    QCOMPARE(PatchIndexOf(p->child(1)), int(kOptionsNode));
    QCOMPARE(OwnerPatchOf(p->child(1)), 7);
}

void BrowserTest::resourcePackChangesAreMarked() {
    AppFolder app;
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    form.ShowCatalogue(Sample(), QStringLiteral("/x.cla"), "V1");
    auto* tree = form.findChild<QTreeWidget*>(QStringLiteral("Tree"));
    // Walks from the root to group "G" and on to its patch "Packs".
    tree->setCurrentItem(tree->topLevelItem(0)->child(0)->child(0));
    auto* list = form.findChild<QTreeWidget*>(QStringLiteral("List"));
    QCOMPARE(list->topLevelItemCount(), 6);
    for (int i = 0; i < 6; ++i) {
        QVERIFY(!list->topLevelItem(i)->icon(0).isNull());
    }
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("0xABC0"));
    // Row 3 is the first change of the second pack: 0xABC0 + 1 * 16 + 0 = 0xABD0. The packs are
    // listed one after the other in stored order.
    QCOMPARE(list->topLevelItem(3)->text(0), QStringLiteral("0xABD0"));
    QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("ff"));  // as stored
    // The patch has no authors, and the label must then be empty and not keep some earlier or
    // placeholder text.
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("Label7"))->text(), QString());
    QVERIFY(prompts.Errors.isEmpty());
}

// What an empty group shows depends on what was selected before it, so the order of the selections
// below is the point of the test.
void BrowserTest::emptyGroupAfterAPatchShowsNoList() {
    AppFolder app;
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    form.ShowCatalogue(Sample(), QStringLiteral("/x.cla"), "V1");
    auto* tree = form.findChild<QTreeWidget*>(QStringLiteral("Tree"));
    auto* patches = form.findChild<ReportList*>(QStringLiteral("Patches"));
    tree->setCurrentItem(tree->topLevelItem(0)->child(1));  // "E" before any patch: the empty list shows
    // isHidden reads the widget's own flag, so the check does not depend on the window being on
    // screen, as isVisible would.
    QVERIFY(!patches->isHidden());
    tree->setCurrentItem(tree->topLevelItem(0)->child(0)->child(0));
    // The same group as at the start, but now reached from a patch node: this time the empty list
    // stays hidden.
    tree->setCurrentItem(tree->topLevelItem(0)->child(1));
    QVERIFY(patches->isHidden());
    // The root gathers the patches of the groups below it, so the list has a row again and comes
    // back. The count of 1 is "Packs" from group "G".
    tree->setCurrentItem(tree->topLevelItem(0));
    QVERIFY(!patches->isHidden());
    QCOMPARE(patches->topLevelItemCount(), 1);  // the obsolete patch is not listed for the root
}

void BrowserTest::obsoleteGroupListsOnlyItsPatches() {
    AppFolder app;
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    form.ShowCatalogue(Sample(), QStringLiteral("/x.cla"), "V1");
    auto* tree = form.findChild<QTreeWidget*>(QStringLiteral("Tree"));
    auto* patches = form.findChild<ReportList*>(QStringLiteral("Patches"));
    // Child 2 of the root is the obsolete branch, after "G" and "E"; its first child is "OG". A
    // group inside that branch does list its patches, though the root leaves them out.
    tree->setCurrentItem(tree->topLevelItem(0)->child(2)->child(0));
    QCOMPARE(patches->topLevelItemCount(), 1);
    QCOMPARE(patches->topLevelItem(0)->text(0), QStringLiteral("Old"));
}

// Qt Test calls the function of the same name without _data once for each row added here.
void BrowserTest::offsetsAndDescriptions_data() {
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("shown");
    // The input holds a backslash and the letter n as two characters, and they turn into a real CR
    // LF.
    QTest::newRow("line break") << "one\\ntwo"
                                << "one\r\ntwo";
    QTest::newRow("entities") << "&gt;&apos;&quot;"
                              << ">'\"";
    // These two entities are left undecoded, unlike the three in the row above.
    QTest::newRow("less-than and ampersand stay") << "&lt;&amp;"
                                                  << "&lt;&amp;";
    QTest::newRow("plain backslash") << "a\\b"
                                     << "a\\b";
}

// The description checks use the current row; the offset checks take no row data and simply repeat
// on each run.
void BrowserTest::offsetsAndDescriptions() {
    QFETCH(QString, description);
    QFETCH(QString, shown);
    QCOMPARE(QString::fromStdString(DecodeDescription(description.toStdString())), shown);
    QCOMPARE(OffsetText(0), QStringLiteral("0x0"));
    QCOMPARE(OffsetText(0x1aF), QStringLiteral("0x1AF"));
    // A negative 32-bit offset is shown by its bit pattern, without a sign.
    QCOMPARE(OffsetText(-1), QStringLiteral("0xFFFFFFFF"));
}

QTEST_MAIN(BrowserTest)
#include "browser_test.moc"
