/*
 * Keeps the icon in an RGB32 image at its own resolution and magnifies it only while painting, so
 * a zoom change alters the widget's fixed size but not the stored pixels.
 */
#include "icon_surface.h"

#include <QPainter>
#include <algorithm>

namespace tessolan {

IconSurface::IconSurface(QWidget* parent) : QWidget(parent), m_image(640, 480, QImage::Format_RGB32) {
    m_image.fill(Qt::white);
    setFixedSize(m_image.size());
}

void IconSurface::Clear() {
    m_image.fill(Qt::white);
    update();
}

// A new size starts out white; at an unchanged size the old pixels stay, so a caller that needs a
// blank surface calls Clear.
void IconSurface::Resize(int width, int height) {
    if (width != m_image.width() || height != m_image.height()) {
        m_image = QImage(width, height, QImage::Format_RGB32);
        m_image.fill(Qt::white);
        setFixedSize(width * m_zoom, height * m_zoom);
    }
    update();
}

// A zoom below 1 counts as 1. A 16 x 16 image at zoom 4 makes a 64 x 64 widget.
void IconSurface::SetZoom(int zoom) {
    m_zoom = std::max(1, zoom);
    setFixedSize(m_image.size() * m_zoom);
    update();
}

void IconSurface::SetPixel(int x, int y, QColor color) {
    if (x < m_image.width() && y < m_image.height()) {
        m_image.setPixel(x, y, color.rgb());
    }
}

void IconSurface::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    // Without smoothing a magnified pixel stays a sharp square.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(QPoint(0, 0), m_image.size() * m_zoom), m_image);
}

}  // namespace tessolan
