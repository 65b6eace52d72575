/*
 * Checks the embedded pictures and the Theme helpers that the pages paint with. One set of tests
 * decodes every asset in the table, checks its header, size and alpha shape, and compares the
 * seats of the art layout with the positions the pages give their controls. The others pin the
 * behaviour of Theme's fonts, grain frames, blur, alpha masks, glows, rescaling, glowing text,
 * colour easing and panel painting with worked pixel values. The font and grain tests acquire the
 * embedded fonts first and hold them for the duration of the test.
 */
#include <gtest/gtest.h>

#include "assets/ArtLayout.h"
#include "ui/pages/AmpPage.h"
#include "ui/Theme.h"
#include "ui/pages/PrePage.h"

#include <BinaryData.h>

namespace
{
using namespace qtx::ui;

// The decoded format a picture must have: a JPEG, or a PNG that is grey, RGB, or RGB with alpha.
enum class Kind { jpeg, grey, rgb, rgba };

struct AssetCase
{
    const char* name;
    const char* data;
    int size;
    Kind kind;
    int width, height;
};

// #id names the case, and id##Size pastes the size symbol of the same binary resource, so each row
// names the resource only once.
#define QTX_ASSET(id, kind, w, h) AssetCase { #id, BinaryData::id, BinaryData::id##Size, kind, w, h }

const AssetCase assetCases[] {
    QTX_ASSET (amp_aura_png, Kind::grey, 3008, 1248),
    QTX_ASSET (amp_base_jpg, Kind::jpeg, 3008, 1248),
    QTX_ASSET (amp_glow_png, Kind::grey, 3008, 1248),
    QTX_ASSET (amp_off_jpg, Kind::jpeg, 3008, 1248),
    QTX_ASSET (app_icon_png, Kind::rgb, 512, 512),
    QTX_ASSET (chrome_jpg, Kind::jpeg, 3200, 1600),
    QTX_ASSET (dial_amp_png, Kind::rgba, 400, 400),
    QTX_ASSET (dial_amp_glow_png, Kind::grey, 400, 400),
    QTX_ASSET (dial_city_png, Kind::rgba, 400, 400),
    QTX_ASSET (dial_ghost_png, Kind::rgba, 400, 400),
    QTX_ASSET (dial_ghost_glow_png, Kind::grey, 400, 400),
    QTX_ASSET (dial_post_png, Kind::rgba, 400, 400),
    QTX_ASSET (dial_post_glow_png, Kind::grey, 400, 400),
    QTX_ASSET (icon_amp_png, Kind::rgba, 112, 112),
    QTX_ASSET (icon_cab_png, Kind::rgba, 112, 112),
    QTX_ASSET (icon_eq_png, Kind::rgba, 112, 112),
    QTX_ASSET (icon_post_png, Kind::rgba, 112, 112),
    QTX_ASSET (icon_pre_png, Kind::rgba, 112, 112),
    QTX_ASSET (logo_png, Kind::rgba, 128, 115),
    QTX_ASSET (page_amp_jpg, Kind::jpeg, 3008, 1248),
    QTX_ASSET (page_dark_jpg, Kind::jpeg, 3008, 1248),
    QTX_ASSET (page_eq_jpg, Kind::jpeg, 3008, 1248),
    QTX_ASSET (page_post_jpg, Kind::jpeg, 3008, 1248),
    QTX_ASSET (page_pre_jpg, Kind::jpeg, 3008, 1248),
    QTX_ASSET (post_glow_png, Kind::grey, 3008, 1248),
    QTX_ASSET (pre_glow_png, Kind::grey, 3008, 1248),
    QTX_ASSET (pre_off_jpg, Kind::jpeg, 3008, 1248),
};

// PNG colour type and bit depth straight from the IHDR chunk: JUCE decodes grey as RGB.
int pngColourType (const AssetCase& a) { return (juce::uint8) a.data[25]; }
// Reads raw header bytes, so a case needs more than 25 bytes of data; the test checks size > 32
// before reading them.
int pngBitDepth (const AssetCase& a) { return (juce::uint8) a.data[24]; }

TEST (ThemeAssets, EveryPictureDecodesWithItsKindAndSize)
{
    for (const auto& a : assetCases)
    {
        SCOPED_TRACE (a.name);
        ASSERT_GT (a.size, 32);
        const auto image = juce::ImageFileFormat::loadFrom (a.data, (size_t) a.size);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), a.width);
        EXPECT_EQ (image.getHeight(), a.height);

        if (a.kind == Kind::jpeg)
        {
            // 0xff 0xd8 opens every JPEG stream, and JPEG has no alpha channel.
            EXPECT_EQ ((juce::uint8) a.data[0], 0xff);
            EXPECT_EQ ((juce::uint8) a.data[1], 0xd8);
            EXPECT_FALSE (image.hasAlphaChannel());
            continue;
        }

