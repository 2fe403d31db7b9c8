// Renders the main window on a program folder (the demo data) into a PNG picture.
// Usage: tessolan_screenshot APP_DIR OUTPUT.png [PATCH_TITLE | --filter TEXT]
// APP_DIR holds FW/, Patches/ and a Tessolan.ini whose LastBin names the firmware to show. With a
// patch title, the picture shows that patch's page; with --filter, the tree filtered by the text;
// without either, the group page of the whole catalogue.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <cstdio>
#include <cstring>

#include "ui/main_window.h"
#include "ui/tree_filter.h"
#include "ui_test_support.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool filter = argc == 5 && std::strcmp(argv[3], "--filter") == 0;
    if (argc != 3 && argc != 4 && !filter) {
        std::fprintf(stderr, "usage: tessolan_screenshot APP_DIR OUTPUT.png [PATCH_TITLE | --filter TEXT]\n");
        return 2;
    }
    tessolan::uitest::RecordingPrompts prompts;
    tessolan::TForm1 form(std::filesystem::path(argv[1]), prompts);
    form.resize(860, 560);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        std::fprintf(stderr, "the window was not shown\n");
        return 1;
    }
    if (!tessolan::uitest::WaitForCatalogue(form)) {
        std::fprintf(stderr, "the catalogue was not built\n");
        return 1;
    }
    // Open the groups so the picture shows the catalogue's patches in the tree too.
    if (auto* tree = form.findChild<QTreeWidget*>(QStringLiteral("Tree"))) {
        if (QTreeWidgetItem* root = tree->topLevelItemCount() > 0 ? tree->topLevelItem(0) : nullptr) {
            for (int i = 0; i < root->childCount(); ++i) {
                root->child(i)->setExpanded(true);
            }
        }
    }
    if (filter) {
        form.Filter()->Field()->setText(QString::fromUtf8(argv[4]));
        QTest::qWait(tessolan::FilterBar::kPauseMs * 2);
    } else if (argc == 4) {
        auto* tree = form.findChild<QTreeWidget*>(QStringLiteral("Tree"));
        const QList<QTreeWidgetItem*> found = tree->findItems(QString::fromUtf8(argv[3]),
                                                              Qt::MatchExactly | Qt::MatchRecursive);
        if (found.isEmpty()) {
            std::fprintf(stderr, "no patch titled %s\n", argv[3]);
            return 1;
        }
        tree->setCurrentItem(found.front());
        tree->scrollToItem(found.front());
    }
    QTest::qWait(100);
    for (const QString& text : prompts.Warnings + prompts.Errors) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    if (!form.grab().save(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    form.close();
    return 0;
}
