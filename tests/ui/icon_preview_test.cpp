// The icon page on hand-made sets: what it draws and shows for the pixel form, the wrap-around,
// and the sets it must refuse safely (bad sizes, pixel text too short, no covering change). Which
// change covers a set and the stepping itself are the core's icon-set tool's (icon_set_test).
#include <QComboBox>
#include <QLabel>
#include <QTest>

#include "catalogue/catalogue.h"
#include "text/errors.h"
#include "ui/icon_preview.h"

using namespace tessolan;

namespace {

// Finds the page's widgets once, so that the tests can read them directly. The order of the
// members matters: preview must be built first, because the initialisers of the references below
// it search its children.
struct Preview {
    IconPreview preview;
    IconSurface& surface = Child<IconSurface>("Image1");
    QLabel& title = Child<QLabel>("Label13");
    QLabel& bpp = Child<QLabel>("Label20");
    QLabel& position = Child<QLabel>("Label21");

    template <class T>
    T& Child(const char* name) {
        // The lookup goes by object name and type together and the result is dereferenced at once,
        // so the name must belong to an existing child of type T.
        return *preview.findChild<T*>(QString::fromLatin1(name));
    }
};

// The text in To is hexadecimal, two digits for a byte, so the six digits of one pixel cover three
// bytes from the offset on.
TChangeRec Change(int32_t offset, std::string to) {
    TChangeRec c;
    c.Offset = offset;
    c.To = std::move(to);
    return c;
}

// One patch whose first data block has one set and the given pack changes.
Catalogue OneSet(TResmapRec set, std::vector<std::vector<TChangeRec>> packs) {
    // The tests reach the set as patch 0, set 0. Each inner vector becomes one pack in the order
    // given, and an empty outer vector gives a block without packs.
    Catalogue catalogue;
    TPatchRec patch;
    TDataRec data;
    data.Resmaps.push_back(std::move(set));
    for (auto& changes : packs) {
        TRespackRec pack;
        pack.Changes = std::move(changes);
        data.Respacks.push_back(std::move(pack));
    }
    patch.Data.push_back(std::move(data));
    catalogue.PatchRecs.push_back(std::move(patch));
    return catalogue;
}

TResmapRec Set(int32_t offset, int32_t width, int32_t height, int32_t count, const char* title = "set") {
    TResmapRec r;
    r.Offset = offset;
    r.Width = width;
    r.Height = height;
    r.Count = count;
    r.Title = title;
    r.Bpp = 24;
    return r;
}

// An empty result means that the action ended without an error. Only TessolanError is caught; an
// exception of another type passes through and fails the test.
QString ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const TessolanError& e) {
        return QString::fromStdString(e.what());
    }
    return {};
}

}  // namespace

class IconPreviewTest : public QObject {
    Q_OBJECT
private slots:
    void pixelForm_data();
    void pixelForm();
    void oneIconSetWrapsToItself();
    void zoomMagnifiesWithCrispPixels();
    void countZeroBecomesOne();
    void changeStartingBeforeTheSetIsCut();
    void laterPackSuppliesThePixels();
    void uncoveredSetShowsNothingOfThePreviousSet();
    void badPixelDigitStopsWithTheConversionError();
    void lastGroupCutToOneDigitIsRead();
    void refusedSets_data();
    void refusedSets();
    void shortOrEmptySetsKeepTheirSurface_data();
    void shortOrEmptySetsKeepTheirSurface();
};

void IconPreviewTest::pixelForm_data() {
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QColor>("color");
    QTest::newRow("red") << "FC0000" << QColor(252, 0, 0);
    // The six digits form one 24-bit number with six bits for a channel: red in bits 18 to 23,
    // green in 12 to 17, blue in 6 to 11. Here 0x03F000 sets bits 12 to 17, so green is 63, and 63
    // * 4 = 252 is the brightest value a channel reaches.
    QTest::newRow("green") << "03F000" << QColor(0, 252, 0);
    QTest::newRow("blue") << "000FC0" << QColor(0, 0, 252);
    // 0x3F fills bits 0 to 5, which belong to no channel, so the pixel stays black.
    QTest::newRow("low bits ignored") << "00003F" << QColor(0, 0, 0);
    QTest::newRow("lower case") << "ffffff" << QColor(252, 252, 252);
}