        // A PNG starts with a byte followed by the letters PNG.
        ASSERT_EQ (juce::String (a.data + 1, 3), "PNG");
        EXPECT_EQ (pngBitDepth (a), 8);
        // PNG colour types: 0 is grey, 2 is RGB, 6 is RGB with alpha. The type must come from the
        // header because JUCE decodes grey as RGB.
        const int expectedType = a.kind == Kind::grey ? 0 : a.kind == Kind::rgb ? 2 : 6;
        EXPECT_EQ (pngColourType (a), expectedType);
    }
}

TEST (ThemeAssets, IconsAndLogoHaveTransparentCornersAndAVisibleGlyph)
{
    for (const auto& a : assetCases)
    {
        const auto name = juce::String (a.name);
        if (! name.startsWith ("icon_") && name != "logo_png")
            continue;
        SCOPED_TRACE (a.name);
        const auto image = juce::ImageFileFormat::loadFrom (a.data, (size_t) a.size);
        // r and b are the last column and row, so the loop checks all four corner pixels.
        const int r = a.width - 1, b = a.height - 1;
        for (auto [x, y] : { std::pair { 0, 0 }, { r, 0 }, { 0, b }, { r, b } })
            EXPECT_EQ (image.getPixelAt (x, y).getAlpha(), 0);
        // Only the alpha shape is used: an opaque square would tint as a block, an empty one as nothing.
        int covered = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                covered += image.getPixelAt (x, y).getAlpha() > 127 ? 1 : 0;
        // Share of pixels more than half opaque; it must lie between 15 % and 85 % of the picture.
        const float share = (float) covered / (float) (a.width * a.height);
        EXPECT_GT (share, 0.15f);
        EXPECT_LT (share, 0.85f);
    }
}

TEST (ThemeAssets, DialsAreRoundKnobsFillingTheirSquare)
{
    for (const auto& a : assetCases)
    {
        const auto name = juce::String (a.name);
        if (! name.startsWith ("dial_") || name.contains ("glow"))
            continue;
        SCOPED_TRACE (a.name);
        const auto image = juce::ImageFileFormat::loadFrom (a.data, (size_t) a.size);
        // Near the corners of the 400 square a round knob leaves the pixels fully transparent.
        EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (397, 397).getAlpha(), 0);
        // The body reaches about 98 % of the square, so the veil never darkens the page beside it.
        EXPECT_EQ (image.getPixelAt (200, 200 - 190).getAlpha(), 255);
        EXPECT_EQ (image.getPixelAt (200 + 190, 200).getAlpha(), 255);
    }
}

juce::Image decode (const char* data, int size) { return juce::ImageFileFormat::loadFrom (data, (size_t) size); }

// Truncates the coordinates to whole pixels and reads red, which equals the grey level because
// JUCE decodes grey PNGs as RGB.
int grey (const juce::Image& mask, float x, float y) { return mask.getPixelAt ((int) x, (int) y).getRed(); }

TEST (ThemeAssets, ArtRegistersWithTheCodesLayout)
{
    namespace L = qtx::art;
    // The pre-FX page cross-fades to the unlit picture only right of the seam.
    const auto lit = decode (BinaryData::page_pre_jpg, BinaryData::page_pre_jpgSize);
    const auto off = decode (BinaryData::pre_off_jpg, BinaryData::pre_off_jpgSize);
    int differing = 0;
    // Samples every third pixel left of the seam; there the lit and unlit pictures must be
    // identical.
    for (int y = 0; y < lit.getHeight(); y += 3)
        for (int x = 0; x < (int) L::pre::offSeam; x += 3)
            differing += lit.getPixelAt (x, y) != off.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differing, 0);
    EXPECT_NE (lit.getPixelAt (2419, 572), off.getPixelAt (2419, 572));

    // The SYNTH glow never reaches the CITY half.
    const auto preGlow = decode (BinaryData::pre_glow_png, BinaryData::pre_glow_pngSize);
    int cityGlow = 0;
    // Every second pixel from x = 1470 to the right edge must be black in the pre-FX glow mask.
    for (int y = 0; y < preGlow.getHeight(); y += 2)
        for (int x = 1470; x < preGlow.getWidth(); x += 2)
            cityGlow += grey (preGlow, (float) x, (float) y) > 0 ? 1 : 0;
    EXPECT_EQ (cityGlow, 0);

    // Widgets light themselves: every mask is black where a dial sits.
    const auto ampGlow = decode (BinaryData::amp_glow_png, BinaryData::amp_glow_pngSize);
    const auto postGlow = decode (BinaryData::post_glow_png, BinaryData::post_glow_pngSize);
    // Dial centres must be black in the masks, so the mask adds no glow where a dial is drawn.
    for (float x : L::amp::dialX)
        EXPECT_EQ (grey (ampGlow, x, L::amp::dialY), 0);
    for (float x : L::pre::synthDialX)
        EXPECT_EQ (grey (preGlow, x, L::pre::synthDialY), 0);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < L::post::rowCount[c]; ++r)
        {
            EXPECT_EQ (grey (postGlow, L::post::mixX[c], L::post::rowY[c][r]), 0);
            EXPECT_EQ (grey (postGlow, L::post::mainX[c], L::post::rowY[c][r]), 0);
        }
    // ...and lit where the art promises a glow: the valves' filaments.
    for (const auto& v : L::amp::valves)
        EXPECT_GT (grey (ampGlow, v.x, v.y), 169);
}

