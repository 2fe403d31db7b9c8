// Renders the main window on a program folder (the demo data) into a PNG picture.
// Usage: tessolan_screenshot APP_DIR OUTPUT.png [--size WxH]
//            [PATCH_TITLE | --filter TEXT | --loading | --history]
// APP_DIR holds FW/, Patches/ and a Tessolan.ini whose LastBin names the firmware to show (none: the
// first start's empty window). With a patch title, the picture shows that patch's page; with
// --filter, the tree filtered by the text; with --loading, the window while its catalogue loads;
// with --history, the history dialog over the window;
// without any, the group page of the whole catalogue. --size gives the window's size (860x560).
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <cstdio>
#include <cstring>

#include "ui/main_window.h"
#include "ui/tree_filter.h"
#include "ui_test_support.h"

namespace {

int Fail(const char* text) {
    std::fprintf(stderr, "%s\n", text);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList args = QApplication::arguments().mid(1);
    QSize size(860, 560);
    const qsizetype sizeAt = args.indexOf(QStringLiteral("--size"));
    if (sizeAt >= 0 && sizeAt + 1 < args.size()) {
        const QStringList wh = args[sizeAt + 1].split(QLatin1Char('x'));
        size = QSize(wh.value(0).toInt(), wh.value(1).toInt());
        args.remove(sizeAt, 2);
    }
    const bool filter = args.size() == 4 && args[2] == QStringLiteral("--filter");
    const bool loading = args.size() == 3 && args[2] == QStringLiteral("--loading");
    const bool history = args.size() == 3 && args[2] == QStringLiteral("--history");
    if ((args.size() != 2 && args.size() != 3 && !filter) || size.isEmpty()) {
        std::fprintf(stderr, "usage: tessolan_screenshot APP_DIR OUTPUT.png [--size WxH] "
                             "[PATCH_TITLE | --filter TEXT | --loading]\n");
        return 2;
    }
    tessolan::uitest::RecordingPrompts prompts;
    tessolan::TForm1 form(std::filesystem::path(args[0].toStdString()), prompts);
    form.resize(size);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        return Fail("the window was not shown");
    }
    if (loading) {
        QTest::qWait(30);
    } else if (!tessolan::uitest::WaitForCatalogue(form)) {
        return Fail("the catalogue was not built");
    }
    // Open the groups so the picture shows the catalogue's patches in the tree too.
    auto* tree = form.findChild<QTreeWidget*>(QStringLiteral("Tree"));
    if (QTreeWidgetItem* root = tree->topLevelItemCount() > 0 ? tree->topLevelItem(0) : nullptr; !loading && root) {
        for (int i = 0; i < root->childCount(); ++i) {
            root->child(i)->setExpanded(true);
        }
    }
    if (filter) {
        form.Filter()->Field()->setText(args[3]);
        QTest::qWait(tessolan::FilterBar::kPauseMs * 2);
    } else if (history) {
        // The history dialog over the window, drawn with it.
        bool saved = false;
        prompts.OnDialog = [&](QDialog& dialog) {
            dialog.show();
            QTest::qWait(100);
            QPixmap picture = form.grab();
            QPainter painter(&picture);
            painter.drawPixmap((picture.width() - dialog.width()) / 2, (picture.height() - dialog.height()) / 2,
                               dialog.grab());
            saved = picture.save(args[1]);
        };
        if (auto* button = form.findChild<QPushButton*>(QStringLiteral("HistoryButton"))) button->click();
        return saved ? 0 : Fail("no history dialog was shown");
    } else if (args.size() == 3 && !loading) {
        const QList<QTreeWidgetItem*> found = tree->findItems(args[2], Qt::MatchExactly | Qt::MatchRecursive);
        if (found.isEmpty()) {
            return Fail("no patch of that title");
        }
        tree->setCurrentItem(found.front());
        tree->scrollToItem(found.front());
    }
    if (!loading) {
        QTest::qWait(100);
    }
    for (const QString& text : prompts.Warnings + prompts.Errors) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    if (!form.grab().save(args[1])) {
        return Fail("cannot write the picture");
    }
    form.close();
    return 0;
}
