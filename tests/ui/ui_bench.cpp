// Browser speed on the large generated collection (bench/gen_collection.py, 5,000 patches):
// filling the tree, selecting the root (every patch listed), selecting a patch with 1,000 changes, and
// one step of the filter above the tree (nodes hidden, the root's list rebuilt with the matches).
// Run offscreen:  QT_QPA_PLATFORM=offscreen tessolan_ui_bench
// The collection is generated once into $TESSOLAN_BENCH_COLLECTION (default: a folder under /tmp).
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>

#include "catalogue/catalogue.h"
#include "firmware/firmware_id.h"
#include "ui/main_window.h"
#include "ui/tree_filter.h"
#include "ui/tree_mirror.h"
#include "ui_test_support.h"

using namespace tessolan;

namespace {

// Only an unset variable selects the default; one set to an empty string gives an empty path, so
// the collection then lies in the working directory.
std::filesystem::path CollectionDir() {
    const char* env = std::getenv("TESSOLAN_BENCH_COLLECTION");
    return env != nullptr ? std::filesystem::path(env) : std::filesystem::temp_directory_path() / "tessolan_ui_bench";
}

}  // namespace

// QtTest calls initTestCase once, then the benchmarks in the order they are declared, then
// cleanupTestCase. The window and its catalogue are shared by the benchmarks, so each one sets the
// node or filter it needs instead of relying on the one before.
class UiBench : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void fillTree();
    void selectRoot();
    void selectPatchWith1000Changes();
    void filterStep();
    void cleanupTestCase();

private:
    uitest::RecordingPrompts m_prompts;
    std::unique_ptr<TForm1> m_form;
    Catalogue m_copy;  // a second build, mirrored by fillTree
    // Owned by the window's tree and borrowed here, so it must not be used after m_form is reset.
    QTreeWidgetItem* m_bigPatchNode = nullptr;
};

void UiBench::initTestCase() {
    const std::filesystem::path dir = CollectionDir();
    // An existing collection.txt skips the generator, so a folder filled earlier is used as it is,
    // even if the generator has changed since.
    if (!std::filesystem::exists(dir / "collection.txt")) {
        // TESSOLAN_BENCH_GEN is joined to its neighbours at compile time and must be a string
        // literal; the quotes keep paths with spaces in one argument.
        const std::string command = "python3 \"" TESSOLAN_BENCH_GEN "\" \"" + dir.string() + "\"";
        QVERIFY2(std::system(command.c_str()) == 0, "generating the collection failed");
    }
    const std::filesystem::path firmware = dir / "firmware.cla";
    const std::string version = IdentifyFirmware(firmware, dir / "FW");
    QVERIFY(!version.empty());
    Catalogue catalogue;
    // Two builds from the same files: this one is moved into the window below, while m_copy stays
    // here for fillTree.
    VerBinChange(catalogue, firmware, version, dir / "Patches");
    VerBinChange(m_copy, firmware, version, dir / "Patches");
    qInfo("patches in the catalogue: %zu", catalogue.PatchRecs.size());

    // One more patch with 1,000 changes, hung under the root.
    TPatchRec big;
    big.Title = "Big patch";
    big.Version = "1.0";
    big.Data.emplace_back();
    for (int i = 0; i < 1000; ++i) {
        TChangeRec change;
        // Changes of 8 bytes placed 16 apart do not overlap; the last one starts at 0x100000 + 999
        // * 16 = 0x103E70.
        change.Offset = 0x100000 + i * 16;
        change.From = "0011223344556677";
        change.To = "8899AABBCCDDEEFF";
        change.Current = change.From;
        big.Data.front().Changes.push_back(change);
    }
    catalogue.PatchRecs.push_back(big);
    // The node refers to its patch by index, so the record has to be pushed first: size() - 1 is
    // then its position.
    catalogue.RootNode->AddChild("Big patch", static_cast<int32_t>(catalogue.PatchRecs.size() - 1));

    m_form = std::make_unique<TForm1>(dir, m_prompts);
    m_form->resize(900, 600);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    m_form->ShowCatalogue(std::move(catalogue), QString::fromStdString(firmware.string()), version);
    auto* tree = m_form->findChild<QTreeWidget*>(QStringLiteral("Tree"));
    QTreeWidgetItem* root = tree->topLevelItem(0);
    // AddChild came last, so the node is expected as the root's last child; the comparison below
    // confirms it before a benchmark uses it.
    m_bigPatchNode = root->child(root->childCount() - 1);
    QCOMPARE(m_bigPatchNode->text(0), QStringLiteral("Big patch"));
}

void UiBench::fillTree() {
    QTreeWidget tree;
    tree.resize(300, 500);
    tree.show();
    // Every pass mirrors into the same tree widget; processEvents puts the pending layout and
    // paint work inside the measured time.
    QBENCHMARK {
        TreeMirror mirror = MirrorTree(tree, m_copy);
        mirror.RootItem->setExpanded(true);
        QCoreApplication::processEvents();
    }
}

void UiBench::selectRoot() {
    auto* tree = m_form->findChild<QTreeWidget*>(QStringLiteral("Tree"));
    QBENCHMARK {
        m_form->TreeChange(tree->topLevelItem(0));
        QCoreApplication::processEvents();
    }
    const int rows = m_form->findChild<QTreeWidget*>(QStringLiteral("Patches"))->topLevelItemCount();
    qInfo("rows listed for the root: %d", rows);
    // Guards the figure: a nearly empty list would be fast and mean nothing.
    QVERIFY(rows > 1000);
}

void UiBench::selectPatchWith1000Changes() {
    QBENCHMARK {
        m_form->TreeChange(m_bigPatchNode);
        QCoreApplication::processEvents();
    }
    QCOMPARE(m_form->findChild<QTreeWidget*>(QStringLiteral("List"))->topLevelItemCount(), 1000);
}

void UiBench::filterStep() {
    auto* tree = m_form->findChild<QTreeWidget*>(QStringLiteral("Tree"));
    tree->setCurrentItem(tree->topLevelItem(0));
    QLineEdit* field = m_form->Filter()->Field();
    const QString texts[] = {QStringLiteral("auto"), QStringLiteral("dark")};
    int step = 0;
    // Starting from the second text makes the first measured step, which sets texts[0], a real
    // change; the steps then alternate.
    field->setText(texts[1]);
    m_form->FilterChange();  // the search texts are prepared once, by the first step
    QBENCHMARK {
        field->setText(texts[step++ % 2]);
        m_form->FilterChange();
        QCoreApplication::processEvents();
    }
    qInfo("root after the last step: %s, rows listed: %d", qPrintable(tree->topLevelItem(0)->text(0)),
          m_form->findChild<QTreeWidget*>(QStringLiteral("Patches"))->topLevelItemCount());
}

void UiBench::cleanupTestCase() {
    // The window goes while m_prompts, given to its constructor, still exists.
    m_form.reset();
}

QTEST_MAIN(UiBench)
#include "ui_bench.moc"
