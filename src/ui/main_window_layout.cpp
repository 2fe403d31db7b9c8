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

// By default a layout gives a hidden widget's space to its neighbours. sizePolicy returns a copy,
// so the changed policy has to be set back to take effect.
void RetainPlaceWhenHidden(QWidget* widget) {
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

}  // namespace

// Builds the tree of widgets from the outside in. The order matters: each pane is stored in m_ui
// by its own builder, so the width and stretch settings that follow can only come after both
// calls, and the minimum height is taken last, when the splitter can measure its contents.
void TForm1::BuildLayout() {
    setWindowTitle(DesignedTitle());
    setFont(layout::WindowFont(QApplication::font()));
    resize(714, 462);
    // Without this the window would receive neither dragEnterEvent nor dropEvent.
    setAcceptDrops(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The window's minimum width follows the splitter alone, not the controls' own minimums.
    outer->setSizeConstraint(QLayout::SetNoConstraint);
    m_ui.abcBiSplit1 = Named(new QSplitter(Qt::Horizontal, this), "abcBiSplit1");
    m_ui.abcBiSplit1->setChildrenCollapsible(false);
    outer->addWidget(m_ui.abcBiSplit1);
    m_ui.abcBiSplit1->addWidget(BuildLeftPane());
    m_ui.abcBiSplit1->addWidget(BuildRightPane());
    // The left pane may grow as far as the window allows: the right one gives way below its
    // controls' own sizes, which then clip.
    m_ui.abcSplitPane2->setMinimumWidth(1);
    // Extra width from enlarging the window goes to the right pane; the left one keeps the width
    // the user gave it.
    m_ui.abcBiSplit1->setStretchFactor(0, 0);
    m_ui.abcBiSplit1->setStretchFactor(1, 1);
    // 714 is the width passed to resize above. The right pane gets what the left one and the
    // handle leave: a split at 200 with a handle of 5 gives it 509. Change both places together,
    // or the splitter will scale the two sizes to fit and move the split.
    m_ui.abcBiSplit1->setSizes({m_splitPos, 714 - m_splitPos - m_ui.abcBiSplit1->handleWidth()});
    FitMinimumHeight();
}

// The outer layout sets no size constraint, so the least height has to be set by hand. It is the
// larger of the designed 460 and what the panes ask for: a hint of 430 leaves 460, while a hint of
// 520 from a larger font raises it to 520.
void TForm1::FitMinimumHeight() {
    constexpr int kDesignedLeast = 460;
    setMinimumHeight(std::max(kDesignedLeast, m_ui.abcBiSplit1->minimumSizeHint().height()));
}

QWidget* TForm1::BuildLeftPane() {
    m_ui.abcSplitPane1 = Named(new QWidget, "abcSplitPane1");
    m_ui.abcSplitPane1->setMinimumWidth(110);
    auto* layout = new QVBoxLayout(m_ui.abcSplitPane1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_ui.Panel3 = Panel(m_ui.abcSplitPane1, "Panel3");
    m_ui.Panel3->setMinimumHeight(25);
    // Fixed follows the size hint, so the strip keeps out of the sharing of spare height but can
    // still be taller than 25 when its captions need it.
    m_ui.Panel3->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout::CaptionRows rows(m_ui.Panel3, 8, 6, 120, 16);
    rows.Add(Label(m_ui.Panel3, "Label15", QStringLiteral("Версия прошивки:"), 8, 6, true),
             m_ui.Label8 = ValueLabel(m_ui.Panel3, "Label8", 120, 6, 400, true));
    layout->addWidget(m_ui.Panel3);

    m_ui.Filter = new FilterBar(m_ui.abcSplitPane1);
    layout->addWidget(m_ui.Filter);

    m_ui.Tree = Named(new QTreeWidget(m_ui.abcSplitPane1), "Tree");
    m_ui.Tree->setHeaderHidden(true);
    m_ui.Tree->setColumnCount(1);
    m_ui.Tree->setIndentation(19);
    m_ui.Tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_ui.Tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // Lets the view measure one row and use that height for all, which is only right while no item
    // is given a taller font, icon or several lines of text.
    m_ui.Tree->setUniformRowHeights(true);
    // Hidden while a firmware loads, the tree still holds its place, so the strips stay put.
    RetainPlaceWhenHidden(m_ui.Tree);
    layout->addWidget(m_ui.Tree, 1);
    return m_ui.abcSplitPane1;
}

// Stacks four strips from top to bottom: the firmware field, the pages, the description and the
// buttons. Only the pages have a stretch factor, so they take the height left over.
QWidget* TForm1::BuildRightPane() {
    m_ui.abcSplitPane2 = Named(new QWidget, "abcSplitPane2");
    auto* layout = new QVBoxLayout(m_ui.abcSplitPane2);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_ui.Panel1 = Panel(m_ui.abcSplitPane2, "Panel1");
    m_ui.Panel1->setMinimumHeight(57);
    m_ui.Panel1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* panel1Layout = new QVBoxLayout(m_ui.Panel1);
    // With the top margin of 5 and the caption's 16 the field starts at y 21; its own 21 end at
    // 42, and the stretch below takes the other 15 of the panel's 57.
    panel1Layout->setContentsMargins(8, 5, 8, 0);
    panel1Layout->setSpacing(0);
    QLabel* label1 = Label(m_ui.Panel1, "Label1", QStringLiteral("Прошивка:"), 8, 5);
    label1->setMinimumHeight(16);  // the field at y 21, lower when the caption's font is taller
    label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    panel1Layout->addWidget(label1);
    m_ui.Edit1 = Named(new TFilenameEdit(m_ui.Panel1), "Edit1");
    m_ui.Edit1->setGeometry(8, 21, 473, 21);
    m_ui.Edit1->setMinimumHeight(21);
    m_ui.Edit1->LineEdit()->setPlaceholderText(QStringLiteral("Выберите файл прошивки…"));
    m_ui.Edit1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    panel1Layout->addWidget(m_ui.Edit1);
    panel1Layout->addStretch(1);
    m_ui.Edit1->setText(QStringLiteral("Edit1"));
    m_ui.Edit1->SetFilter(QStringLiteral("Файл прошивки (*.cla)"));
    m_ui.Edit1->SetDefaultExt(QStringLiteral("cla"));
    // The form sees the events of the panel and of the inner line edit before they do. The filter
    // goes on the line edit because that child, not the field around it, receives the typing.
    m_ui.Panel1->installEventFilter(this);
    m_ui.Edit1->LineEdit()->installEventFilter(this);
    layout->addWidget(m_ui.Panel1);

    m_ui.PageControl1 = Named(new QTabWidget(m_ui.abcSplitPane2), "PageControl1");
    // The order of these addTab calls fixes the page indexes, so it must stay in step with
    // kGroupPage and any other index used to address a page. Each page is made without a parent
    // and stored in m_ui within the call; the tab widget then takes ownership of it.
    m_ui.PageControl1->addTab(m_ui.Groups = new GroupPage(m_ui.Patches), QStringLiteral("Патчи группы"));
    m_ui.PageControl1->addTab(m_ui.Browser = new PatchBrowser(m_ui.Session), QStringLiteral("Патч"));
    m_ui.PageControl1->addTab(m_ui.Preview = new IconPreview, QStringLiteral("Иконки патча"));
    m_ui.PageControl1->addTab(m_ui.Options = new OptionsPage(m_ui.Patches), QStringLiteral("Опции патча"));
    m_ui.PageControl1->setCurrentIndex(kGroupPage);
    // The pages are hidden together with the tree during a selection; keeping their place stops
    // the description and the buttons from jumping up.
    RetainPlaceWhenHidden(m_ui.PageControl1);
    layout->addWidget(m_ui.PageControl1, 1);

    QFrame* panel6 = Panel(m_ui.abcSplitPane2, "Panel6", QFrame::Panel, QFrame::Raised);
    panel6->setFixedHeight(114);
    auto* panel6Layout = new QVBoxLayout(panel6);
    panel6Layout->setContentsMargins(1, 1, 1, 1);
    auto* groupBox = Named(new QGroupBox(QStringLiteral(" Описание "), panel6), "GroupBox1");
    panel6Layout->addWidget(groupBox);
    auto* groupLayout = new QVBoxLayout(groupBox);
    groupLayout->setContentsMargins(2, 2, 2, 2);
    m_ui.Memo1 = Named(new QPlainTextEdit(groupBox), "Memo1");
    m_ui.Memo1->setReadOnly(true);
    m_ui.Memo1->setFrameShape(QFrame::NoFrame);
    m_ui.Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_ui.Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Paints the text's background in the window's colour, so the read-only box looks like part of
    // the group and not like a field to type in.
    QPalette memoPalette = m_ui.Memo1->palette();
    memoPalette.setColor(QPalette::Base, memoPalette.color(QPalette::Window));
    m_ui.Memo1->setPalette(memoPalette);
    groupLayout->addWidget(m_ui.Memo1);
    // The browser page is created before the memo, so it gets the box here, once both exist.
    m_ui.Browser->SetDescriptionBox(m_ui.Memo1);
    layout->addWidget(panel6);

    // As high as its two rows of buttons need, never less.
    QFrame* panel5 = Panel(m_ui.abcSplitPane2, "Panel5");
    panel5->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* panel5Rows = new QVBoxLayout(panel5);
    panel5Rows->setContentsMargins(0, 0, 0, 0);
    panel5Rows->setSpacing(0);
    auto* panel5Layout = new QHBoxLayout;
    panel5Rows->addLayout(panel5Layout);
    panel5Layout->setContentsMargins(8, 8, 0, 8);
    panel5Layout->setSpacing(0);
    m_ui.Button2 = layout::LaidButton(panel5, "Button2", QStringLiteral("Применить"), 129, 25);
    // Nothing can be applied before a firmware is loaded, so the button starts disabled.
    m_ui.Button2->setEnabled(false);
    panel5Layout->addWidget(m_ui.Button2);
    // The set buttons sit in a row of their own under Apply: beside it they would not fit at large fonts.
    auto* setRow = new QHBoxLayout;
    setRow->setContentsMargins(8, 0, 0, 6);
    setRow->setSpacing(4);
    m_ui.SaveSet = layout::LaidButton(panel5, "SaveSetButton", QStringLiteral("Сохранить набор…"), 0, 25);
    m_ui.ApplySet = layout::LaidButton(panel5, "ApplySetButton", QStringLiteral("Применить набор…"), 0, 25);
    m_ui.History = layout::LaidButton(panel5, "HistoryButton", QStringLiteral("История…"), 0, 25);
    // Never narrower than their captions, whatever the font.
    for (QPushButton* button : {m_ui.SaveSet, m_ui.ApplySet, m_ui.History}) {
        button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        // These three start disabled too; UpdateSetButtons switches them together, according to
        // whether a firmware is recognised.
        button->setEnabled(false);
        setRow->addWidget(button);
    }
    setRow->addStretch(1);
    // What the last Apply did, beside it; the patches it did not write, and why, in its tooltip.
    m_ui.Status = Named(new ElidedLabel(panel5), "ApplyStatus");
    m_ui.Status->setContentsMargins(8, 0, 7, 0);
    // The label takes the width between Apply and the right-hand buttons, which keeps those two at
    // the edge.
    panel5Layout->addWidget(m_ui.Status, 1);
    QFrame* panel2 = Panel(panel5, "Panel2");
    // 166 is the exact sum of the row below: margins of 1 and 7, two buttons of 75 and the gap of
    // 8.
    panel2->setMinimumWidth(166);
    auto* panel2Layout = new QHBoxLayout(panel2);
    panel2Layout->setContentsMargins(1, 0, 7, 0);
    panel2Layout->setSpacing(8);
    m_ui.Button3 = layout::LaidButton(panel2, "Button3", QStringLiteral("Об авторе"), 75, 25);
    m_ui.Button1 = layout::LaidButton(panel2, "Button1", QStringLiteral("Закрыть"), 75, 25);
    panel2Layout->addWidget(m_ui.Button3);
    panel2Layout->addWidget(m_ui.Button1);
    panel5Layout->addWidget(panel2);
    // Added after the Apply row, which puts it underneath. The buttons already have panel5 as
    // their parent, so they can sit in setRow before it belongs to a layout.
    panel5Rows->addLayout(setRow);
    layout->addWidget(panel5);
    return m_ui.abcSplitPane2;
}

}  // namespace tessolan