// Where the pages place their controls, in each page's own design coordinates (from the page's own
// table where it has one, else typed in by hand), against the seats the art generator draws them
// at: a mistyped seat puts a dial beside its picture.
struct ArtFrame
{
    // Maps a page's design coordinates to art pixels: artX = (x + xOffset) / width * pageWidth and
    // artY = (y - top) / height * pageHeight. For example, with cab's frame, slot A's corner (24,
    // 12) lands at 24/1504 of the page's width and 12/624 of its height.
    double top, height, xOffset, width;
};

TEST (ThemeAssets, ArtSeatsMatchThePagesControlPositions)
{
    namespace L = qtx::art;
    using P = qtx::ui::PrePage::Layout;
    namespace A = qtx::ui::ampLayout;
    // The amp frame comes from the amp page's own table; the others are typed in.
    const ArtFrame amp { A::frame.top, A::frame.height, A::frame.xOffset, A::frame.width }, pre { 230, 1440, -230, 3470 }, post { 200, 1720, 136.8, 4145.6 },
                      eq { 0, 1248, 0, 3008 }, cab { 0, 624, 0, 1504 };

    struct Point { const char* what; const ArtFrame& frame; double x, y; float artX, artY; };
    const Point points[] {
        { "GAIN dial", amp, A::dialX[0], A::dialY, L::amp::dialX[0], L::amp::dialY },
        { "LOW MID dial", amp, A::dialX[2], A::dialY, L::amp::dialX[2], L::amp::dialY },
        { "MASTER dial", amp, A::dialX[6], A::dialY, L::amp::dialX[6], L::amp::dialY },
        { "channel switch top left", amp, A::channelSwitch[0], A::channelSwitch[1], L::amp::channelSwitch.x1, L::amp::channelSwitch.y1 },
        { "channel switch bottom right", amp, A::channelSwitch[2], A::channelSwitch[3], L::amp::channelSwitch.x2, L::amp::channelSwitch.y2 },
        { "CLEAN lamp", amp, A::channelLampX, A::channelLampY[0], L::amp::channelLampX, L::amp::channelRowY[0] },
        { "LEAD lamp", amp, A::channelLampX, A::channelLampY[2], L::amp::channelLampX, L::amp::channelRowY[2] },
        { "power rocker top left", amp, A::powerX - A::powerKeyWidth / 2, A::powerY - A::powerKeyHeight / 2, L::amp::powerRocker.x1, L::amp::powerRocker.y1 },
        { "power rocker bottom right", amp, A::powerX + A::powerKeyWidth / 2, A::powerY + A::powerKeyHeight / 2, L::amp::powerRocker.x2, L::amp::powerRocker.y2 },
        { "OCT latch top left", amp, A::octaveX - A::octaveSize / 2, A::octaveY - A::octaveSize / 2, L::amp::octLatch.x1, L::amp::octLatch.y1 },
        { "first valve", amp, A::valves[0].x, A::valves[0].y, L::amp::valves[0].x, L::amp::valves[0].y },
        { "middle valve", amp, A::valves[2].x, A::valves[2].y, L::amp::valves[2].x, L::amp::valves[2].y },
        { "jewel", amp, A::jewelX, A::jewelY, L::amp::jewelX, L::amp::jewelY },
        { "upper triangle", amp, A::upperTriangle[0], A::upperTriangle[1], L::amp::triangle1[0], L::amp::triangle1[1] },
        { "lower triangle", amp, A::lowerTriangle[4], A::lowerTriangle[5], L::amp::triangle2[4], L::amp::triangle2[5] },
        { "IN meter top", amp, A::inX * A::frame.width / A::pageUnits, A::frame.top + A::meterTop / 624 * A::frame.height, 0.5f * (L::amp::inMeter.x1 + L::amp::inMeter.x2), L::amp::inMeter.y1 },
        { "OUT meter bottom", amp, A::outX * A::frame.width / A::pageUnits, A::frame.top + A::meterBottom / 624 * A::frame.height, 0.5f * (L::amp::outMeter.x1 + L::amp::outMeter.x2), L::amp::outMeter.y2 },

        { "SYNTH WAVE dial", pre, P::synthDialX[0], P::synthDialY, L::pre::synthDialX[0], L::pre::synthDialY },
        { "SYNTH DRY/WET dial", pre, P::synthDialX[5], P::synthDialY, L::pre::synthDialX[5], L::pre::synthDialY },
        { "CITY CUTOFF dial", pre, P::cityDials[0].x, P::cityDials[0].y, L::pre::cityDials[0].x, L::pre::cityDials[0].y },
        { "CITY OUTPUT dial", pre, P::cityDials[5].x, P::cityDials[5].y, L::pre::cityDials[5].x, L::pre::cityDials[5].y },
        { "SYNC latch top left", pre, P::syncCentre.x - P::syncSize / 2, P::syncCentre.y - P::syncSize / 2,
          L::pre::syncLatch.x1, L::pre::syncLatch.y1 },
        { "SYNTH foot switch", pre, P::synthSwitchX, P::switchY, L::pre::synthSwitchX, L::pre::switchY },
        { "CITY foot switch", pre, P::citySwitchX, P::switchY, L::pre::citySwitchX, L::pre::switchY },
        { "SYNTH lamp", pre, P::synthSwitchX, P::ledY, L::pre::synthLedX, L::pre::ledY },
        { "SYNTH mode top left", pre, P::synthMode.x1, P::synthMode.y1, L::pre::synthMode.x1, L::pre::synthMode.y1 },
        { "CITY mode bottom right", pre, P::cityMode.x2, P::cityMode.y2, L::pre::cityMode.x2, L::pre::cityMode.y2 },
        { "MIX bar top left", pre, P::mixBar.x1, P::mixBar.y1, L::pre::mixBar.x1, L::pre::mixBar.y1 },
        { "first SYNTH light", pre, P::synthLights[0].x, P::synthLights[0].y, L::pre::synthSlits[0].cx, L::pre::synthSlits[0].cy },
        { "first CITY light", pre, P::cityLights[0].x, P::cityLights[0].y, L::pre::cityBars[0].cx, L::pre::cityBars[0].cy },
        { "first warm point", pre, P::warmPoints[0].x, P::warmPoints[0].y, L::pre::cityWarmPoints[0].x, L::pre::cityWarmPoints[0].y },

        { "SYNTH rocker", post, 396, 870, L::post::rockerX[0], L::post::rowY[0][0] },
        { "FORMANT main dial", post, 798, 1572, L::post::mainX[0], L::post::rowY[0][5] },
        { "MUTATE MIX dial", post, 1448, 1454, L::post::mixX[1], L::post::rowY[1][4] },
        { "SHIMMER main dial", post, 2442, 1467, L::post::mainX[2], L::post::rowY[2][4] },
        { "SINGULARITY rocker", post, 2902, 1357, L::post::rockerX[3], L::post::rowY[3][3] },
        { "main screen top left", post, 1095, 316, L::post::mainScreen.x1, L::post::mainScreen.y1 },
        { "main screen bottom right", post, 2793, 622, L::post::mainScreen.x2, L::post::mainScreen.y2 },
        { "harmonics screen top left", post, 378, 1678, L::post::sectionScreens[0].x1, L::post::sectionScreens[0].y1 },
        { "chaos screen bottom right", post, 3222, 1786, L::post::sectionScreens[3].x2, L::post::sectionScreens[3].y2 },
        { "first harmonics lamp", post, 1015 - 4, 1684, L::post::lampStripX[0][0], L::post::lampStripY[0][0] },
        { "last chaos lamp", post, 3493 + 4, 1771, L::post::lampStripX[3][1], L::post::lampStripY[3][4] },
        { "HARMONICS section lamp", post, 3186 - 4, 509, L::post::sectionLampX1, L::post::sectionLampY[0] },
        { "CHAOS section lamp", post, 3228 + 4, 600, L::post::sectionLampX2, L::post::sectionLampY[3] },

        { "fader panel top left", eq, 300, 296, L::eq::panel.x1, L::eq::panel.y1 },
        { "fader panel bottom right", eq, 2708, 898, L::eq::panel.x2, L::eq::panel.y2 },
        { "31 Hz at +12 dB", eq, 520, 380, L::eq::columnX[0], L::eq::dbY[0] },
        { "500 Hz at 0 dB", eq, 1394.6667, 590, L::eq::columnX[4], L::eq::dbY[2] },
        { "16 kHz at -12 dB", eq, 2488, 800, L::eq::columnX[9], L::eq::dbY[4] },
        { "LOW SHELF dial", eq, 700, 1046, L::eq::shelves[0].x, L::eq::shelves[0].y },
        { "HIGH SHELF dial", eq, 2308, 1046, L::eq::shelves[1].x, L::eq::shelves[1].y },
        { "EQ switch", eq, 1504, 1046, L::eq::pedalX, L::eq::pedalY },

        { "slot A top left", cab, 24, 12, L::cab::slots[0].x1, L::cab::slots[0].y1 },
        { "slot A bottom right", cab, 24 + 720, 12 + 600, L::cab::slots[0].x2, L::cab::slots[0].y2 },
        { "slot B top left", cab, 760, 12, L::cab::slots[1].x1, L::cab::slots[1].y1 },
        { "slot B bottom right", cab, 760 + 720, 12 + 600, L::cab::slots[1].x2, L::cab::slots[1].y2 },
    };

    // A size is a difference of two points, so it scales by the frame's width alone, with no
    // offset or top.
    struct Size { const char* what; const ArtFrame& frame; double size; float artSize; };
    const Size sizes[] {
        { "amp dial", amp, A::dialSize, L::amp::dialSize },    { "big valve height", amp, A::valves[1].height, L::amp::valves[1].height },
        { "jewel radius", amp, A::jewelRadius, L::amp::jewelRadius },     { "pedal dial", pre, P::dialSize, L::pre::dialSize },
        { "foot switch", pre, P::switchSize, L::pre::switchDiameter }, { "CITY light width", pre, P::cityLights[0].a, L::pre::cityBars[0].w },
        { "MIX dial", post, 76, L::post::mixSize },            { "module dial", post, 126, L::post::mainSize },
        { "shelf dial", eq, 150, L::eq::shelves[0].size },
    };

    // The generator keeps its seats in whole picture pixels, rounding an edge or a size.
    constexpr double tolerance = 1.0;
    for (const auto& p : points)
    {
        // Within one picture pixel on each axis, after mapping the page's design point through its
        // frame.
        EXPECT_NEAR (p.artX, (p.x + p.frame.xOffset) / p.frame.width * L::pageWidth, tolerance) << p.what;
        EXPECT_NEAR (p.artY, (p.y - p.frame.top) / p.frame.height * L::pageHeight, tolerance) << p.what;
    }
    for (const auto& s : sizes)
        EXPECT_NEAR (s.artSize, s.size / s.frame.width * L::pageWidth, tolerance) << s.what;
}

