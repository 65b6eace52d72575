#pragma once

// Where the K-7730 page puts things, in its design pixels (the page picture's coordinates under
// the page's design frame). The twenty modules sit in four section columns.
namespace qtx::ui::postLayout
{
struct Box
{
    float x1, y1, x2, y2;
};

constexpr int numSections = 4;
constexpr int lampsPerStrip = 5;
constexpr int firstModule[numSections + 1] { 0, 6, 11, 16, 20 };

constexpr float rockerX[numSections] { 396, 1250, 2069, 2902 };
constexpr float mixX[numSections] { 596, 1448, 2262, 3099 };
constexpr float mainX[numSections] { 798, 1628, 2442, 3283 };
constexpr float rockerRaise = 5;          // the rocker sits this far above its row
constexpr float rockerWidth = 83.2f, rockerHeight = 93.6f;
constexpr float rockerFaceWidth = 52, rockerFaceHeight = 72;
constexpr float mixSize = 76, mainSize = 126;

/** Row centre y of each module, in module order. */
constexpr float rowY[20] { 870, 1014, 1153, 1291, 1431, 1572, 869,  1014, 1160, 1306,
                           1454, 870, 1017, 1166, 1316, 1467, 870, 1020, 1181, 1357 };

constexpr float lampStripX[numSections][2] { { 1015, 1045 }, { 1845, 1870 }, { 2677, 2700 }, { 3468, 3493 } };
constexpr float lampY[numSections][lampsPerStrip] { { 1684, 1711, 1739, 1768, 1797 },
                                                    { 1612, 1653, 1695, 1735, 1778 },
                                                    { 1614, 1655, 1697, 1739, 1783 },
                                                    { 1616, 1654, 1692, 1732, 1771 } };
constexpr float lampMargin = 4;           // a lamp is its strip's x range and its y, grown by this

constexpr Box sectionScreens[numSections] { { 378, 1678, 829, 1796 }, { 1277, 1602, 1654, 1788 },
                                            { 2089, 1602, 2451, 1792 }, { 2890, 1596, 3222, 1786 } };
constexpr Box mainScreen { 1095, 316, 2793, 622 };
constexpr float sectionLampX[2] { 3186, 3228 };
constexpr float sectionLampY[numSections] { 509, 539, 569, 600 };

constexpr int sectionOf (int module)
{
    int section = 0;
    while (section + 1 < numSections && module >= firstModule[section + 1])
        ++section;
    return section;
}
} // namespace qtx::ui::postLayout
