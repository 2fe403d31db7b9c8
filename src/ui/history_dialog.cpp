/*
 * Shows the history as rows and tells which state the user wants back, without writing anything
 * itself. Show rebuilds the status line and the rows from a view and can be called again while the
 * dialog is open. Each row carries its record number as item data; Chosen reads it back, and the
 * restore button passes it on through RestoreClicked. The number 0 means the state before the
 * first record throughout.
 */
#include "history_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "session/views.h"
#include "ui_text.h"

namespace tessolan {

namespace {

// A restore also names its target: one that went back to record 5 reads "Возврат к 5", and a
// target of 0 gets a word in place of the number.
QString ActionText(const HistoryRecord& record) {
    switch (record.Action) {
    case HistoryAction::Install: return QStringLiteral("Установка");
    case HistoryAction::Remove: return QStringLiteral("Удаление");
    case HistoryAction::Options: return QStringLiteral("Опции");
    case HistoryAction::SetApply: return QStringLiteral("Набор");
    case HistoryAction::Apply: return QStringLiteral("Установка и удаление");
    case HistoryAction::Restore:
        return QStringLiteral("Возврат к %1")
            .arg(record.RestoredTo == 0 ? QStringLiteral("исходному") : QString::number(record.RestoredTo));
    }
    // Reached only by a value that is none of the listed actions; the column then stays empty.
    return {};
}

// Patches are joined by commas, each with its change in brackets: title A, version 1.2, removed,
// gives "A 1.2 (удалён)". A change that is neither removal nor options reads as an installation.
QString PatchesText(const HistoryRecord& record) {
    QStringList titles;
    for (const HistoryPatch& patch : record.Patches) {
        const QString change = patch.Change == HistoryChange::Remove    ? QStringLiteral("удалён")
                               : patch.Change == HistoryChange::Options ? QStringLiteral("опции")
                                                                        : QStringLiteral("установлен");
        titles << Ui(patch.Title) + QLatin1Char(' ') + Ui(patch.Version) + QStringLiteral(" (") + change +
                      QLatin1Char(')');
    }
    return titles.join(QStringLiteral(", "));
}

}  // namespace

HistoryDialog::HistoryDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("HistoryDialog"));
    setWindowTitle(QStringLiteral("История"));
    auto* layout = new QVBoxLayout(this);
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("HistoryState"));
    m_state->setWordWrap(true);
    layout->addWidget(m_state);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("HistoryList"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("№"), QStringLiteral("Время (UTC)"), QStringLiteral("Действие"),
                             QStringLiteral("Патчи"), QStringLiteral("Байт")});
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(m_list, 1);
    auto* buttons = new QDialogButtonBox(this);
    // The action role gives the button no accepting or rejecting effect, so a click leaves the
    // dialog open for the result to be shown in it.
    m_restore = buttons->addButton(QStringLiteral("Вернуть это состояние"), QDialogButtonBox::ActionRole);
    m_restore->setObjectName(QStringLiteral("RestoreButton"));
    m_restore->setEnabled(false);
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setText(QStringLiteral("Закрыть"));
    layout->addWidget(buttons);
    resize(640, 360);

    connect(m_list, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { m_restore->setEnabled(current != nullptr); });
    connect(m_restore, &QPushButton::clicked, this, [this] {
        // Tested as an optional and not as a number, since 0 is a valid choice.
        if (const std::optional<uint64_t> to = Chosen()) emit RestoreClicked(*to);
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void HistoryDialog::Show(const HistoryView& view) {
    // Read before clear(), which deletes the rows that hold the number.
    const std::optional<uint64_t> chosen = Chosen();
    m_list->clear();
    QString state;
    // A switched-off history is only a prefix: one of the three sentences below follows it, hence
    // the space at its end. A disagreement is tested first and so takes precedence over an empty
    // record list.
    if (!view.On) state = QStringLiteral("История выключена (History=0 в Tessolan.ini): новые записи не добавляются. ");
    if (view.Disagreement)
        state += QStringLiteral("Прошивка изменена другой программой: по смещению 0x%1 в ней уже не то, что записано "
                                "в истории.")
                     .arg(QString::number(*view.Disagreement, 16).toUpper());
    else if (view.Records.empty())
        state += QStringLiteral("В истории этой прошивки нет записей.");
    else
        state += QStringLiteral("Прошивка совпадает со своей историей.");
    m_state->setText(state);
    const auto add = [&](uint64_t number, const QStringList& columns) {
        auto* row = new QTreeWidgetItem(m_list, columns);
        // Stored as an unsigned 64-bit value, matching toULongLong in Chosen, so large record
        // numbers survive the round trip.
        row->setData(0, Qt::UserRole, QVariant::fromValue<qulonglong>(number));
        if (chosen && *chosen == number) m_list->setCurrentItem(row);
    };
    const std::vector<HistoryRecord>& records = view.Records;
    // The records are walked backwards, which puts the last one in the view at the top.
    for (auto it = records.rbegin(); it != records.rend(); ++it)
        add(it->Number, {QString::number(it->Number), QString::fromStdString(UtcTimeText(it->Time)), ActionText(*it),
                         PatchesText(*it), QString::number(it->BytesChanged())});
    // The row for the original state appears only under at least one record; with an empty history
    // there is nothing to go back from.
    if (!records.empty()) add(0, {QStringLiteral("0"), {}, QStringLiteral("Исходное состояние"), {}, {}});
    // Set once more from the final list, because the row chosen before may not have come back.
    m_restore->setEnabled(m_list->currentItem() != nullptr);
}

// An empty result means that no row is current, which callers must keep apart from 0.
std::optional<uint64_t> HistoryDialog::Chosen() const {
    const QTreeWidgetItem* row = m_list->currentItem();
    if (!row) return std::nullopt;
    return row->data(0, Qt::UserRole).toULongLong();
}

}  // namespace tessolan