TEST (ThemeFonts, EmbeddedFacesLoadAsTheRightTypefaces)
{
    const auto fonts = Theme::acquireFonts();
    // Weights 0 to 3 choose the four embedded styles; -1 and 7 are out of range and clamp to the
    // nearest, Light and SemiBold.
    const struct { int weight; const char* style; } weights[] {
        { 0, "Light" }, { 1, "Regular" }, { 2, "Medium" }, { 3, "SemiBold" },
        { -1, "Light" }, { 7, "SemiBold" },
    };
    for (const auto& w : weights)
    {
        SCOPED_TRACE (w.weight);
        const auto f = Theme::font (12.0f, w.weight);
        EXPECT_EQ (f.getTypefaceName(), "Rajdhani");
        EXPECT_EQ (f.getTypefaceStyle(), w.style);
    }
    const auto mono = Theme::monoFont (12.0f);
    EXPECT_EQ (mono.getTypefaceName(), "Share Tech Mono");
    EXPECT_GT (mono.getStringWidthFloat ("W"), 0.0f);
    // A W and an i of equal width show that the face is monospaced.
    EXPECT_FLOAT_EQ (mono.getStringWidthFloat ("W"), mono.getStringWidthFloat ("i"));
}

TEST (ThemeFonts, HeightAndKerningFollowTheArguments)
{
    // A height below 1 clamps to 1: 0.5 here and -3 below. The extra kerning is passed through as
    // given.
    EXPECT_FLOAT_EQ (Theme::font (0.5f, 7, 0.0f).getHeight(), 1.0f);
    EXPECT_FLOAT_EQ (Theme::font (0.5f, 7, 0.0f).getExtraKerningFactor(), 0.0f);
    EXPECT_FLOAT_EQ (Theme::font (20.0f, 1, 0.2f).getHeight(), 20.0f);
    EXPECT_FLOAT_EQ (Theme::font (20.0f, 1, 0.2f).getExtraKerningFactor(), 0.2f);
    EXPECT_FLOAT_EQ (Theme::monoFont (-3.0f).getHeight(), 1.0f);
}

