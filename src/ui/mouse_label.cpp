/*
 * Makes a text label act as a link by keeping two flags, hover and pressed, and repainting the
 * text through its palette whenever one changes. Pressed outranks hover, and the rest colour shows
 * when neither is set. A click is reported on release, not on press.
 */
#include "mouse_label.h"

#include <QMouseEvent>

namespace tessolan {

TabcMouseLabel::TabcMouseLabel(QWidget* parent) : QLabel(parent) {
    QFont f = font();
    f.setBold(true);
    f.setUnderline(true);
    setFont(f);
    setCursor(Qt::PointingHandCursor);
    ShowColor(m_restColor);
}

void TabcMouseLabel::SetRestColor(const QColor& color) {
    m_restColor = color;
    // While the mouse is over the label the new colour is only stored; leaveEvent shows it later.
    if (!m_hover && !m_pressed) {
        ShowColor(color);
    }
}

QColor TabcMouseLabel::ShownColor() const {
    return palette().color(QPalette::WindowText);
}

void TabcMouseLabel::ShowColor(const QColor& color) {
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, color);
    setPalette(pal);
}

void TabcMouseLabel::enterEvent(QEnterEvent* event) {
    m_hover = true;
    ShowColor(m_pressed ? QColor(Qt::red) : QColor(Qt::blue));
    QLabel::enterEvent(event);
}

void TabcMouseLabel::leaveEvent(QEvent* event) {
    m_hover = false;
    ShowColor(m_pressed ? QColor(Qt::red) : m_restColor);
    QLabel::leaveEvent(event);
}

void TabcMouseLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        ShowColor(Qt::red);
    }
    QLabel::mousePressEvent(event);
}

void TabcMouseLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        // Qt keeps sending mouse events to the label while the button is held, so the release may
        // fall outside it. Dragging off before letting go therefore cancels the click.
        const bool inside = rect().contains(event->position().toPoint());
        ShowColor(inside ? QColor(Qt::blue) : m_restColor);
        if (inside) {
            emit clicked();
        }
    }
    QLabel::mouseReleaseEvent(event);
}

}  // namespace tessolan
