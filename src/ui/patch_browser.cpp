#include "patch_browser.h"

#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTreeWidget>

#include "catalogue/catalogue.h"
#include "mouse_label.h"
#include "operations/marking.h"
#include "report_list.h"
#include "tree_mirror.h"
#include "ui_pictures.h"
#include "ui_text.h"

namespace tessolan {

namespace {

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (true) {
        const std::size_t hit = text.find(from, pos);
        if (hit == std::string::npos) {
            break;
        }
        out.append(text, pos, hit - pos);
        out.append(to);
        pos = hit + from.size();
    }
    out.append(text, pos, std::string::npos);
    text = std::move(out);
}

}  // namespace

std::string DecodeDescription(std::string_view description) {
    std::string text(description);
    ReplaceAll(text, "\\n", "\r\n");
    ReplaceAll(text, "&gt;", ">");
    ReplaceAll(text, "&apos;", "'");
    ReplaceAll(text, "&quot;", "\"");
    return text;
}

QString OffsetText(int32_t offset) {
    return QStringLiteral("0x") + QString::number(static_cast<uint32_t>(offset), 16).toUpper();
}

PatchBrowser::PatchBrowser(const Widgets& widgets, const Catalogue& catalogue)
    : m_w(widgets), m_catalogue(catalogue), m_packIcon(ResourcePackPicture()) {}

const TPatchRec& PatchBrowser::Patch(int32_t p) const {
    return m_catalogue.PatchRecs.at(static_cast<std::size_t>(p));
}

int32_t PatchBrowser::RowPatchIndex(const QTreeWidgetItem* row) {
    return row->data(0, kRowPatchIndexRole).toInt();
}

void PatchBrowser::ClearPatchesList() {
    const QSignalBlocker blocker(m_w.Patches);
    const QSignalBlocker selection(m_w.Patches->selectionModel());
    m_w.Patches->clear();
}

QTreeWidgetItem* PatchBrowser::MakePatchRow(const QTreeWidgetItem* node) const {
    const int32_t p = PatchIndexOf(node);
    const TPatchRec& patch = Patch(p);
    auto* row = new QTreeWidgetItem;
    row->setData(0, kRowPatchIndexRole, p);
    row->setText(0, Ui(patch.Title));
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    row->setCheckState(0, WantedState(patch) ? Qt::Checked : Qt::Unchecked);
    row->setText(1, Ui(patch.Version));
    row->setText(2, patch.Installed ? QStringLiteral("Да") : QStringLiteral("Нет"));
    row->setTextAlignment(1, Qt::AlignCenter);
    row->setTextAlignment(2, Qt::AlignCenter);
    return row;
}

void PatchBrowser::AddPatchItem(const QTreeWidgetItem* node) {
    m_w.Patches->setVisible(true);
    m_w.Patches->addTopLevelItem(MakePatchRow(node));
    ApplyColumnRule();
}

void PatchBrowser::CollectGroupRows(const QTreeWidgetItem* node, const QTreeWidgetItem* obsoleteNode,
                                    QList<QTreeWidgetItem*>& rows) const {
    // Siblings in a loop, children by recursion: the same order as walking first child and next
    // sibling, without a call per sibling.
    const QTreeWidgetItem* parent = node->parent();
    const int count = parent != nullptr ? parent->childCount() : node->treeWidget()->topLevelItemCount();
    int index = parent != nullptr ? parent->indexOfChild(const_cast<QTreeWidgetItem*>(node))
                                  : node->treeWidget()->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(node));
    for (; index < count; ++index) {
        const QTreeWidgetItem* n = parent != nullptr ? parent->child(index) : node->treeWidget()->topLevelItem(index);
        const int32_t kind = PatchIndexOf(n);
        if (kind == kGroupNode && n != obsoleteNode) {
            if (n->childCount() > 0) {
                CollectGroupRows(n->child(0), obsoleteNode, rows);
            }
        } else if (kind >= 0) {
            rows.push_back(MakePatchRow(n));
        }
    }
}

void PatchBrowser::ListGroupPatches(const QTreeWidgetItem* node, const QTreeWidgetItem* obsoleteNode) {
    if (node == nullptr) {
        return;
    }
    QList<QTreeWidgetItem*> rows;
    CollectGroupRows(node, obsoleteNode, rows);
    if (!rows.isEmpty()) {
        m_w.Patches->setVisible(true);
        m_w.Patches->addTopLevelItems(rows);
        ApplyColumnRule();
    }
}

void PatchBrowser::ApplyColumnRule() {
    ReportList* list = m_w.Patches;
    list->setColumnWidth(0, list->viewport()->width() - list->columnWidth(1) - list->columnWidth(2));
}

void PatchBrowser::ShowStateLabel(int32_t p) {
    const StateLabel state = PatchStateLabel(Patch(p));
    m_w.label11->setText(Ui(state.Text));
    m_w.label11->SetRestColor(ToQColor(state.Color));
}

void PatchBrowser::FillChangesList(int32_t p) {
    m_w.List->clear();
    const TPatchRec& patch = Patch(p);
    if (patch.Data.empty()) {
        return;
    }
    const TDataRec& data = patch.Data.front();
    QList<QTreeWidgetItem*> rows;
    auto add = [&rows](const TChangeRec& change, const QIcon* icon) {
        auto* row = new QTreeWidgetItem(QStringList{OffsetText(change.Offset), Ui(change.From.Text()), Ui(change.To.Text())});
        if (icon != nullptr) {
            row->setIcon(0, *icon);
        }
        rows.push_back(row);
    };
    for (const TChangeRec& change : data.Changes) {
        add(change, nullptr);
    }
    for (const TRespackRec& pack : data.Respacks) {
        for (const TChangeRec& change : pack.Changes) {
            add(change, &m_packIcon);
        }
    }
    m_w.List->addTopLevelItems(rows);
}

void PatchBrowser::ShowPatch(int32_t p, const QString& title, const QString& version) {
    const TPatchRec& patch = Patch(p);
    // The box takes a bare line feed as its line break.
    m_w.Memo1->setPlainText(Ui(DecodeDescription(patch.Description)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    m_w.Label4->setText(title);
    m_w.Label6->setText(version);
    ShowStateLabel(p);
    m_w.Label7->setText(patch.Authors.empty() ? QString() : Ui(patch.Authors.front().Nickname));
    FillChangesList(p);
}

void PatchBrowser::EmptyValueLabels() {
    m_w.Label4->clear();
    m_w.Label6->clear();
    m_w.label11->clear();
    m_w.Label7->clear();
}

QColor PatchBrowser::RowColor(const QTreeWidgetItem* row) const {
    const TPatchRec& patch = Patch(RowPatchIndex(row));
    if (patch.Installed && !patch.Pending) {
        return InstalledColor;
    }
    if (patch.Pending) {
        return PendingColor;
    }
    return NormalColor;
}

}  // namespace tessolan
