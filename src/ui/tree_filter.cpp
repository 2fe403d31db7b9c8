/*
 * Provides the search bar over the patch tree and the functions that hide, count and reopen tree
 * nodes. The bar only announces a change through Changed; the receiver works out which patches
 * match and passes them to FilterTree. Filtering opens groups and does not close them again, so
 * the view is saved before a search and restored after it. The saved view holds plain item
 * pointers, which are valid only while the tree keeps those items.
 */
#include "tree_filter.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSet>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "session/views.h"
#include "tree_mirror.h"

namespace tessolan {

namespace {

// The order here is the order in the list. Qt selects the first item added to an empty box, so the
// bar starts with All and is inactive.
const std::pair<StateFilter, const char*> kStates[] = {
    {StateFilter::All, "Все"},
    {StateFilter::Installed, "Установленные"},
    {StateFilter::NotInstalled, "Не установленные"},
    {StateFilter::Marked, "Отмеченные"},
    {StateFilter::Partial, "Установленные частично"},
    {StateFilter::WithConflicts, "С конфликтами"},
};

}  // namespace

FilterBar::FilterBar(QWidget* parent) : QWidget(parent), m_field(new QLineEdit(this)), m_state(new QComboBox(this)) {
    setObjectName(QStringLiteral("FilterBar"));
    m_field->setObjectName(QStringLiteral("FilterText"));
    m_field->setPlaceholderText(QStringLiteral("Поиск патча"));
    m_field->installEventFilter(this);
    m_state->setObjectName(QStringLiteral("FilterState"));
    for (const auto& [state, caption] : kStates) {
        // The state travels as item data, so State does not depend on the row number.
        m_state->addItem(QString::fromUtf8(caption), static_cast<int>(state));
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(m_field);
    layout->addWidget(m_state);

    // Each start of a running timer begins the interval again: letters typed at 0 and 100 ms give
    // one Changed, at about 250 ms.
    m_pause.setSingleShot(true);
    m_pause.setInterval(kPauseMs);
    connect(&m_pause, &QTimer::timeout, this, &FilterBar::Changed);
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The clear button shows only over a text, and setting it up looks the icon theme up,
        // which costs the window's start a good many milliseconds: so it comes with the first text.
        if (!text.isEmpty() && !m_field->isClearButtonEnabled()) {
            m_field->setClearButtonEnabled(true);
        }
        if (text.isEmpty()) {
            // Stops a pause left from earlier typing, which would otherwise send a second Changed
            // after this one.
            m_pause.stop();
            emit Changed();
        } else {
            m_pause.start();
        }
    });
    // Connected after the items are added, so filling the box sends no Changed.
    connect(m_state, &QComboBox::currentIndexChanged, this, &FilterBar::Changed);
}

QString FilterBar::Text() const {
    return m_field->text();
}

StateFilter FilterBar::State() const {
    return static_cast<StateFilter>(m_state->currentData().toInt());
}

bool FilterBar::Active() const {
    return !Text().isEmpty() || State() != StateFilter::All;
}

void FilterBar::FocusField() {
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
}

bool FilterBar::eventFilter(QObject* watched, QEvent* event) {
    // Escape is consumed only while there is text to clear; in an empty field it goes on to its
    // usual handling. Clearing sends Changed at once through textChanged.
    if (watched == m_field && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !m_field->text().isEmpty()) {
        m_field->clear();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

namespace {

// Whether a shown patch remains below item.
bool FilterNode(QTreeWidgetItem* item, const std::vector<bool>& matches, bool active, FilterCount& count) {
    const int32_t kind = PatchIndexOf(item);
    if (kind >= 0) {
        const auto p = static_cast<std::size_t>(kind);
        // While the filter is active, a patch index beyond the end of matches counts as no match,
        // so a short or empty vector hides patches instead of being read past its end.
        const bool shown = !active || (p < matches.size() && matches[p]);
        item->setHidden(!shown);
        ++count.Total;
        count.Shown += shown ? 1 : 0;
        return shown;
    }
    if (kind != kGroupNode) {
        return false;  // icon-set and options nodes follow their patch
    }
    bool any = false;
    for (int i = 0; i < item->childCount(); ++i) {
        // The recursive call stands first because || would skip it once any is true, leaving later
        // children unfiltered and uncounted.
        any = FilterNode(item->child(i), matches, active, count) || any;
    }
    // A group without patches below it is hidden too while the filter is active, and shown again
    // when it is not.
    item->setHidden(active && !any);
    if (active && any) {
        item->setExpanded(true);
    }
    return any;
}

}  // namespace

FilterCount FilterTree(QTreeWidgetItem* root, const std::vector<bool>& matches, bool active) {
    FilterCount count;
    if (root == nullptr) {
        return count;
    }
    // Starts with the children, so the root's own visibility is left alone. With three patches and
    // one match the result is Shown 1, Total 3.
    for (int i = 0; i < root->childCount(); ++i) {
        FilterNode(root->child(i), matches, active, count);
    }
    return count;
}

TreeView SaveTreeView(QTreeWidget& tree) {
    TreeView view;
    view.Current = tree.currentItem();
    // The iterator is given no flags, so it visits hidden and collapsed items too, and the view is
    // complete even if a filter is in force.
    for (QTreeWidgetItemIterator it(&tree); *it != nullptr; ++it) {
        if ((*it)->isExpanded()) view.Expanded.push_back(*it);
    }
    return view;
}

void RestoreExpansion(QTreeWidget& tree, const TreeView& view) {
    // A set makes each lookup below quick, where searching the vector for every node would slow
    // down with the number of open nodes.
    const QSet<QTreeWidgetItem*> expanded(view.Expanded.begin(), view.Expanded.end());
    for (QTreeWidgetItemIterator it(&tree); *it != nullptr; ++it) {
        // Nodes with children that are missing from the view are closed, which undoes the groups
        // FilterTree opened. Leaves have nothing to open and are skipped.
        if ((*it)->childCount() > 0) (*it)->setExpanded(expanded.contains(*it));
    }
}

}  // namespace tessolan
