#include "file_dialog.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>

namespace tessolan {

namespace {

// The dialog's file list writes sizes, kinds and dates by the system's locale, and its kinds are
// not translated: they are written here the Russian way instead.
class RussianDetails : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || files == nullptr || index.column() == 0) {
            return QIdentityProxyModel::data(index, role);
        }
        const QModelIndex source = mapToSource(index);
        const QFileInfo info = files->fileInfo(source);
        const QLocale russian(QLocale::Russian, QLocale::Russia);
        switch (index.column()) {
        case 1:
            return info.isDir() ? QString()
                                : russian.formattedDataSize(info.size(), 1, QLocale::DataSizeTraditionalFormat);
        case 2:
            if (info.isDir()) return QStringLiteral("Папка");
            return info.suffix().isEmpty() ? QStringLiteral("Файл") : QStringLiteral("Файл ") + info.suffix().toUpper();
        case 3: return russian.toString(info.lastModified(), QLocale::ShortFormat);
        default: return QIdentityProxyModel::data(index, role);
        }
    }
};

}  // namespace

void MakeRussian(QFileDialog& dialog) {
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    dialog.setLocale(russian);
    // Only the dialog drawn by Qt (where the desktop offers none) has a list to set.
    if (dialog.testOption(QFileDialog::DontUseNativeDialog) ||
        dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        dialog.setProxyModel(new RussianDetails(&dialog));
    }
    // Sizes, kinds and dates shown whole; the name takes the rest.
    if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = details->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column) {
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        }
    }
}

}  // namespace tessolan
