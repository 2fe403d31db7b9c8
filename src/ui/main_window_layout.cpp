// The main window's frame: the splitter, its panes and the strips around the pages, created once
// and named as the handlers address them. Each page builds its own controls.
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

#include "filename_edit.h"
#include "group_page.h"
#include "icon_preview.h"
#include "main_window.h"
#include "options_page.h"
#include "patch_browser.h"
#include "ui_layout.h"

namespace tessolan {

using layout::Button;
using layout::Label;
using layout::Named;
using layout::Panel;
using layout::ValueLabel;

void TForm1::BuildLayout() {
    setWindowTitle(QStringLiteral("Tessolan v2.8"));
    QFont windowFont(QStringLiteral("MS Sans Serif"));
    windowFont.setStyleHint(QFont::SansSerif);
    windowFont.setPixelSize(11);
    setFont(windowFont);
    resize(714, 462);
    setMinimumHeight(460);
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
}

QWidget* TForm1::BuildLeftPane() {
    m_abcSplitPane1 = Named(new QWidget, "abcSplitPane1");
    m_abcSplitPane1->setMinimumWidth(110);
    auto* layout = new QVBoxLayout(m_abcSplitPane1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_Panel3 = Panel(m_abcSplitPane1, "Panel3");
    m_Panel3->setFixedHeight(25);
    QLabel* caption = Label(m_Panel3, "Label15", QStringLiteral("Версия прошивки:"), 8, 6, true);
    // At x 120, unless the system font makes the caption wider than the designed one.
    m_Label8 = ValueLabel(m_Panel3, "Label8", std::max(120, caption->geometry().right() + 5), 6, 400, true);
    layout->addWidget(m_Panel3);

    m_Tree = Named(new QTreeWidget(m_abcSplitPane1), "Tree");
    m_Tree->setHeaderHidden(true);
    m_Tree->setColumnCount(1);
    m_Tree->setIndentation(19);
    m_Tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_Tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_Tree->setUniformRowHeights(true);
    layout->addWidget(m_Tree, 1);
    return m_abcSplitPane1;
}

QWidget* TForm1::BuildRightPane() {
    m_abcSplitPane2 = Named(new QWidget, "abcSplitPane2");
    auto* layout = new QVBoxLayout(m_abcSplitPane2);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_Panel1 = Panel(m_abcSplitPane2, "Panel1");
    m_Panel1->setFixedHeight(57);
    Label(m_Panel1, "Label1", QStringLiteral("Прошивка:"), 8, 5);
    m_Edit1 = Named(new TFilenameEdit(m_Panel1), "Edit1");
    m_Edit1->setGeometry(8, 21, 473, 21);
    m_Edit1->setText(QStringLiteral("Edit1"));
    m_Edit1->SetFilter(QStringLiteral("Файл прошивки (*.cla)"));
    m_Edit1->SetDefaultExt(QStringLiteral("cla"));
    m_Panel1->installEventFilter(this);
    m_Edit1->LineEdit()->installEventFilter(this);
    layout->addWidget(m_Panel1);

    m_PageControl1 = Named(new QTabWidget(m_abcSplitPane2), "PageControl1");
    m_PageControl1->addTab(m_groups = new GroupPage(m_catalogue), QStringLiteral("Патчи группы"));
    m_PageControl1->addTab(m_browser = new PatchBrowser(m_catalogue), QStringLiteral("Патч"));
    m_PageControl1->addTab(m_preview = new IconPreview, QStringLiteral("Иконки патча"));
    m_PageControl1->addTab(m_options = new OptionsPage(m_catalogue), QStringLiteral("Опции патча"));
    m_PageControl1->setCurrentIndex(kGroupPage);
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

    QFrame* panel5 = Panel(m_abcSplitPane2, "Panel5");
    panel5->setFixedHeight(41);
    m_Button2 = Button(panel5, "Button2", QStringLiteral("Применить"), 8, 8, 129, 25);
    m_Button2->setEnabled(false);
    auto* panel5Layout = new QHBoxLayout(panel5);
    panel5Layout->setContentsMargins(0, 0, 0, 0);
    panel5Layout->addStretch(1);
    QFrame* panel2 = Panel(panel5, "Panel2");
    panel2->setFixedWidth(166);
    m_Button3 = Button(panel2, "Button3", QStringLiteral("Об авторе"), 1, 8, 75, 25);
    m_Button1 = Button(panel2, "Button1", QStringLiteral("Закрыть"), 84, 8, 75, 25);
    panel5Layout->addWidget(panel2);
    layout->addWidget(panel5);
    return m_abcSplitPane2;
}

}  // namespace tessolan
