#include "icon_preview.h"

#include <QLabel>
#include <QPainter>

#include "catalogue/catalogue.h"
#include "patchdef/icon_pixels.h"
#include "text/errors.h"
#include "text/text_utils.h"

namespace tessolan {

IconSurface::IconSurface(QWidget* parent) : QWidget(parent), m_image(640, 480, QImage::Format_RGB32) {
    m_image.fill(Qt::white);
    setFixedSize(m_image.size());
}

void IconSurface::Clear() {
    m_image.fill(Qt::white);
    update();
}

void IconSurface::Resize(int width, int height) {
    if (width != m_image.width() || height != m_image.height()) {
        m_image = QImage(width, height, QImage::Format_RGB32);
        m_image.fill(Qt::white);
        setFixedSize(width, height);
    }
    update();
}

void IconSurface::SetPixel(int x, int y, QColor color) {
    if (x < m_image.width() && y < m_image.height()) {
        m_image.setPixel(x, y, color.rgb());
    }
}

void IconSurface::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.drawImage(0, 0, m_image);
}

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// One two-digit group of the pixel text read as a hexadecimal number; a group the text ends
// before, or one that is not hexadecimal, fails with the conversion error of "$" and the group.
uint8_t ReadGroup(const std::string& pixels, std::size_t pos) {
    if (pos + 2 <= pixels.size()) {
        const int high = HexDigit(pixels[pos]);
        const int low = HexDigit(pixels[pos + 1]);
        if (high >= 0 && low >= 0) {
            return static_cast<uint8_t>(high * 16 + low);
        }
    }
    const std::string group = pos < pixels.size() ? pixels.substr(pos, 2) : std::string();
    return static_cast<uint8_t>(StrToInt("$" + group));
}

}  // namespace

IconPreview::IconPreview(const Widgets& widgets) : m_w(widgets) {}

void IconPreview::LoadSet(Catalogue& catalogue, int32_t p, int32_t iconNo) {
    TDataRec& data = catalogue.PatchRecs.at(static_cast<std::size_t>(p)).Data.at(0);
    TResmapRec& set = data.Resmaps.at(static_cast<std::size_t>(iconNo));
    IconWidth = set.Width;
    IconHeight = set.Height;
    IconBpp = set.Bpp;
    bool covered = false;
    for (const TRespackRec& pack : data.Respacks) {
        for (const TChangeRec& change : pack.Changes) {
            if (set.Count == 0) {
                set.Count = 1;
            }
            const int64_t start = change.Offset;
            const int64_t end = start + static_cast<int64_t>(change.To.size() / 2);
            if (start <= set.Offset && set.Offset < end) {
                IconPixels = change.To.substr(static_cast<std::size_t>(2 * (set.Offset - start)));
                covered = true;
            }
        }
    }
    // A set no change covers has no pixels of its own; it must not show the previous set's.
    if (!covered) {
        IconPixels.clear();
    }
    m_covered = covered;
    IconCount = covered ? set.Count : 0;
    IconName = set.Title;
    IconIndex = 0;
    DrawIcon();
}

void IconPreview::DrawIcon() {
    if (IconIndex < 0) {
        IconIndex = IconCount;
    } else {
        ++IconIndex;
    }
    if (IconIndex > IconCount) {
        IconIndex = 1;
    }
    m_w.Image1->Clear();
    if (!m_covered) {
        IconIndex = 0;
        m_w.Image1->Resize(0, 0);
        ShowLabels();
        return;
    }
    if (IconWidth <= 0 || IconHeight <= 0) {
        m_w.Image1->Resize(0, 0);
        throw TessolanError("Invalid icon size: " + std::to_string(IconWidth) + " x " + std::to_string(IconHeight));
    }
    const int64_t iconChars = int64_t{IconWidth} * IconHeight * 6;
    const int64_t base = (int64_t{IconIndex} - 1) * iconChars;
    const auto available = static_cast<int64_t>(IconPixels.size());
    // The last group of an icon may be cut to one digit; anything shorter is not one icon.
    if (base < 0 || available < base + iconChars - 1) {
        // No surface of the stated size: report the first group that fails, as drawing would.
        m_w.Image1->Resize(0, 0);
        for (int64_t pos = std::max<int64_t>(base, 0);; pos += 2) {
            ReadGroup(IconPixels, static_cast<std::size_t>(pos));
        }
    }
    m_w.Image1->Resize(IconWidth, IconHeight);
    const auto start = static_cast<std::size_t>(base);
    for (int32_t y = 0; y < IconHeight; ++y) {
        for (int32_t x = 0; x < IconWidth; ++x) {
            const std::size_t pos = start + (static_cast<std::size_t>(y) * static_cast<std::size_t>(IconWidth) +
                                             static_cast<std::size_t>(x)) * 6;
            const uint8_t b1 = ReadGroup(IconPixels, pos);
            const uint8_t b2 = ReadGroup(IconPixels, pos + 2);
            const uint8_t b3 = ReadGroup(IconPixels, pos + 4);
            const IconRgb rgb = DecodeIconPixel(b1, b2, b3);
            m_w.Image1->SetPixel(x, y, QColor(rgb.Red, rgb.Green, rgb.Blue));
        }
    }
    ShowLabels();
}

void IconPreview::StepBack() {
    IconIndex -= 2;
    DrawIcon();
}

void IconPreview::ShowLabels() {
    m_w.Label13->setText(QString::fromStdString(Cp1251ToUtf8(IconName)));
    m_w.Label16->setText(QString::number(IconWidth));
    m_w.Label18->setText(QString::number(IconHeight));
    m_w.Label20->setText(QString::number(IconBpp));
    m_w.Label21->setText(QString::number(IconIndex) + QStringLiteral(" / ") + QString::number(IconCount));
}

}  // namespace tessolan
