// The controls of the main window: created once, named as the handlers address them.
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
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
#include "icon_preview.h"
#include "main_window.h"
#include "mouse_label.h"
#include "report_list.h"

namespace tessolan {

namespace {

template <class W>
W* Named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QFrame* Panel(QWidget* parent, const char* name, QFrame::Shape shape = QFrame::NoFrame,
              QFrame::Shadow shadow = QFrame::Plain) {
    auto* panel = Named(new QFrame(parent), name);
    panel->setFrameShape(shape);
    panel->setFrameShadow(shadow);
    return panel;
}

QLabel* Label(QWidget* parent, const char* name, const QString& text, int x, int y, bool bold = false) {
    auto* label = Named(new QLabel(text, parent), name);
    if (bold) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    label->move(x, y);
    label->resize(label->sizeHint().expandedTo(QSize(1, 13)));
    return label;
}

// A value label: blank at start, wide enough for any text its pane allows.
QLabel* ValueLabel(QWidget* parent, const char* name, int x, int y, int width, bool bold = false) {
    QLabel* label = Label(parent, name, QString(), x, y, bold);
    label->resize(width, 14);
    return label;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, int x, int y, int w, int h) {
    auto* button = Named(new QPushButton(caption, parent), name);
    button->setGeometry(x, y, w, h);
    return button;
}

ReportList* List(QWidget* parent, const char* name, const QStringList& columns) {
    auto* list = Named(new ReportList(parent), name);
    list->setColumnCount(static_cast<int>(columns.size()));
    list->setHeaderLabels(columns);
    return list;
}

}  // namespace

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
    m_PageControl1->addTab(BuildGroupPage(), QStringLiteral("Патчи группы"));
    m_PageControl1->addTab(BuildPatchPage(), QStringLiteral("Патч"));
    m_PageControl1->addTab(BuildIconPage(), QStringLiteral("Иконки патча"));
    m_PageControl1->addTab(BuildOptionsPage(), QStringLiteral("Опции патча"));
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

QWidget* TForm1::BuildGroupPage() {
    auto* page = Named(new QWidget, "TabSheet1");
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    m_Patches = List(page, "Patches", {QStringLiteral("Название"), QStringLiteral("Версия"), QStringLiteral("Уст.")});
    m_Patches->setColumnWidth(1, 60);
    m_Patches->setColumnWidth(2, 50);
    m_Patches->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    m_Patches->headerItem()->setTextAlignment(2, Qt::AlignCenter);
    layout->addWidget(m_Patches);
    return page;
}

QWidget* TForm1::BuildPatchPage() {
    auto* page = Named(new QWidget, "TabSheet2");
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QFrame* panel7 = Panel(page, "Panel7");
    panel7->setFixedHeight(65);
    Label(panel7, "Label3", QStringLiteral("Название патча:"), 8, 2);
    m_Label4 = ValueLabel(panel7, "Label4", 104, 2, 900);
    Label(panel7, "Label5", QStringLiteral("Версия патча:"), 8, 18);
    m_Label6 = ValueLabel(panel7, "Label6", 104, 18, 900);
    Label(panel7, "Label10", QStringLiteral("Состояние:"), 8, 34);
    m_label11 = Named(new TabcMouseLabel(panel7), "label11");
    m_label11->move(104, 34);
    m_label11->resize(300, 14);
    m_label11->setToolTip(QStringLiteral("Изменить состояние"));
    Label(panel7, "Label2", QStringLiteral("Автор:"), 8, 50);
    m_Label7 = ValueLabel(panel7, "Label7", 104, 50, 900);
    QPalette black = m_Label7->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    m_Label7->setPalette(black);
    layout->addWidget(panel7);

    auto* label12 = Named(new QLabel(QStringLiteral("Изменения:"), page), "Label12");
    label12->setContentsMargins(2, 0, 0, 2);
    layout->addWidget(label12);

    m_List = List(page, "List", {QStringLiteral("Адрес"), QStringLiteral("Отмена"), QStringLiteral("Установка")});
    m_List->setColumnWidth(0, 90);
    m_List->setColumnWidth(1, 135);
    m_List->setColumnWidth(2, 135);
    m_List->setIconSize(QSize(16, 16));
    layout->addWidget(m_List, 1);
    return page;
}

QWidget* TForm1::BuildIconPage() {
    auto* page = Named(new QWidget, "TabSheet3");
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_Panel8 = Panel(page, "Panel8", QFrame::Panel, QFrame::Sunken);
    m_Panel8->setLineWidth(2);
    m_Image1 = Named(new IconSurface(m_Panel8), "Image1");
    m_Image1->move(2, 2);
    layout->addWidget(m_Panel8, 1);

    QFrame* panel4 = Panel(page, "Panel4");
    panel4->setFixedWidth(302);
    Label(panel4, "Label9", QStringLiteral("Название:"), 8, 8);
    m_Label13 = ValueLabel(panel4, "Label13", 88, 8, 210);
    Label(panel4, "Label14", QStringLiteral("Ширина:"), 8, 24);
    m_Label16 = ValueLabel(panel4, "Label16", 88, 24, 210);
    Label(panel4, "Label17", QStringLiteral("Высота:"), 8, 40);
    m_Label18 = ValueLabel(panel4, "Label18", 88, 40, 210);
    Label(panel4, "Label19", QStringLiteral("Глубина цвета:"), 8, 56);
    m_Label20 = ValueLabel(panel4, "Label20", 88, 56, 210);
    m_Button5 = Button(panel4, "Button5", QStringLiteral("<"), 6, 80, 19, 25);
    m_Button4 = Button(panel4, "Button4", QStringLiteral(">"), 78, 80, 19, 25);
    QFrame* panel9 = Panel(panel4, "Panel9");
    panel9->setGeometry(25, 87, 52, 16);
    m_Label21 = Named(new QLabel(QStringLiteral("0 / 0"), panel9), "Label21");
    m_Label21->setAlignment(Qt::AlignCenter);
    m_Label21->setGeometry(0, 0, 52, 16);
    layout->addWidget(panel4);
    return page;
}

QWidget* TForm1::BuildOptionsPage() {
    auto* page = Named(new QWidget, "TabSheet4");
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_ListO = List(page, "ListO", {QStringLiteral("Название"), QStringLiteral("Знач.")});
    m_ListO->header()->setStretchLastSection(false);
    m_ListO->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_ListO->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    m_ListO->setColumnWidth(1, 60);
    m_ListO->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    layout->addWidget(m_ListO, 1);

    QFrame* panel11 = Panel(page, "Panel11");
    panel11->setFixedHeight(41);
    m_Label22 = Label(panel11, "Label22", QStringLiteral("Значение"), 8, 15);
    m_Label22->setVisible(false);
    m_ComboBox1 = Named(new QComboBox(panel11), "ComboBox1");
    m_ComboBox1->setEditable(false);
    m_ComboBox1->setGeometry(64, 10, 145, 21);
    m_ComboBox1->setVisible(false);
    auto* panelLayout = new QHBoxLayout(panel11);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addStretch(1);
    QFrame* panel10 = Panel(panel11, "Panel10");
    panel10->setFixedWidth(96);
    m_Button6 = Button(panel10, "Button6", QStringLiteral("Применить"), 8, 10, 83, 25);
    m_Button6->setEnabled(false);
    panelLayout->addWidget(panel10);
    layout->addWidget(panel11);
    return page;
}

}  // namespace tessolan
