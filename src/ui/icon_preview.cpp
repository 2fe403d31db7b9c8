/*
 * Shows the icons of a set one at a time, enlarged, with their name, size, colour depth and
 * position beside them. LoadSet reads a set and draws through DrawIcon, which moves forward before
 * drawing; StepBack moves the other way, and both end in Draw. Draw sizes the surface, applies the
 * zoom, decodes the pixels and fills the labels, all from the shared m_set. The zoom is worked out
 * again when the panel is resized or another zoom is picked.
 */
#include "icon_preview.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "ui_layout.h"
#include "ui_text.h"

namespace tessolan {

IconPreview::IconPreview(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabSheet3"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Qt paints every widget double-buffered, so drawing pixel by pixel does not flicker.
    QFrame* panel8 = m_panel8 = layout::Panel(this, "Panel8", QFrame::Panel, QFrame::Sunken);
    panel8->setLineWidth(2);
    panel8->installEventFilter(this);  // a fitting zoom follows the panel's size
    m_Image1 = layout::Named(new IconSurface(panel8), "Image1");
    // The surface is in no layout: it sits just inside the panel's 2-pixel frame and takes its
    // size from the icon and the zoom.
    m_Image1->move(2, 2);
    layout->addWidget(panel8, 1);

    QFrame* panel4 = layout::Panel(this, "Panel4");
    panel4->setFixedWidth(302);
    auto* panel4Layout = new QVBoxLayout(panel4);
    panel4Layout->setContentsMargins(0, 0, 0, 0);
    panel4Layout->setSpacing(0);
    auto* captions = new QWidget(panel4);
    layout::CaptionRows rows(captions, 8, 8, 88, 16);
    rows.Add(layout::Label(captions, "Label9", QStringLiteral("Название:"), 8, 8),
             m_Label13 = layout::ValueLabel(captions, "Label13", 88, 8, 210));
    rows.Add(layout::Label(captions, "Label14", QStringLiteral("Ширина:"), 8, 24),
             m_Label16 = layout::ValueLabel(captions, "Label16", 88, 24, 210));
    rows.Add(layout::Label(captions, "Label17", QStringLiteral("Высота:"), 8, 40),
             m_Label18 = layout::ValueLabel(captions, "Label18", 88, 40, 210));
    rows.Add(layout::Label(captions, "Label19", QStringLiteral("Глубина цвета:"), 8, 56),
             m_Label20 = layout::ValueLabel(captions, "Label20", 88, 56, 210));
    panel4Layout->addWidget(captions);
    panel4Layout->addSpacing(8);  // the buttons' row at y 80 with the designed font, lower with a larger one

    // "<", the position and ">" in one row, the position between the buttons at least 52 wide.
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(6, 0, 0, 0);
    buttons->setSpacing(0);
    m_Button5 = layout::LaidButton(panel4, "Button5", QStringLiteral("<"), 19, 25);
    buttons->addWidget(m_Button5, 0, Qt::AlignTop);
    QFrame* panel9 = layout::Panel(panel4, "Panel9");
    panel9->setMinimumSize(52, 16);
    auto* panel9Layout = new QVBoxLayout(panel9);
    panel9Layout->setContentsMargins(0, 0, 0, 0);
    m_Label21 = layout::Named(new QLabel(QStringLiteral("0 / 0"), panel9), "Label21");
    m_Label21->setAlignment(Qt::AlignCenter);
    panel9Layout->addWidget(m_Label21);
    buttons->addWidget(panel9, 0, Qt::AlignVCenter);
    buttons->addSpacing(1);
    m_Button4 = layout::LaidButton(panel4, "Button4", QStringLiteral(">"), 19, 25);
    buttons->addWidget(m_Button4, 0, Qt::AlignTop);
    buttons->addStretch(1);
    panel4Layout->addLayout(buttons);

    // Icons are often 12 x 16 pixels: by default each is drawn as large as the panel holds.
    auto* zoomRow = new QHBoxLayout;
    zoomRow->setContentsMargins(8, 8, 0, 0);
    zoomRow->setSpacing(layout::kCaptionGap);
    zoomRow->addWidget(layout::Label(panel4, "ZoomLabel", QStringLiteral("Масштаб:"), 8, 0));
    m_zoomBox = layout::Named(new QComboBox(panel4), "ZoomBox");
    // The item data holds the zoom factor itself, with kFit marking the entry that has to be
    // calculated, so ApplyZoom does not depend on the order of the entries.
    m_zoomBox->addItem(QStringLiteral("По размеру"), kFit);
    for (const int zoom : {1, 2, 4}) {
        m_zoomBox->addItem(QStringLiteral("%1×").arg(zoom), zoom);
    }
    // Connected after the entries are added, because adding the first one to an empty box already
    // changes the current index.
    connect(m_zoomBox, &QComboBox::currentIndexChanged, this, [this] { ApplyZoom(); });
    zoomRow->addWidget(m_zoomBox);
    zoomRow->addStretch(1);
    panel4Layout->addLayout(zoomRow);
    panel4Layout->addStretch(1);
    layout->addWidget(panel4);
    setFocusProxy(m_Button4);
}

void IconPreview::ApplyZoom() {
    int zoom = m_zoomBox->currentData().toInt();
    const QSize icon = m_Image1->Image().size();
    if (zoom == kFit) {
        // The frame is already outside contentsRect; 4 more pixels are kept free in each
        // direction. A panel of 300 x 200 with its 2-pixel frame leaves 296 x 196, and so a room
        // of 292 x 192.
        const QSize room = m_panel8->contentsRect().size() - QSize(4, 4);
        // The smaller ratio lets the whole icon fit: 12 x 16 in 292 x 192 gives min(24, 12) = 12.
        // An empty icon is caught before the division by zero, and an icon larger than the room,
        // whose ratio is 0, is drawn at 1.
        zoom = icon.isEmpty() ? 1 : std::max(1, std::min(room.width() / icon.width(), room.height() / icon.height()));
    }
    m_Image1->SetZoom(zoom);
}

bool IconPreview::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_panel8 && event->type() == QEvent::Resize) {
        ApplyZoom();
    }
    return QWidget::eventFilter(watched, event);
}

