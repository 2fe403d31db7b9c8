#include "icon_preview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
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
    QFrame* panel8 = layout::Panel(this, "Panel8", QFrame::Panel, QFrame::Sunken);
    panel8->setLineWidth(2);
    m_Image1 = layout::Named(new IconSurface(panel8), "Image1");
    m_Image1->move(2, 2);
    layout->addWidget(panel8, 1);

    QFrame* panel4 = layout::Panel(this, "Panel4");
    panel4->setFixedWidth(302);
    layout::Label(panel4, "Label9", QStringLiteral("Название:"), 8, 8);
    m_Label13 = layout::ValueLabel(panel4, "Label13", 88, 8, 210);
    layout::Label(panel4, "Label14", QStringLiteral("Ширина:"), 8, 24);
    m_Label16 = layout::ValueLabel(panel4, "Label16", 88, 24, 210);
    layout::Label(panel4, "Label17", QStringLiteral("Высота:"), 8, 40);
    m_Label18 = layout::ValueLabel(panel4, "Label18", 88, 40, 210);
    layout::Label(panel4, "Label19", QStringLiteral("Глубина цвета:"), 8, 56);
    m_Label20 = layout::ValueLabel(panel4, "Label20", 88, 56, 210);
    m_Button5 = layout::Button(panel4, "Button5", QStringLiteral("<"), 6, 80, 19, 25);
    m_Button4 = layout::Button(panel4, "Button4", QStringLiteral(">"), 78, 80, 19, 25);
    QFrame* panel9 = layout::Panel(panel4, "Panel9");
    panel9->setGeometry(25, 87, 52, 16);
    m_Label21 = layout::Named(new QLabel(QStringLiteral("0 / 0"), panel9), "Label21");
    m_Label21->setAlignment(Qt::AlignCenter);
    m_Label21->setGeometry(0, 0, 52, 16);
    layout->addWidget(panel4);
}

void IconPreview::LoadSet(Catalogue& catalogue, int32_t p, int32_t iconNo) {
    m_set = LoadIconSet(catalogue, p, iconNo);
    DrawIcon();
}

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
    std::vector<IconRgb> pixels;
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
        throw;
    }
    paint();
    ShowLabels();
}

void IconPreview::ShowLabels() {
    m_Label13->setText(Ui(m_set.IconName));
    m_Label16->setText(QString::number(m_set.IconWidth));
    m_Label18->setText(QString::number(m_set.IconHeight));
    m_Label20->setText(QString::number(m_set.IconBpp));
    m_Label21->setText(QString::number(m_set.IconIndex) + QStringLiteral(" / ") + QString::number(m_set.IconCount));
}

}  // namespace tessolan
