#pragma once

#include <QImage>
#include <QWidget>

namespace tessolan {

// Image1: a surface whose pixels are set one by one, shown in the top left corner at its own size
// or magnified a whole number of times, each pixel a crisp square.
class IconSurface : public QWidget {
    Q_OBJECT
public:
    explicit IconSurface(QWidget* parent = nullptr);

    void Clear();  // fills the surface with white
    void Resize(int width, int height);
    void SetPixel(int x, int y, QColor color);
    const QImage& Image() const { return m_image; }
    // Each pixel drawn zoom x zoom (1: the icon's own size).
    void SetZoom(int zoom);
    int Zoom() const { return m_zoom; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
    int m_zoom = 1;
};

}  // namespace tessolan
