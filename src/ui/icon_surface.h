#pragma once

#include <QImage>
#include <QWidget>

namespace tessolan {

// Image1: a surface whose pixels are set one by one, shown at its own size in the top left corner.
class IconSurface : public QWidget {
    Q_OBJECT
public:
    explicit IconSurface(QWidget* parent = nullptr);

    void Clear();  // fills the surface with white
    void Resize(int width, int height);
    void SetPixel(int x, int y, QColor color);
    const QImage& Image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};

}  // namespace tessolan
