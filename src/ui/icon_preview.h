#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <string>

class QLabel;

namespace tessolan {

struct Catalogue;

// Image1: a surface whose pixels are set one by one, shown at its own size in the top left corner.
class IconSurface : public QWidget {
    Q_OBJECT
public:
    explicit IconSurface(QWidget* parent = nullptr);

    void Clear();                   // fills the surface with white
    void Resize(int width, int height);
    void SetPixel(int x, int y, QColor color);
    const QImage& Image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};

// The icon preview: one icon set at a time, stepped through icon by icon.
class IconPreview {
public:
    struct Widgets {
        IconSurface* Image1;
        QLabel* Label13;
        QLabel* Label16;
        QLabel* Label18;
        QLabel* Label20;
        QLabel* Label21;
    };

    explicit IconPreview(const Widgets& widgets);

    // Loads set iconNo of patch p's first data block (its pixels from the last resource-pack change
    // covering its offset) and draws its first icon. A set of Count 0 becomes 1 in the catalogue
    // once some pack change exists. A set that no change covers shows an empty surface and "0 / 0".
    void LoadSet(Catalogue& catalogue, int32_t p, int32_t iconNo);
    // Steps to the next icon (wrapping) and draws it; a failing pixel throws ConversionError.
    void DrawIcon();
    // The "<" button: one icon back.
    void StepBack();

    std::string IconName;
    int32_t IconWidth = 0;
    int32_t IconHeight = 0;
    uint8_t IconBpp = 0;
    int32_t IconCount = 0;
    int32_t IconIndex = 0;
    std::string IconPixels;

private:
    void ShowLabels();

    Widgets m_w;
    bool m_covered = false;
};

}  // namespace tessolan
