// The main window's frame: the splitter, its panes and the strips around the pages, created once
// and named as the handlers address them. Each page builds its own controls.
#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "elided_label.h"
#include "filename_edit.h"
#include "group_page.h"
#include "icon_preview.h"
#include "main_window.h"
#include "options_page.h"
#include "patch_browser.h"
#include "tree_filter.h"
#include "ui_layout.h"
#include "ui_text.h"

namespace tessolan {

using layout::Label;
using layout::Named;
using layout::Panel;
using layout::ValueLabel;

namespace {

void RetainPlaceWhenHidden(QWidget* widget) {
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

}  // namespace

void TForm1::BuildLayout() {
    setWindowTitle(DesignedTitle());
    setFont(layout::WindowFont(QApplication::font()));
    resize(714, 462);
    setAcceptDrops(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The window's minimum width follows the splitter alone, not the controls' own minimums.
    outer->setSizeConstraint(QLayout::SetNoConstraint);
    m_abcBiSplit1 = Named(new QSplitter(Qt::Horizontal, this), "abcBiSplit1");
    m_abcBiSplit1->setChildrenCollapsible(false);
    outer->addWidget(m_abcBiSplit1);
    m_abcBiSplit1->addWidget(BuildLeftPane());
    m_abcBiSplit1->addWidget(BuildRightPane());
    // The left pane may grow as far as the window allows: the right one gives way below its
    // controls' own sizes, which then clip.
    m_abcSplitPane2->setMinimumWidth(1);
    m_abcBiSplit1->setStretchFactor(0, 0);
    m_abcBiSplit1->setStretchFactor(1, 1);
    m_abcBiSplit1->setSizes({m_splitPos, 714 - m_splitPos - m_abcBiSplit1->handleWidth()});
    FitMinimumHeight();
}

void TForm1::FitMinimumHeight() {
    constexpr int kDesignedLeast = 460;
    setMinimumHeight(std::max(kDesignedLeast, m_abcBiSplit1->minimumSizeHint().height()));
}

QWidget* TForm1::BuildLeftPane() {
    m_abcSplitPane1 = Named(new QWidget, "abcSplitPane1");
    m_abcSplitPane1->setMinimumWidth(110);
    auto* layout = new QVBoxLayout(m_abcSplitPane1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_Panel3 = Panel(m_abcSplitPane1, "Panel3");
    m_Panel3->setMinimumHeight(25);
    m_Panel3->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout::CaptionRows rows(m_Panel3, 8, 6, 120, 16);
    rows.Add(Label(m_Panel3, "Label15", QStringLiteral("Версия прошивки:"), 8, 6, true),
             m_Label8 = ValueLabel(m_Panel3, "Label8", 120, 6, 400, true));
    layout->addWidget(m_Panel3);

    m_filterBar = new FilterBar(m_abcSplitPane1);
    layout->addWidget(m_filterBar);

    m_Tree = Named(new QTreeWidget(m_abcSplitPane1), "Tree");
    m_Tree->setHeaderHidden(true);
    m_Tree->setColumnCount(1);
    m_Tree->setIndentation(19);
    m_Tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_Tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_Tree->setUniformRowHeights(true);
    // Hidden while a firmware loads, the tree still holds its place, so the strips stay put.
    RetainPlaceWhenHidden(m_Tree);
    layout->addWidget(m_Tree, 1);
    return m_abcSplitPane1;
}

QWidget* TForm1::BuildRightPane() {
    m_abcSplitPane2 = Named(new QWidget, "abcSplitPane2");
    auto* layout = new QVBoxLayout(m_abcSplitPane2);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_Panel1 = Panel(m_abcSplitPane2, "Panel1");
    m_Panel1->setMinimumHeight(57);
    m_Panel1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* panel1Layout = new QVBoxLayout(m_Panel1);
    panel1Layout->setContentsMargins(8, 5, 8, 0);
    panel1Layout->setSpacing(0);
    QLabel* label1 = Label(m_Panel1, "Label1", QStringLiteral("Прошивка:"), 8, 5);
    label1->setMinimumHeight(16);  // the field at y 21, lower when the caption's font is taller
    label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    panel1Layout->addWidget(label1);
    m_Edit1 = Named(new TFilenameEdit(m_Panel1), "Edit1");
    m_Edit1->setGeometry(8, 21, 473, 21);
    m_Edit1->setMinimumHeight(21);
    m_Edit1->LineEdit()->setPlaceholderText(QStringLiteral("Выберите файл прошивки…"));
    m_Edit1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    panel1Layout->addWidget(m_Edit1);
    panel1Layout->addStretch(1);
    m_Edit1->setText(QStringLiteral("Edit1"));
    m_Edit1->SetFilter(QStringLiteral("Файл прошивки (*.cla)"));
    m_Edit1->SetDefaultExt(QStringLiteral("cla"));
    m_Panel1->installEventFilter(this);
    m_Edit1->LineEdit()->installEventFilter(this);
    layout->addWidget(m_Panel1);

    m_PageControl1 = Named(new QTabWidget(m_abcSplitPane2), "PageControl1");
    m_PageControl1->addTab(m_groups = new GroupPage(m_catalogue), QStringLiteral("Патчи группы"));
    m_PageControl1->addTab(m_browser = new PatchBrowser(m_session), QStringLiteral("Патч"));
    m_PageControl1->addTab(m_preview = new IconPreview, QStringLiteral("Иконки патча"));
    m_PageControl1->addTab(m_options = new OptionsPage(m_catalogue), QStringLiteral("Опции патча"));
    m_PageControl1->setCurrentIndex(kGroupPage);
    RetainPlaceWhenHidden(m_PageControl1);
    layout->addWidget(m_PageControl1, 1);

    QFrame* panel6 = Panel(m_abcSplitPane2, "Panel6", QFrame::Panel, QFrame::Raised);
    panel6->setFixedHeight(114);
    auto* panel6Layout = new QVBoxLayout(panel6);
    panel6Layout->setContentsMargins(1, 1, 1, 1);
    auto* groupBox = Named(new QGroupBox(QStringLiteral(" Описание "), panel6), "GroupBox1");
    panel6Layout->addWidget(groupBox);
    auto* groupLayout = new QVBoxLayout(groupBox);
    groupLayout->setContentsMargins(2, 2, 2, 2);
    m_Memo1 = Named(new QPlainTextEdit(groupBox), "Memo1");
    m_Memo1->setReadOnly(true);
    m_Memo1->setFrameShape(QFrame::NoFrame);
    m_Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette memoPalette = m_Memo1->palette();
    memoPalette.setColor(QPalette::Base, memoPalette.color(QPalette::Window));
    m_Memo1->setPalette(memoPalette);
    groupLayout->addWidget(m_Memo1);
    m_browser->SetDescriptionBox(m_Memo1);
    layout->addWidget(panel6);

    // As high as its two rows of buttons need, never less.
    QFrame* panel5 = Panel(m_abcSplitPane2, "Panel5");
    panel5->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* panel5Rows = new QVBoxLayout(panel5);
    panel5Rows->setContentsMargins(0, 0, 0, 0);
    panel5Rows->setSpacing(0);
    auto* panel5Layout = new QHBoxLayout;
    panel5Rows->addLayout(panel5Layout);
    panel5Layout->setContentsMargins(8, 8, 0, 8);
    panel5Layout->setSpacing(0);
    m_Button2 = layout::LaidButton(panel5, "Button2", QStringLiteral("Применить"), 129, 25);
    m_Button2->setEnabled(false);
    panel5Layout->addWidget(m_Button2);
    // The set buttons sit in a row of their own under Apply: beside it they would not fit at large fonts.
    auto* setRow = new QHBoxLayout;
    setRow->setContentsMargins(8, 0, 0, 6);
    setRow->setSpacing(4);
    m_saveSet = layout::LaidButton(panel5, "SaveSetButton", QStringLiteral("Сохранить набор…"), 0, 25);
    m_applySet = layout::LaidButton(panel5, "ApplySetButton", QStringLiteral("Применить набор…"), 0, 25);
    m_history = layout::LaidButton(panel5, "HistoryButton", QStringLiteral("История…"), 0, 25);
    // Never narrower than their captions, whatever the font.
    for (QPushButton* button : {m_saveSet, m_applySet, m_history}) {
        button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        button->setEnabled(false);
        setRow->addWidget(button);
    }
    setRow->addStretch(1);
    // What the last Apply did, beside it; the patches it did not write, and why, in its tooltip.
    m_status = Named(new ElidedLabel(panel5), "ApplyStatus");
    m_status->setContentsMargins(8, 0, 7, 0);
    panel5Layout->addWidget(m_status, 1);
    QFrame* panel2 = Panel(panel5, "Panel2");
    panel2->setMinimumWidth(166);
    auto* panel2Layout = new QHBoxLayout(panel2);
    panel2Layout->setContentsMargins(1, 0, 7, 0);
    panel2Layout->setSpacing(8);
    m_Button3 = layout::LaidButton(panel2, "Button3", QStringLiteral("Об авторе"), 75, 25);
    m_Button1 = layout::LaidButton(panel2, "Button1", QStringLiteral("Закрыть"), 75, 25);
    panel2Layout->addWidget(m_Button3);
    panel2Layout->addWidget(m_Button1);
    panel5Layout->addWidget(panel2);
    panel5Rows->addLayout(setRow);
    layout->addWidget(panel5);
    return m_abcSplitPane2;
}

}  // namespace tessolan