void IconPreviewTest::pixelForm() {
    QFETCH(QString, digits);
    QFETCH(QColor, color);
    Preview p;
    Catalogue c = OneSet(Set(0x10, 1, 1, 1), {{Change(0x10, digits.toStdString())}});
    p.preview.LoadSet(c, 0, 0);
    QCOMPARE(p.surface.Image().size(), QSize(1, 1));
    QCOMPARE(QColor(p.surface.Image().pixel(0, 0)), color);
    QCOMPARE(p.position.text(), QStringLiteral("1 / 1"));
    QCOMPARE(p.bpp.text(), QStringLiteral("24"));
}

void IconPreviewTest::oneIconSetWrapsToItself() {
    Preview p;
    Catalogue c = OneSet(Set(0, 1, 1, 1), {{Change(0, "FC0000")}});
    p.preview.LoadSet(c, 0, 0);
    // With a single icon, a further draw and a step back must both end on icon 1, not on 0 or 2.
    p.preview.DrawIcon();
    QCOMPARE(p.position.text(), QStringLiteral("1 / 1"));
    p.preview.StepBack();
    QCOMPARE(p.position.text(), QStringLiteral("1 / 1"));
}

void IconPreviewTest::zoomMagnifiesWithCrispPixels() {
    Preview p;
    p.preview.resize(640, 200);
    p.preview.show();
    // The zoom that fits depends on the size of the panel, which is settled once the window is
    // laid out and shown. Measuring before that would test a provisional size.
    QVERIFY(QTest::qWaitForWindowExposed(&p.preview));
    // One icon of 2 x 1: a red pixel, then a blue one.
    Catalogue c = OneSet(Set(0, 2, 1, 1), {{Change(0, "FC0000000003")}});
    p.preview.LoadSet(c, 0, 0);
    QCOMPARE(p.surface.Image().size(), QSize(2, 1));
    // By default the largest whole zoom the panel holds.
    const QRect room = p.surface.parentWidget()->contentsRect();
    const int fit = p.surface.Zoom();
    // The fixed choices below go up to 4, so a default above 4 makes sure that each of them really
    // changes the zoom.
    QVERIFY(fit > 4);
    QVERIFY(room.contains(p.surface.geometry()));
    // At zoom z the icon takes 2z x z, so one step more must overflow the panel in at least one
    // direction, with 4 pixels allowed for a margin. In a panel of 300 x 101, a fit of 97 passes
    // because 98 is more than 101 - 4.
    QVERIFY((fit + 1) * 2 > room.width() - 4 || (fit + 1) * 1 > room.height() - 4);
    QComboBox* zoom = p.preview.ZoomBox();
    const struct {
        int Index;
        int Zoom;
    } kChoices[] = {{1, 1}, {2, 2}, {3, 4}};
    // The last choice stays in force after the loop, so the picture grabbed below is 8 x 4: two
    // squares of 4 x 4 side by side.
    for (const auto& choice : kChoices) {
        zoom->setCurrentIndex(choice.Index);
        QCOMPARE(p.surface.Zoom(), choice.Zoom);
        QCOMPARE(p.surface.size(), QSize(2, 1) * choice.Zoom);
    }
    // At 4x each pixel is a 4 x 4 square of its own colour, with no blend at the edge.
    const QImage drawn = p.surface.grab().toImage();
    // The expected colours come from the surface's own image, so this part checks the magnifying
    // alone and not how digits become colours.
    const QColor red = QColor::fromRgb(p.surface.Image().pixel(0, 0));
    const QColor blue = QColor::fromRgb(p.surface.Image().pixel(1, 0));
    // If both pixels had the same colour, the checks at the edge would pass even with blending.
    QVERIFY(red != blue);
    QCOMPARE(drawn.pixelColor(0, 0), red);
    // (3, 3) is the last corner of the first square and (4, 0) the first column of the second, so
    // a smoothed or shifted edge would show at one of them.
    QCOMPARE(drawn.pixelColor(3, 3), red);
    QCOMPARE(drawn.pixelColor(4, 0), blue);
    QCOMPARE(drawn.pixelColor(7, 3), blue);
}

