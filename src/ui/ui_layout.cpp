/*
 * Builds the window's controls and works out sizes that follow the font in use. The builders
 * create a child of the given parent and name it through Named; some then give it a fixed
 * rectangle, others leave its size to a layout. CaptionRows fills a two-column grid from top to
 * bottom, and WindowFont and ColumnWidth never go below the designed size.
 */
#include "ui_layout.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <algorithm>

#include "elided_label.h"
#include "report_list.h"

namespace tessolan::layout {

QFrame* Panel(QWidget* parent, const char* name, QFrame::Shape shape, QFrame::Shadow shadow) {
    auto* panel = Named(new QFrame(parent), name);
    panel->setFrameShape(shape);
    panel->setFrameShadow(shadow);
    return panel;
}

QLabel* Label(QWidget* parent, const char* name, const QString& text, int x, int y, bool bold) {
    auto* label = Named(new QLabel(text, parent), name);
    if (bold) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    label->move(x, y);
    // Taken after the bold font is set, since bold text can need more room. An empty text still
    // gets a label at least 1 pixel wide and 13 high.
    label->resize(label->sizeHint().expandedTo(QSize(1, 13)));
    return label;
}

QLabel* ValueLabel(QWidget* parent, const char* name, int x, int y, int width, bool bold) {
    auto* label = Named(new ElidedLabel(parent), name);
    if (bold) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    label->setGeometry(x, y, width, std::max(14, label->sizeHint().height()));
    return label;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, int x, int y, int w, int h) {
    auto* button = Named(new QPushButton(caption, parent), name);
    button->setGeometry(x, y, w, h);
    return button;
}

QPushButton* LaidButton(QWidget* parent, const char* name, const QString& caption, int w, int h) {
    auto* button = Named(new QPushButton(caption, parent), name);
    button->setMinimumSize(w, h);
    // Keeps a layout from stretching the button beyond its size hint or the minimum above,
    // whichever is larger: a caption that needs 90 pixels in a button designed 75 wide makes it
    // 90.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

// The grid becomes the panel's layout and belongs to it, so the panel must not have a layout
// already.
CaptionRows::CaptionRows(QWidget* panel, int left, int top, int valueX, int rowStep)
    : m_grid(new QGridLayout(panel)), m_rowStep(rowStep) {
    m_grid->setContentsMargins(left, top, 0, 0);
    m_grid->setHorizontalSpacing(kCaptionGap);
    m_grid->setVerticalSpacing(0);
    // With left 8 and valueX 100 the caption column is at least 86 wide, and 8 + 86 + 6 puts the
    // values at 100. A wider caption pushes the whole value column to the right.
    m_grid->setColumnMinimumWidth(0, valueX - left - kCaptionGap);
    m_grid->setColumnStretch(1, 1);
}

void CaptionRows::Add(QLabel* caption, QWidget* value, bool fitToText) {
    if (m_rows > 0) {
        // The previous row keeps its designed step; the last one is only as high as its text.
        m_grid->setRowMinimumHeight(m_rows - 1, m_rowStep);
    }
    m_grid->addWidget(caption, m_rows, 0, Qt::AlignLeft | Qt::AlignTop);
    m_grid->addWidget(value, m_rows, 1, fitToText ? Qt::AlignLeft | Qt::AlignTop : Qt::AlignTop);
    // The stretch moves from this row to the empty one below it, which takes up the spare height,
    // so the filled rows stay together at the top.
    m_grid->setRowStretch(m_rows, 0);
    ++m_rows;
    m_grid->setRowStretch(m_rows, 1);
}

QFont WindowFont(const QFont& desktop) {
    constexpr qreal kDesigned = 8;
    constexpr qreal kUsualDesktop = 9;
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    // A font sized in pixels reports a point size of -1; the usual 9 then stands in and the result
    // is 8. A desktop font of 12 points gives 8 * 12 / 9, about 10.7, and one below 9 points still
    // gives 8.
    const qreal desktopPoints = desktop.pointSizeF() > 0 ? desktop.pointSizeF() : kUsualDesktop;
    font.setPointSizeF(kDesigned * std::max<qreal>(1, desktopPoints / kUsualDesktop));
    return font;
}

int ColumnWidth(const QTreeWidget* list, int column, int designed) {
    const QHeaderView* header = list->header();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int caption = header->fontMetrics().horizontalAdvance(list->headerItem()->text(column));
    // A caption of 70 pixels with a margin of 4 needs 70 + 8 + 4 = 82, which replaces a designed
    // 60 but not a designed 100.
    return std::max(designed, caption + 2 * margin + 4);
}

ReportList* List(QWidget* parent, const char* name, const QStringList& columns) {
    auto* list = Named(new ReportList(parent), name);
    list->setColumnCount(static_cast<int>(columns.size()));
    list->setHeaderLabels(columns);
    return list;
}

}  // namespace tessolan::layout