TEST (ThemeFonts, GrainFramesAreFixedAndIndexWraps)
{
    const auto fonts = Theme::acquireFonts();
    const auto frame = Theme::grainFrame (0);
    ASSERT_TRUE (frame.isValid());
    EXPECT_EQ (frame.getWidth(), 256);
    EXPECT_EQ (frame.getFormat(), juce::Image::ARGB);
    // Frame indexes wrap every six, so -1 is 5 and 6 is 0. Comparing pixel data pointers shows the
    // same stored image comes back each time.
    EXPECT_EQ (Theme::grainFrame (-1).getPixelData(), Theme::grainFrame (5).getPixelData());
    EXPECT_EQ (Theme::grainFrame (6).getPixelData(), frame.getPixelData());
    // Bright grains are capped lower than dark ones.
    int brightMax = 0, darkMax = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            const auto c = frame.getPixelAt (x, y);
            (c.getRed() > 0 ? brightMax : darkMax) = std::max (c.getRed() > 0 ? brightMax : darkMax, (int) c.getAlpha());
        }
    EXPECT_LE (brightMax, 141);
    EXPECT_GT (darkMax, brightMax);
}

juce::Image singlePixel (juce::Image::PixelFormat format, int size)
{
    juce::Image image (format, size, size, true);
    // One white pixel in the middle of a cleared square.
    image.setPixelAt (size / 2, size / 2, juce::Colours::white);
    return image;
}