// The first icon shown is the one a step forward from where LoadIconSet leaves the position, since
// DrawIcon steps before it draws.
void IconPreview::LoadSet(Catalogue& catalogue, int32_t p, int32_t iconNo) {
    m_set = LoadIconSet(catalogue, p, iconNo);
    DrawIcon();
}

// Each call moves on by one step, so this cannot serve to repaint the current icon; Draw alone
// does that.
void IconPreview::DrawIcon() {
    StepIconForward(m_set);
    Draw();
}

void IconPreview::StepBack() {
    StepIconBack(m_set);
    Draw();
}

void IconPreview::ClearSurface() {
    m_Image1->Clear();
}

void IconPreview::Draw() {
    // Cleared before anything can throw, so a failure does not leave the previous icon on the
    // surface.
    m_Image1->Clear();
    IconSize size;
    try {
        size = IconPageSize(m_set);
    } catch (...) {
        // Nothing of the icon can be drawn: no surface of its stated size either.
        m_Image1->Resize(0, 0);
        throw;
    }
    m_Image1->Resize(size.Width, size.Height);
    // Needed after each Resize, because the fitting zoom depends on the size of the icon.
    ApplyZoom();
    std::vector<IconRgb> pixels;
    // Pixels come row by row: with a width of 12, number 30 lands at x 6, y 2. The loop covers the
    // pixels decoded so far, so it also serves a partly filled vector, and with none the division
    // by the width is not reached.
    const auto paint = [&] {
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            const auto x = static_cast<int>(i % static_cast<std::size_t>(size.Width));
            const auto y = static_cast<int>(i / static_cast<std::size_t>(size.Width));
            m_Image1->SetPixel(x, y, QColor(pixels[i].Red, pixels[i].Green, pixels[i].Blue));
        }
    };
    try {
        DecodeIconPage(m_set, pixels);
    } catch (...) {
        paint();  // the pixels before the failing one stay drawn
        // Passed on after painting, so the caller still learns of the failure; the labels are
        // filled only when the whole page was decoded.
        throw;
    }
    paint();
    ShowLabels();
}

// Reads m_set after the step, so the position and the sizes belong to the icon just drawn.
void IconPreview::ShowLabels() {
    m_Label13->setText(Ui(m_set.IconName));
    m_Label16->setText(QString::number(m_set.IconWidth));
    m_Label18->setText(QString::number(m_set.IconHeight));
    m_Label20->setText(QString::number(m_set.IconBpp));
    m_Label21->setText(QString::number(m_set.IconIndex) + QStringLiteral(" / ") + QString::number(m_set.IconCount));
}

}  // namespace tessolan