void IconPreviewTest::countZeroBecomesOne() {
    Preview p;
    Catalogue c = OneSet(Set(0, 1, 1, 0), {{Change(0, "FC0000")}});
    p.preview.LoadSet(c, 0, 0);
    QCOMPARE(p.position.text(), QStringLiteral("1 / 1"));
    // LoadSet corrects the count in the caller's catalogue, not just in the label, which is why
    // the catalogue here is not const.
    QCOMPARE(c.PatchRecs[0].Data[0].Resmaps[0].Count, 1);
}

void IconPreviewTest::changeStartingBeforeTheSetIsCut() {
    Preview p;
    // The set starts 4 bytes after the change, 0x104 - 0x100, so the first 8 digits, 11223344, are
    // cut and FC0000 is left as the pixel text.
    Catalogue c = OneSet(Set(0x104, 1, 1, 1), {{Change(0x100, "11223344FC0000")}});
    p.preview.LoadSet(c, 0, 0);
    QCOMPARE(p.preview.State().IconPixels, std::string("FC0000"));
    QCOMPARE(QColor(p.surface.Image().pixel(0, 0)), QColor(252, 0, 0));
}

void IconPreviewTest::laterPackSuppliesThePixels() {
    Preview p;
    // Both packs cover the set with different colours. The blue result shows that the later pack
    // wins.
    Catalogue c = OneSet(Set(0, 1, 1, 1), {{Change(0, "FC0000")}, {Change(0, "000FC0")}});
    p.preview.LoadSet(c, 0, 0);
    QCOMPARE(QColor(p.surface.Image().pixel(0, 0)), QColor(0, 0, 252));
}

void IconPreviewTest::uncoveredSetShowsNothingOfThePreviousSet() {
    Preview p;
    Catalogue covered = OneSet(Set(0, 1, 1, 1), {{Change(0, "FC0000")}});
    p.preview.LoadSet(covered, 0, 0);
    // The change covers bytes 0 to 2 and the set starts at 0x500, so no pixels are found. The
    // title still changes to the new set, but the position reads 0 / 0 in spite of a count of 4.
    Catalogue uncovered = OneSet(Set(0x500, 1, 1, 4, "lonely"), {{Change(0, "FC0000")}});
    p.preview.LoadSet(uncovered, 0, 0);
    QCOMPARE(p.position.text(), QStringLiteral("0 / 0"));
    QCOMPARE(p.title.text(), QStringLiteral("lonely"));
    QVERIFY(p.surface.Image().isNull() || p.surface.Image().size().isEmpty());
    p.preview.DrawIcon();  // the buttons keep it empty
    QCOMPARE(p.position.text(), QStringLiteral("0 / 0"));
    // A count of zero becomes one for a covered set, but without a pack the position must still
    // read 0 / 0.
    Catalogue noPack = OneSet(Set(0x500, 1, 1, 0), {});
    p.preview.LoadSet(noPack, 0, 0);
    QCOMPARE(p.position.text(), QStringLiteral("0 / 0"));
}

void IconPreviewTest::badPixelDigitStopsWithTheConversionError() {
    Preview p;
    // A good set is loaded first so that there are old texts and an old picture to compare with
    // after the failure.
    Catalogue good = OneSet(Set(0, 1, 1, 1), {{Change(0, "FC0000")}});
    p.preview.LoadSet(good, 0, 0);
    // The text is read in groups of two digits: FC, 00, 00 make the first pixel, then G1 fails as
    // the first group of the second. The error quotes that group with a $ before it.
    Catalogue bad = OneSet(Set(0, 2, 1, 1, "bad"), {{Change(0, "FC0000G10000")}});
    QCOMPARE(ErrorOf([&] { p.preview.LoadSet(bad, 0, 0); }), QStringLiteral("'$G1' is not a valid integer value"));
    // The pixel before the failure stays, the surface has the new size, the labels their old texts.
    QCOMPARE(p.surface.Image().size(), QSize(2, 1));
    QCOMPARE(QColor(p.surface.Image().pixel(0, 0)), QColor(252, 0, 0));
    QCOMPARE(p.title.text(), QStringLiteral("set"));
    QCOMPARE(p.preview.State().IconIndex, 1);
}