TEST (ThemeImages, BoxBlurSpreadsAWhitePixelOverSevenBySevenWithoutCorners)
{
    for (auto format : { juce::Image::SingleChannel, juce::Image::ARGB })
    {
        SCOPED_TRACE ((int) format);
        auto image = singlePixel (format, 15);
        // Radius 1 gives three passes of a three-tap mean in each direction, so the spread reaches
        // 3 pixels each way. The 1D weights are 1, 3, 6, 7, 6, 3, 1 over 27, so a corner gets 255
        // / 729 of the centre pixel, about 0.35, which falls below one alpha step.
        Theme::boxBlur (image, 1);
        for (int y = 0; y < 15; ++y)
        {
            for (int x = 0; x < 15; ++x)
            {
                const int dx = std::abs (x - 7), dy = std::abs (y - 7);
                const bool inside = dx <= 3 && dy <= 3 && ! (dx == 3 && dy == 3);
                EXPECT_EQ (image.getPixelAt (x, y).getAlpha() > 0, inside) << x << "," << y;
            }
        }
        // 255 x (7/27)^2 after three passes of a three-tap mean in each direction.
        EXPECT_EQ (image.getPixelAt (7, 7).getAlpha(), 17);
    }

    auto untouched = singlePixel (juce::Image::SingleChannel, 5);
    // Radius 0 must change nothing.
    Theme::boxBlur (untouched, 0);
    EXPECT_EQ (untouched.getPixelAt (2, 2).getAlpha(), 255);
    EXPECT_EQ (untouched.getPixelAt (2, 1).getAlpha(), 0);
}

TEST (ThemeImages, AlphaMaskIsBrightnessTimesAlpha)
{
    // The brightness of a colour is its largest channel. So full red is 255, grey 128 at alpha 128
    // is 128 * 128 / 255, about 64, and transparent white or opaque black give 0.
    const struct { juce::Colour colour; int expected; } cases[] {
        { juce::Colour (0xffff0000), 255 },
        { juce::Colour ((juce::uint8) 128, (juce::uint8) 128, (juce::uint8) 128, (juce::uint8) 128), 64 },
        { juce::Colour (0x00ffffff), 0 },
        { juce::Colour (0xff000000), 0 },
    };
    for (const auto& c : cases)
    {
        juce::Image image (juce::Image::ARGB, 1, 1, true);
        image.setPixelAt (0, 0, c.colour);
        const auto mask = Theme::toAlphaMask (image);
        EXPECT_EQ (mask.getFormat(), juce::Image::SingleChannel);
        EXPECT_EQ (mask.getPixelAt (0, 0).getAlpha(), c.expected) << c.colour.toDisplayString (true);
    }

    juce::Image rgb (juce::Image::RGB, 1, 1, true);
    rgb.setPixelAt (0, 0, juce::Colour (0xff206040));
    // An RGB image has no alpha, so the mask is the largest channel, 0x60.
    EXPECT_EQ (Theme::toAlphaMask (rgb).getPixelAt (0, 0).getAlpha(), 0x60);

    const juce::Image single (juce::Image::SingleChannel, 2, 2, true);
    // A single-channel image comes back as it is, sharing its pixel data; an empty image gives an
    // empty mask and no glow.
    EXPECT_EQ (Theme::toAlphaMask (single).getPixelData(), single.getPixelData());
    EXPECT_FALSE (Theme::toAlphaMask ({}).isValid());
    EXPECT_FALSE (Theme::makeGlow ({}).isValid());
}

