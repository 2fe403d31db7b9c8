/*
 * Draws a label's text cut with an ellipsis when it is wider than the contents area; painting and
 * the tooltip both ask IsElided, so they agree.
 */
#include "elided_label.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace tessolan {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    // Ignored makes layouts disregard the text's width, so a long text cannot push the pane wider.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

bool ElidedLabel::IsElided() const {
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

QSize ElidedLabel::minimumSizeHint() const {
    return {0, QLabel::minimumSizeHint().height()};
}

bool ElidedLabel::event(QEvent* event) {
    // A tooltip set explicitly wins and is left to QLabel.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (IsElided()) {
            QToolTip::showText(help->globalPos(), text(), this);
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QLabel::event(event);
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
    if (!IsElided()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // QLabel's painting is bypassed here, so its text colour is set by hand.
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    painter.drawText(area, static_cast<int>(alignment()),
                     fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
}

}  // namespace tessolan