void IconPreviewTest::lastGroupCutToOneDigitIsRead() {
    Preview p;
    Catalogue c = OneSet(Set(0, 1, 1, 1), {{Change(0, "FC00000")}});  // 7 digits: the pixel is complete
    p.preview.LoadSet(c, 0, 0);
    QCOMPARE(p.preview.State().IconPixels, std::string("FC00000"));  // the whole text, odd digit included
    Catalogue cut;
    // The groups are FC, 00 and 0. A single digit is still a valid number, so the pixel is
    // complete and no error is raised.
    cut = OneSet(Set(0, 1, 1, 1), {{Change(0, "FC000")}});  // 2 bytes cover the set; last group "0"
    QCOMPARE(ErrorOf([&] { p.preview.LoadSet(cut, 0, 0); }), QString());
    QCOMPARE(QColor(p.surface.Image().pixel(0, 0)), QColor(252, 0, 0));
}

void IconPreviewTest::refusedSets_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("pixels");
    QTest::addColumn<QString>("error");
    // 100000 x 100000 pixels do not fit in 32 bits. The text holds one pixel, so the next group is
    // empty and the error quotes a bare $.
    QTest::newRow("huge size, short text") << 100000 << 100000 << "FC0000"
                                           << "'$' is not a valid integer value";
    QTest::newRow("huge size, bad digit") << 5000 << 5000 << "FC00ZZ"
                                          << "'$ZZ' is not a valid integer value";
}

void IconPreviewTest::refusedSets() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, pixels);
    QFETCH(QString, error);
    Preview p;
    Catalogue c = OneSet(Set(0, width, height, 1), {{Change(0, pixels.toStdString())}});
    QCOMPARE(ErrorOf([&] { p.preview.LoadSet(c, 0, 0); }), error);
    // The size of the set must not decide how large an image is made: whatever was drawn before
    // the error has to stay within 640 x 480 pixels.
    QVERIFY(p.surface.Image().width() * p.surface.Image().height() <= 640 * 480);
}

void IconPreviewTest::shortOrEmptySetsKeepTheirSurface_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("pixels");
    QTest::addColumn<QSize>("surface");
    QTest::addColumn<int>("drawn");  // red pixels from the top left
    QTest::addColumn<QString>("error");
    // A width of zero or a negative height is not an error: the surface is empty and no digit is
    // converted.
    QTest::newRow("zero width") << 0 << 4 << "FC0000" << QSize(0, 0) << 0 << QString();
    QTest::newRow("negative height") << 2 << -1 << "FC0000" << QSize(0, 0) << 0 << QString();
    QTest::newRow("text shorter than one icon")
        << 4 << 4 << "FC0000FC0000" << QSize(4, 4) << 2 << "'$' is not a valid integer value";
    // The third pixel has its first group, FC, but the next one is empty. A pixel that is not
    // complete is not drawn, so two are red and the third stays white.
    QTest::newRow("one pixel short") << 2 << 2 << "FC0000FC0000FC" << QSize(2, 2) << 2
                                     << "'$' is not a valid integer value";
    QTest::newRow("short text with a bad digit")
        << 4 << 4 << "FC00ZZ" << QSize(4, 4) << 0 << "'$ZZ' is not a valid integer value";
}

void IconPreviewTest::shortOrEmptySetsKeepTheirSurface() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, pixels);
    QFETCH(QSize, surface);
    QFETCH(int, drawn);
    QFETCH(QString, error);
    Preview p;
    Catalogue c = OneSet(Set(0, width, height, 1, "short"), {{Change(0, pixels.toStdString())}});
    QCOMPARE(ErrorOf([&] { p.preview.LoadSet(c, 0, 0); }), error);
    const QImage& image = p.surface.Image();
    // The clamp makes an image without a valid size compare equal to 0 x 0.
    QCOMPARE(QSize(qMax(0, image.width()), qMax(0, image.height())), surface);
    // Pixels are counted row by row: in a 4 x 4 surface, i = 5 is x = 1, y = 1. For an empty
    // surface the loop does not run, so there is no division by a zero width.
    for (int i = 0; i < surface.width() * surface.height(); ++i) {
        // Pixels the text did not reach must be white, not left with undefined contents.
        const QColor expected = i < drawn ? QColor(252, 0, 0) : QColor(Qt::white);
        QCOMPARE(QColor(image.pixel(i % surface.width(), i / surface.width())), expected);
    }
    // Without a failure the labels show the set; after one they keep their texts.
    QCOMPARE(p.title.text(), error.isEmpty() ? QStringLiteral("short") : QString());
}

QTEST_MAIN(IconPreviewTest)
#include "icon_preview_test.moc"