TEST (ThemeImages, GlowIsDarkBelowFortyPercentAndFullAboveSixtySixPercent)
{
    // Mask levels up to 104 give no glow, 105 gives 1, 136 gives 67, 168 gives 253, and 169 or
    // more give full glow.
    const struct { int in, out; } cases[] { { 0, 0 }, { 102, 0 }, { 104, 0 }, { 105, 1 }, { 136, 67 },
                                            { 168, 253 }, { 169, 255 }, { 255, 255 } };
    juce::Image mask (juce::Image::SingleChannel, (int) std::size (cases), 1, true);
    for (int i = 0; i < (int) std::size (cases); ++i)
        mask.setPixelAt (i, 0, juce::Colours::white.withAlpha ((juce::uint8) cases[i].in));
    const auto glow = Theme::makeGlow (mask);
    for (int i = 0; i < (int) std::size (cases); ++i)
        EXPECT_EQ (glow.getPixelAt (i, 0).getAlpha(), cases[i].out) << "mask " << cases[i].in;
}

TEST (ThemeImages, RescaleHalvesFirstAndLandsOnTheExactSize)
{
    const juce::Image art (juce::Image::RGB, 3008, 1248, true);
    const struct { int w, h, expectW, expectH; } cases[] {
        { 1504, 624, 1504, 624 }, { 1000, 415, 1000, 415 }, { 3008, 1248, 3008, 1248 }, { 0, -4, 1, 1 },
    };
    for (const auto& c : cases)
    {
        const auto out = Theme::rescaleImage (art, c.w, c.h);
        EXPECT_EQ (out.getWidth(), c.expectW);
        EXPECT_EQ (out.getHeight(), c.expectH);
    }
    // At its own size the image comes back sharing the same pixel data.
    EXPECT_EQ (Theme::rescaleImage (art, 3008, 1248).getPixelData(), art.getPixelData());
}

TEST (ThemeImages, RescalingIsRepeatableToTheLastPixel)
{
    // JUCE's resampler covers the last row and column only partly; they must not blend with
    // what the memory held before (here a white picture of the same size, just freed), or a
    // page's edge changes from one rebuild of its cache to the next.
    const auto art = juce::ImageCache::getFromMemory (BinaryData::pre_off_jpg, BinaryData::pre_off_jpgSize);
    for (const auto& size : { juce::Point<int> (1504, 624), juce::Point<int> (1000, 415) })
    {
        SCOPED_TRACE (size.toString());
        const auto first = Theme::rescaleImage (art, size.x, size.y);
        {
            // Allocated and freed between the two rescales, so memory reused by the second call
            // would hold white.
            juce::Image white (juce::Image::RGB, size.x, size.y, false);
            white.clear (white.getBounds(), juce::Colours::white);
        }
        const auto second = Theme::rescaleImage (art, size.x, size.y);
        int differing = 0;
        for (int y = 0; y < size.y; ++y)
            differing += first.getPixelAt (size.x - 1, y) != second.getPixelAt (size.x - 1, y) ? 1 : 0;
        for (int x = 0; x < size.x; ++x)
            differing += first.getPixelAt (x, size.y - 1) != second.getPixelAt (x, size.y - 1) ? 1 : 0;
        EXPECT_EQ (differing, 0);
    }
}

// A transparent 40 x 40 ARGB image to draw glows into.
juce::Image canvas() { return juce::Image (juce::Image::ARGB, 40, 40, true); }

// Counts pixels with any alpha at all.
int lit (const juce::Image& image)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            n += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    return n;
}

TEST (ThemeImages, RadialAndEllipticalGlowsDrawNothingAtTheirThresholds)
{
    // Alpha 0.002 and radius 0.5 are small enough to draw nothing; alpha above 1 still draws.
    const struct { float radius, alpha; bool draws; } cases[] {
        { 10, 0.002f, false }, { 0.5f, 1.0f, false }, { 10, 0.05f, true }, { 10, 3.0f, true },
    };
    for (const auto& c : cases)
    {
        auto image = canvas();
        {
            juce::Graphics g (image);
            drawRadialGlow (g, { 20, 20 }, c.radius, juce::Colours::red, c.alpha);
        }
        EXPECT_EQ (lit (image) > 0, c.draws) << c.radius << " " << c.alpha;
    }

    auto full = canvas();
    {
        juce::Graphics g (full);
        drawRadialGlow (g, { 20, 20 }, 10, juce::Colours::red, 5.0f);
    }
    // At alpha 5 and radius 10 the centre is nearly opaque, and 11 pixels out nothing is drawn.
    EXPECT_GE (full.getPixelAt (20, 20).getAlpha(), 220);
    EXPECT_EQ (full.getPixelAt (20, 31).getAlpha(), 0);

    auto flat = canvas();
    {
        juce::Graphics g (flat);
        // A 16 x 4 ellipse: 12 pixels to the right of the centre is lit, while 6 pixels below it
        // is not.
        drawEllipticalGlow (g, { 20, 20 }, 16, 4, juce::Colours::red, 1.0f);
    }
    EXPECT_GT (flat.getPixelAt (32, 20).getAlpha(), 0);
    EXPECT_EQ (flat.getPixelAt (20, 26).getAlpha(), 0);
}

