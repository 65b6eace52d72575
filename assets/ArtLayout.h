/*
 * A compile-time table of positions on the page pictures, all in picture pixels on a 3008 by 1248
 * canvas, with one namespace for each page (amp, pre, post, eq, cab) plus the window chrome.
 * Parallel arrays pair up by index: dialX with dialLabels, channelRowY with channelNames,
 * synthDialX with synthLabels, and cityDials with cityLabels. The post section arrays are indexed
 * by section in the same order as sectionNames. Nothing is computed at run time, so any edit to a
 * number moves both the generated art and the control that sits on it.
 */
#pragma once

// Where the controls, glows and tints sit on each page picture, in the picture's own pixels.
// The art generator draws from this table and the pages place their controls from it, so the
// two cannot drift apart.
namespace qtx::art
{
// A position plus one size value; every cityDials entry uses 153, the same as pre::dialSize.
struct Seat { float x, y, size; };
// Two corners rather than origin and size, so the width is x2 - x1; amp::head is 2520 - 540 = 1980
// pixels wide.
struct Box { float x1, y1, x2, y2; };
// Unlike Box, this holds an extent (w, h) rather than a far corner.
struct Slit { float cx, cy, w, h; };

// The bench rigs size the pages at 1504 by 624 for a 1600-wide window, which is exactly half of
// this.
constexpr int pageWidth = 3008;
constexpr int pageHeight = 1248;

namespace amp
{
    constexpr Box head { 540, 200, 2520, 990 };
    constexpr Box nameplate { 1128, 241, 2162, 303 };
    constexpr Box valveWindow { 1240, 410, 2060, 590 };
    struct Valve { float x, y, halfWidth, height; };
    // The two outer valves are smaller (31 by 62) and sit lower (y 517) than the three inner ones
    // (45 by 97 at y 478).
    constexpr Valve valves[] { { 1297, 517, 31, 62 }, { 1457, 478, 45, 97 }, { 1651, 478, 45, 97 },
                               { 1847, 478, 45, 97 }, { 1999, 517, 31, 62 } };
    constexpr float jewelX = 2181, jewelY = 503, jewelRadius = 20;
    constexpr float dialY = 744, dialSize = 118;
    // Seven entries, one per dialLabels entry by index, about 198 pixels apart.
    constexpr float dialX[] { 972, 1170, 1368, 1565, 1762, 1961, 2160 };
    constexpr const char* dialLabels[] { "GAIN", "LOW", "LOW MID", "HIGH MID", "HIGH", "PRESENCE", "MASTER" };
    constexpr float labelY = 650;             // label band top; value badges live at y 808..842
    constexpr Box channelSwitch { 571, 587, 882, 931 };
    constexpr float channelLampX = 730;
    constexpr float channelRowY[] { 719, 759, 799 };
    constexpr const char* channelNames[] { "CLEAN", "CRUNCH", "LEAD" };
    constexpr Box octLatch { 2298, 451, 2492, 645 };
    constexpr Box powerRocker { 2380, 690, 2452, 807 };
    // Extends the rocker box by 28 pixels on each side and 23 pixels above and below.
    constexpr Box powerBounds { 2352, 667, 2480, 830 };
    // Three x, y pairs flattened into six floats.
    constexpr float triangle1[] { 736, 332, 809, 332, 772, 399 };
    constexpr float triangle2[] { 1473, 1133, 1536, 1133, 1505, 1195 };
    // Both meters lie within marginWidth of their edge: 68..92 on the left, and 2916..2940 inside
    // the 2848..3008 band on the right.
    constexpr Box inMeter { 68, 300, 92, 940 };
    constexpr Box outMeter { 2916, 300, 2940, 940 };
    constexpr float marginWidth = 160;
} // namespace amp

namespace pre
{
    constexpr Box synthPedal { 60, 250, 1470, 1110 };
    constexpr Box cityPedal { 1600, 250, 2960, 1110 };
    constexpr float offSeam = 1565;           // pre_off shows the unlit CITY from here on
    constexpr float synthDialY = 431, dialSize = 153;
    constexpr float synthDialX[] { 184, 413, 648, 885, 1123, 1359 };
    constexpr const char* synthLabels[] { "WAVE", "OCTAVE", "ARP", "PATTERN", "BRAAM", "DRY/WET" };
    constexpr float synthLabelY = 322;
    constexpr Box syncLatch { 679, 316, 786, 424 };
    constexpr Slit synthSlits[] { { 545, 614, 12, 61 }, { 941, 665, 12, 61 }, { 1068, 604, 12, 35 },
                                  { 1135, 604, 12, 35 }, { 1242, 678, 12, 69 }, { 843, 598, 82, 10 },
                                  { 409, 738, 52, 10 }, { 468, 782, 26, 9 } };
    constexpr float ledRadius = 29, switchDiameter = 149;
    constexpr float synthLedX = 760, ledY = 904, synthSwitchX = 760, switchY = 986;
    constexpr Box synthMode { 986, 977, 1316, 1048 };
    constexpr Seat cityDials[] { { 1737, 431, 153 }, { 1959, 431, 153 }, { 1737, 643, 153 },
                                 { 1959, 643, 153 }, { 1737, 860, 153 }, { 1960, 860, 153 } };
    constexpr const char* cityLabels[] { "CUTOFF", "HUM", "RESONANCE", "MEMORY", "SWEEP", "OUTPUT" };
    constexpr Box cityWindow { 2120, 370, 2850, 800 };
    constexpr Slit cityBars[] { { 2507, 381, 130, 12 }, { 2507, 786, 130, 12 }, { 2139, 650, 12, 69 },
                                { 2776, 576, 12, 95 } };
    struct Point { float x, y; };
    constexpr Point cityWarmPoints[] { { 2419, 572 }, { 2518, 555 }, { 2627, 585 } };
    constexpr Slit cityStrip { 2300, 959, 220, 38 };
    constexpr float cityLedX = 2505, citySwitchX = 2505;
    constexpr Box mixBar { 2592, 898, 2888, 981 };
    constexpr Box cityMode { 2690, 1041, 2883, 1113 };
} // namespace pre

namespace post
{
    constexpr Box mainScreen { 894, 84, 2126, 306 };
    constexpr float sectionLampX1 = 2408, sectionLampX2 = 2444;
    constexpr float sectionLampY[] { 224, 246, 268, 290 };
    constexpr const char* sectionNames[] { "HARMONICS", "TIME", "SPACE", "CHAOS" };
    constexpr float rockerX[] { 387, 1006, 1601, 2205 };
    constexpr float mixX[] { 532, 1150, 1741, 2348 };
    constexpr float mainX[] { 678, 1281, 1871, 2481 };
    constexpr float mixSize = 55, mainSize = 91;
    // The grid is four sections by six rows, and unused cells hold 0. rowCount says how many cells
    // in each section are real, and firstModule is its running sum (0, 6, 11, 16), so section s,
    // row r is module firstModule[s] + r, for 20 modules in all.
    constexpr float rowY[4][6] { { 486, 591, 691, 792, 893, 995 }, { 485, 591, 697, 802, 910, 0 },
                                 { 486, 593, 701, 810, 919, 0 }, { 486, 595, 712, 839, 0, 0 } };
    constexpr int rowCount[] { 6, 5, 5, 4 };
    constexpr int firstModule[] { 0, 6, 11, 16 };
    constexpr float headingY = 405;
    constexpr Box sectionScreens[] { { 374, 1072, 701, 1158 }, { 1026, 1017, 1299, 1152 },
                                     { 1615, 1017, 1878, 1155 }, { 2196, 1013, 2437, 1151 } };
    // Two x values and five y values per section, indexed like sectionNames.
    constexpr float lampStripX[4][2] { { 833, 860 }, { 1435, 1459 }, { 2039, 2061 }, { 2613, 2637 } };
    constexpr float lampStripY[4][5] { { 1077, 1096, 1117, 1138, 1159 }, { 1025, 1054, 1085, 1114, 1145 },
                                       { 1026, 1056, 1086, 1117, 1149 }, { 1027, 1055, 1083, 1112, 1140 } };
    constexpr Box unitLogo { 110, 96, 800, 300 };
} // namespace post

namespace eq
{
    constexpr Box statusBar { 1180, 136, 2140, 184 };
    constexpr Box panel { 300, 296, 2708, 898 };
    // Ten columns evenly spaced by (2488 - 520) / 9 ≈ 218.67, one per bandLabels entry.
    constexpr float columnX[] { 520, 738.7f, 957.3f, 1176, 1394.7f, 1613.3f, 1832, 2050.7f, 2269.3f, 2488 };
    constexpr const char* bandLabels[] { "31", "62", "125", "250", "500", "1K", "2K", "4K", "8K", "16K" };
    // Rows are 105 apart, with 0 dB at 590; the slot runs 33 pixels past the outer rows (347 and
    // 833).
    constexpr float dbY[] { 380, 485, 590, 695, 800 };
    constexpr const char* dbLabels[] { "+12", "+6", "0", "-6", "-12" };
    constexpr float slotTop = 347, slotBottom = 833;
    constexpr Seat shelves[] { { 700, 1046, 150 }, { 2308, 1046, 150 } };
    constexpr const char* shelfLabels[] { "LOW SHELF", "HIGH SHELF" };
    constexpr float pedalX = 1504, pedalY = 1046, pedalRadius = 62;
} // namespace eq

namespace cab
{
    // Two 1440-wide halves with a 32-pixel gap between them.
    constexpr Box slots[] { { 48, 24, 1488, 1224 }, { 1520, 24, 2960, 1224 } };
}

namespace chrome
{
    // A different canvas from the page pictures, 3200 by 1600.
    constexpr int width = 3200, height = 1600;
    constexpr float headerBottom = 128, railRight = 192, footerTop = 1376;
}
} // namespace qtx::art
