/*
 * Asks the layout for the smaller of the label's wrapped height and the height of m_maxLines
 * lines, and asks again when the label's text or font, or the area's width, changes that height.
 */
#include "lines_area.h"

#include <QEvent>
#include <QLabel>
#include <QScrollBar>
#include <algorithm>

namespace tessolan {

LinesArea::LinesArea(int maxLines, QWidget* parent) : QScrollArea(parent), m_maxLines(maxLines) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
}

void LinesArea::SetLabel(QLabel* label) {
    m_label = label;
    setWidget(label);
    label->setAutoFillBackground(false);  // the page shows through, as around a plain label
    label->installEventFilter(this);
}

int LinesArea::TextHeight() const {
    if (m_label == nullptr) {
        return 0;
    }
    // The viewport can be without width before the first layout; the label is then measured at 1
    // pixel.
    const int width = std::max(1, viewport()->width());
    return m_label->hasHeightForWidth() ? m_label->heightForWidth(width) : m_label->sizeHint().height();
}

// With 5 lines, a line spacing of 16 and label margins of 2 above and below, this gives 5 * 16 + 4
// = 84.
int LinesArea::MostHeight() const {
    const QMargins margins = m_label != nullptr ? m_label->contentsMargins() : QMargins();
    return m_maxLines * fontMetrics().lineSpacing() + margins.top() + margins.bottom();
}

QSize LinesArea::sizeHint() const {
    return {QScrollArea::sizeHint().width(), std::min(TextHeight(), MostHeight())};
}

QSize LinesArea::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

bool LinesArea::eventFilter(QObject* watched, QEvent* event) {
    // A new text or font changes the height the label needs.
    if (watched == m_label && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::FontChange)) {
        updateGeometry();
    }
    // QScrollArea filters its widget's events too, to follow its size, so the event must be passed
    // on.
    return QScrollArea::eventFilter(watched, event);
}

// Asks for a new layout only while the height differs from the hint, so the resizing settles once
// they agree.
void LinesArea::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // A narrower area wraps the text into more lines.
    if (height() != sizeHint().height()) {
        updateGeometry();
    }
}

}  // namespace tessolan