TEST (ThemeImages, GlowImageLayersFollowTheLevel)
{
    juce::Image glow (juce::Image::SingleChannel, 4, 4, false);
    glow.clear (glow.getBounds(), juce::Colours::white);
    // The level sets the layer's opacity: 0.5 gives about 128, and 4 clamps to full. A negative
    // level or one of 0.002 draws nothing.
    const struct { float level; int alpha; } cases[] { { -1.0f, 0 }, { 0.002f, 0 }, { 0.5f, 128 }, { 4.0f, 255 } };
    for (const auto& c : cases)
    {
        juce::Image target (juce::Image::ARGB, 4, 4, true);
        {
            juce::Graphics g (target);
            Theme::drawGlowImage (g, glow, {}, juce::Colours::red, c.level);
        }
        EXPECT_NEAR (target.getPixelAt (1, 1).getAlpha(), c.alpha, 1) << c.level;
    }
}

TEST (ThemeText, GlowTextPadsItsMaskByThreeRadii)
{
    const auto fonts = Theme::acquireFonts();
    const juce::Rectangle<float> area (20, 20, 40, 20);
    const auto render = [&] (float alpha, float radius)
    {
        juce::Image image (juce::Image::ARGB, 100, 60, true);
        juce::Graphics g (image);
        Theme::glowText (g, "II", area, Theme::font (20, 3), juce::Justification::centred, juce::Colours::white,
                         juce::Colours::red, alpha, radius);
        return image;
    };
    // Alpha 0 draws the text with no glow. The next loop shows that radius 0.9 at alpha 0.8, and
    // radius 5 at alpha 0, match the plain text exactly.
    const auto plain = render (0.0f, 2.4f);
    EXPECT_GT (lit (plain), 0);
    for (const auto& same : { render (0.8f, 0.9f), render (0.0f, 5.0f) })
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 100; ++x)
                ASSERT_EQ (same.getPixelAt (x, y), plain.getPixelAt (x, y));

    const auto glowing = render (1.0f, 2.4f);
    EXPECT_GT (lit (glowing), lit (plain));
    // Radius 2.4 pads by 8 pixels: nothing glows further out than that.
    const auto padded = area.expanded (8);
    for (int y = 0; y < 60; ++y)
    {
        for (int x = 0; x < 100; ++x)
        {
            if (! padded.contains ((float) x + 0.5f, (float) y + 0.5f))
            {
                ASSERT_EQ (glowing.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
            }
        }
    }
}

TEST (ThemePalette, EasedAccentReachesItsTargetExactly)
{
    for (int from = 0; from < 3; ++from)
    {
        for (int to = 0; to < 3; ++to)
        {
            auto c = Theme::channelAccent[from];
            int ticks = 0;
            // Easing by a quarter at each tick must land exactly on the target in fewer than 30
            // ticks, for all nine pairs of channel accents, the same one included.
            while (c != Theme::channelAccent[to] && ticks < 100)
            {
                c = Theme::easeColour (c, Theme::channelAccent[to], 0.25f);
                ++ticks;
            }
            EXPECT_EQ (c, Theme::channelAccent[to]);
            EXPECT_LT (ticks, 30);
        }
    }
    // The first step moves a quarter of the way, as the float easing does.
    const auto step = Theme::easeColour (juce::Colour (0xff000000), juce::Colour (0xffc8c8c8), 0.25f);
    // A quarter of the way from 0 to 200 is 50.
    EXPECT_EQ (step.getRed(), 50);
}

TEST (ThemePanel, WithoutAParentThePanelIsPlainInk)
{
    juce::Component orphan;
    orphan.setBounds (0, 0, 8, 8);
    juce::Image image (juce::Image::ARGB, 8, 8, true);
    {
        juce::Graphics g (image);
        // A component with no parent is filled with plain ink.
        Theme::paintPanel (g, orphan);
    }
    EXPECT_EQ (image.getPixelAt (4, 4), Theme::ink);

    juce::Component parent, child;
    parent.setBounds (0, 0, 1600, 800);
    parent.addAndMakeVisible (child);
    child.setBounds (0, 0, 1600, 64);
    juce::Image header (juce::Image::ARGB, 1600, 64, true);
    {
        juce::Graphics g (header);
        Theme::paintPanel (g, child);
    }
    // A header inside a 1600 x 800 parent is painted fully opaque and differs from plain ink at
    // its middle.
    EXPECT_EQ (header.getPixelAt (800, 32).getAlpha(), 255);
    EXPECT_NE (header.getPixelAt (800, 32), Theme::ink);
}
} // namespace
