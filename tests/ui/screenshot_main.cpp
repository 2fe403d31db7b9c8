// Renders the main window on a program folder (the demo data) into a PNG picture, offscreen.
// Usage: tessolan_screenshot APP_DIR OUTPUT.png
// APP_DIR holds FW/, Patches/ and a Tessolan.ini whose LastBin names the firmware to show.
#include <QApplication>
#include <QTest>
#include <QTreeWidget>
#include <cstdio>

#include "ui/main_window.h"
#include "ui_test_support.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: tessolan_screenshot APP_DIR OUTPUT.png\n");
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
    // Open the groups so the picture shows the catalogue's patches in the tree too.
    if (auto* tree = form.findChild<QTreeWidget*>(QStringLiteral("Tree"))) {
        if (QTreeWidgetItem* root = tree->topLevelItemCount() > 0 ? tree->topLevelItem(0) : nullptr) {
            for (int i = 0; i < root->childCount(); ++i) {
                root->child(i)->setExpanded(true);
            }
        }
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
