// The window's file dialogs in Russian: sizes, kinds and dates of the detail list, and its columns
// wide enough for them.
#include <QAbstractProxyModel>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTest>
#include <QTreeView>

#include "ui/file_dialog.h"
#include "ui/qt_translation.h"
#include "ui_test_support.h"

using namespace tessolan;
using namespace tessolan::uitest;

// Builds Qt's own file dialog on a temporary folder and reads the texts its detail list would
// show.
class FileDialogTest : public QObject {
    Q_OBJECT
private slots:
    void detailsAreRussian();
};

void FileDialogTest::detailsAreRussian() {
    // Installed before the dialog is made, so that texts set during its construction are already
    // translated.
    InstallQtTranslation(*QCoreApplication::instance());
    AppFolder app;
    app.WriteBytes(QStringLiteral("phone.cla"), QByteArray(5000, 'x'));
    QFileDialog dialog(nullptr, QStringLiteral("Прошивка"), app.Path(QString()));
    // A native dialog has no Qt model or tree view inside, and the lookups below would find
    // nothing.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    MakeRussian(dialog);
    dialog.show();
    // What the list shows, through the dialog's proxy.
    auto* files = dialog.findChild<QFileSystemModel*>();
    QAbstractProxyModel* shown = dialog.proxyModel();
    QVERIFY(files != nullptr && shown != nullptr);
    const QString path = app.Path(QStringLiteral("phone.cla"));
    // The file system model reads folders in the background, so the size is polled until it
    // arrives.
    QTRY_VERIFY(files->fileInfo(files->index(path)).size() == 5000);
    const QModelIndex file = shown->mapFromSource(files->index(path));
    const QModelIndex folder = shown->mapFromSource(files->index(app.Path(QStringLiteral("FW"))));
    // 5000 / 1024 is 4.88, shown with one decimal and a Russian comma as 4,9.
    QCOMPARE(shown->data(file.siblingAtColumn(1)).toString(), QStringLiteral("4,9 кБ"));
    QCOMPARE(shown->data(file.siblingAtColumn(2)).toString(), QStringLiteral("Файл CLA"));
    QCOMPARE(shown->data(folder.siblingAtColumn(2)).toString(), QStringLiteral("Папка"));
    // The expected date is formatted with the Russian locale explicitly, so the machine's own
    // locale does not matter.
    QCOMPARE(shown->data(file.siblingAtColumn(3)).toString(),
             QLocale(QLocale::Russian).toString(QFileInfo(path).lastModified(), QLocale::ShortFormat));
    auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    QCOMPARE(details->header()->sectionResizeMode(1), QHeaderView::ResizeToContents);
}

QTEST_MAIN(FileDialogTest)
#include "file_dialog_test.moc"
