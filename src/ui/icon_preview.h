#pragma once

#include <QWidget>
#include <cstdint>

#include "icon_surface.h"
#include "session/views.h"

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

namespace tessolan {

struct Catalogue;

// The icon page (TabSheet3): one icon set at a time, drawn icon by icon, with its title, size,
// colour depth and position. What to draw comes from the core's icon-set tool.
class IconPreview : public QWidget {
    Q_OBJECT
public:
    explicit IconPreview(QWidget* parent = nullptr);

    QPushButton* Button4() const { return m_Button4; }  // ">"
    QPushButton* Button5() const { return m_Button5; }  // "<"

    // Loads set iconNo of patch p's first data block and draws its first icon. A set no change
    // covers shows an empty surface and "0 / 0".
    void LoadSet(Catalogue& catalogue, int32_t p, int32_t iconNo);
    // Steps to the next icon (wrapping) and draws it; a failing pixel throws ConversionError after
    // the pixels before it were drawn, and the labels keep their texts.
    void DrawIcon();
    // The "<" button: one icon back.
    void StepBack();
    // Fills the surface with its background colour.
    void ClearSurface();

    const IconSet& State() const { return m_set; }

    // The zoom chooser's choices: the largest whole zoom the panel holds (the first, chosen at
    // start), or 1x, 2x, 4x.
    static constexpr int kFit = 0;
    QComboBox* ZoomBox() const { return m_zoomBox; }
    const IconSurface* Surface() const { return m_Image1; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyZoom();
    void Draw();
    void ShowLabels();

    IconSet m_set;
    IconSurface* m_Image1;
    QLabel* m_Label13;
    QLabel* m_Label16;
    QLabel* m_Label18;
    QLabel* m_Label20;
    QLabel* m_Label21;
    QPushButton* m_Button4;
    QPushButton* m_Button5;
    QFrame* m_panel8;
    QComboBox* m_zoomBox;
};

}  // namespace tessolan
