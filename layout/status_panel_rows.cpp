// The rows of the left bar and of the bottom panel at their design sizes:
// PanelLeft 74 x 579, PanelDown 805 x 115. Where a row departs from the
// control's design bounds it says so.
#include "layout/status_panel_layout.h"

namespace {

// The buttons' tops rise by 70, from 20 to 440, so a button 68 high leaves a gap of 2, and each
// picture starts 4 below the top of its button. Rows that name SpeedButton1 or Image321 copy that
// control's horizontal stream yet still spell out its left and width, because the two must match:
// changing {1, 72} in the first button means changing it in the other six as well. Both sources
// stand above the rows that name them. Fields left out at the end of a row take their defaults, so
// these rows have no share and no lamp size.
constexpr panel_layout_row_t left_rows[] = {
    {"PanelLeft", "LabelMenu", {4, 41}, {2, 16}, 16},
    {"PanelLeft", "SpeedButton1", {1, 72}, {20, 68}, 0},
    {"PanelLeft", "SpeedButton2", {1, 72}, {90, 68}, 0, "SpeedButton1", {}, {}},
    {"PanelLeft", "SpeedButton3", {1, 72}, {160, 68}, 0, "SpeedButton1", {}, {}},
    {"PanelLeft", "SpeedButton4", {1, 72}, {230, 68}, 0, "SpeedButton1", {}, {}},
    {"PanelLeft", "SpeedButton5", {1, 72}, {300, 68}, 0, "SpeedButton1", {}, {}},
    {"PanelLeft", "SpeedButton6", {1, 72}, {370, 68}, 0, "SpeedButton1", {}, {}},
    {"PanelLeft", "SpeedButton7", {1, 72}, {440, 68}, 0, "SpeedButton1", {}, {}},
    {"PanelLeft", "Image321", {4, 64}, {24, 58}, 0},
    {"PanelLeft", "Image322", {4, 64}, {94, 58}, 0, "Image321", {}, {}},
    {"PanelLeft", "Image323", {4, 64}, {164, 58}, 0, "Image321", {}, {}},
    {"PanelLeft", "Image324", {4, 64}, {234, 58}, 0, "Image321", {}, {}},
    {"PanelLeft", "Image325", {4, 64}, {304, 58}, 0, "Image321", {}, {}},
    {"PanelLeft", "Image326", {4, 64}, {374, 58}, 0, "Image321", {}, {}},
    {"PanelLeft", "Image327", {4, 64}, {444, 58}, 0, "Image321", {}, {}},
};

// Rows departing from the design: each level lamp and the fuel lamp fill
// their small panels but are keyed by PanelP1; AbBarPasLevel is 16 high (18
// in the design); ImageObdBrak 1, 44 (0, 40); the trim captions 25 wide (32);
// LabelFirmSoft and LabelCanStatus at top 0 (1); LabelWorkTime at 574 (576).
constexpr panel_layout_row_t down_rows[] = {
    // The frame of the bottom panel: six instrument panels, progress bar, status line.
    {"PanelDown", "PanelP1", {15, 69}, {1, 85}, 0},
    {"PanelDown", "PanelP2", {99, 112}, {1, 85}, 0, {}, "PanelP1", {}},
    {"PanelDown", "PanelP3", {226, 146}, {1, 85}, 0, {}, "PanelP1", {}},
    {"PanelDown", "PanelP4", {387, 146}, {1, 85}, 0, {}, "PanelP1", {}},
    {"PanelDown", "PanelP5", {548, 124}, {1, 85}, 0, {}, "PanelP1", {}},
    {"PanelDown", "PanelP6", {687, 104}, {1, 85}, 0, {}, "PanelP1", {}},
    {"PanelDown", "ProgressBar1", {0, 805}, {86, 8}, 0},
    {"PanelDown", "PanelStatus", {0, 805}, {95, 18}, 0},
    // Tank (69 x 85): picture, five lamps each filling its small panel, fuel lamp and switch, level bar.
    {"PanelP1", "Image2", {10, 49}, {0, 10}, 0},
    {"PanelP1", "PanelLedPasLev1", {5, 10}, {10, 7}, 0},
    {"PanelP1", "AbLedPasLev1", {0, 10}, {0, 7}, 0, {}, {}, {}, {10, 7}},
    {"PanelP1", "PanelLedPasLev2", {17, 10}, {10, 7}, 0, {}, "PanelLedPasLev1", {}},
    {"PanelP1", "AbLedPasLev2", {0, 10}, {0, 7}, 0, {}, "AbLedPasLev1", {}, {10, 7}},
    {"PanelP1", "PanelLedPasLev3", {29, 10}, {10, 7}, 0, {}, "PanelLedPasLev1", {}},
    {"PanelP1", "AbLedPasLev3", {0, 10}, {0, 7}, 0, {}, "AbLedPasLev1", {}, {10, 7}},
    {"PanelP1", "PanelLedPasLev4", {41, 10}, {10, 7}, 0, {}, "PanelLedPasLev1", {}},
    {"PanelP1", "AbLedPasLev4", {0, 10}, {0, 7}, 0, {}, "AbLedPasLev1", {}, {10, 7}},
    {"PanelP1", "PanelLedPasLev5", {53, 10}, {10, 7}, 0, {}, "PanelLedPasLev1", {}},
    {"PanelP1", "AbLedPasLev5", {0, 10}, {0, 7}, 0, {}, "AbLedPasLev1", {}, {10, 7}},
    {"PanelP1", "PanelLED_BG", {5, 22}, {26, 8}, 0},
    {"PanelP1", "AbLED_BG", {0, 22}, {0, 8}, 0, {}, {}, {}, {22, 8}},
    {"PanelP1", "BitBtn1", {31, 34}, {19, 22}, 16},
    {"PanelP1", "LabelPasLevel2", {4, 62}, {46, 16}, 12},
    {"PanelP1", "AbBarPasLevel", {3, 63}, {65, 16}, 14},
    // Engine (112 x 85): captions on the left, bars on the right.
    {"PanelP2", "LabelPasRpm", {3, 50}, {3, 24}, 18},
    {"PanelP2", "AbBarPasRpm", {55, 54}, {3, 24}, 20},
    {"PanelP2", "LabelPasVac", {3, 50}, {30, 24}, 18, "LabelPasRpm", {}, {}},
    {"PanelP2", "AbBarPasVacum", {55, 54}, {30, 24}, 20, "AbBarPasRpm", {}, {}},
    {"PanelP2", "LabelLambda2", {3, 50}, {57, 24}, 22},
    {"PanelP2", "AbBarPasL", {55, 54}, {57, 24}, 20, "AbBarPasRpm", {}, {}},
    // Cylinders 1 to 4 (146 x 85); 5 to 8 in PanelP4 share their rows.
    {"PanelP3", "LabelPasInj1", {0, 10}, {0, 20}, 18},
    {"PanelP3", "AbBarPasB1", {11, 45}, {0, 20}, 18, {}, "LabelPasInj1", {}},
    {"PanelP3", "AbColBitBtnPasEmu1", {56, 39}, {0, 20}, 18, {}, "LabelPasInj1", {}},
    {"PanelP3", "AbBarPasG1", {96, 48}, {0, 20}, 18, {}, "LabelPasInj1", {}},
    {"PanelP3", "LabelPasInj2", {0, 10}, {21, 20}, 18, "LabelPasInj1", {}, {}},
    {"PanelP3", "AbBarPasB2", {11, 45}, {21, 20}, 18, "AbBarPasB1", "LabelPasInj2", {}},
    {"PanelP3", "AbColBitBtnPasEmu2", {56, 39}, {21, 20}, 18, "AbColBitBtnPasEmu1", "LabelPasInj2", {}},
    {"PanelP3", "AbBarPasG2", {96, 48}, {21, 20}, 18, "AbBarPasG1", "LabelPasInj2", {}},
    {"PanelP3", "LabelPasInj3", {0, 10}, {42, 20}, 18, "LabelPasInj1", {}, {}},
    {"PanelP3", "AbBarPasB3", {11, 45}, {42, 20}, 18, "AbBarPasB1", "LabelPasInj3", {}},
    {"PanelP3", "AbColBitBtnPasEmu3", {56, 39}, {42, 20}, 18, "AbColBitBtnPasEmu1", "LabelPasInj3", {}},
    {"PanelP3", "AbBarPasG3", {96, 48}, {42, 20}, 18, "AbBarPasG1", "LabelPasInj3", {}},
    {"PanelP3", "LabelPasInj4", {0, 10}, {63, 20}, 18, "LabelPasInj1", {}, {}},
    {"PanelP3", "AbBarPasB4", {11, 45}, {63, 20}, 18, "AbBarPasB1", "LabelPasInj4", {}},
    {"PanelP3", "AbColBitBtnPasEmu4", {56, 39}, {63, 20}, 18, "AbColBitBtnPasEmu1", "LabelPasInj4", {}},
    {"PanelP3", "AbBarPasG4", {96, 48}, {63, 20}, 18, "AbBarPasG1", "LabelPasInj4", {}},
    {"PanelP4", "LabelPasInj5", {0, 0}, {0, 0}, 0, {}, {}, "LabelPasInj1"},
    {"PanelP4", "AbBarPasB5", {0, 0}, {0, 0}, 0, {}, {}, "AbBarPasB1"},
    {"PanelP4", "AbColBitBtnPasEmu5", {0, 0}, {0, 0}, 0, {}, {}, "AbColBitBtnPasEmu1"},
    {"PanelP4", "AbBarPasG5", {0, 0}, {0, 0}, 0, {}, {}, "AbBarPasG1"},
    {"PanelP4", "LabelPasInj6", {0, 0}, {0, 0}, 0, {}, {}, "LabelPasInj2"},
    {"PanelP4", "AbBarPasB6", {0, 0}, {0, 0}, 0, {}, {}, "AbBarPasB2"},
    {"PanelP4", "AbColBitBtnPasEmu6", {0, 0}, {0, 0}, 0, {}, {}, "AbColBitBtnPasEmu2"},
    {"PanelP4", "AbBarPasG6", {0, 0}, {0, 0}, 0, {}, {}, "AbBarPasG2"},
    {"PanelP4", "LabelPasInj7", {0, 0}, {0, 0}, 0, {}, {}, "LabelPasInj3"},
    {"PanelP4", "AbBarPasB7", {0, 0}, {0, 0}, 0, {}, {}, "AbBarPasB3"},
    {"PanelP4", "AbColBitBtnPasEmu7", {0, 0}, {0, 0}, 0, {}, {}, "AbColBitBtnPasEmu3"},
    {"PanelP4", "AbBarPasG7", {0, 0}, {0, 0}, 0, {}, {}, "AbBarPasG3"},
    {"PanelP4", "LabelPasInj8", {0, 0}, {0, 0}, 0, {}, {}, "LabelPasInj4"},
    {"PanelP4", "AbBarPasB8", {0, 0}, {0, 0}, 0, {}, {}, "AbBarPasB4"},
    {"PanelP4", "AbColBitBtnPasEmu8", {0, 0}, {0, 0}, 0, {}, {}, "AbColBitBtnPasEmu4"},
    {"PanelP4", "AbBarPasG8", {0, 0}, {0, 0}, 0, {}, {}, "AbBarPasG4"},
    // Pressure and temperatures (124 x 85).
    {"PanelP5", "LabelPasDif", {3, 63}, {3, 24}, 18},
    {"PanelP5", "AbBarPasDifP", {68, 53}, {3, 24}, 20},
    {"PanelP5", "LabelTempG", {3, 63}, {30, 24}, 18, "LabelPasDif", {}, {}},
    {"PanelP5", "AbBarPasTg", {68, 53}, {30, 24}, 20, "AbBarPasDifP", {}, {}},
    {"PanelP5", "LabelTempR", {3, 63}, {57, 24}, 18, "LabelPasDif", {}, {}},
    {"PanelP5", "AbBarPasTr", {68, 53}, {57, 24}, 20, "AbBarPasDifP", {}, {}},
    // OBD (104 x 85): the link pictures at one place over the two trims.
    {"PanelP6", "ImageObdBrak", {30, 44}, {1, 44}, 0},
    {"PanelP6", "ImageObdOK", {0, 0}, {0, 0}, 0, {}, {}, "ImageObdBrak"},
    {"PanelP6", "LabelKorektaST", {1, 25}, {46, 18}, 18},
    {"PanelP6", "EditObdKST", {28, 72}, {46, 18}, 14},
    {"PanelP6", "LabelKorektaLT", {1, 25}, {65, 18}, 18, "LabelKorektaST", {}, {}},
    {"PanelP6", "EditObdKLT", {28, 72}, {65, 18}, 14, "EditObdKST", {}, {}},
    // Status line (805 x 18).
    {"PanelStatus", "LabelPasStatus", {4, 62}, {0, 18}, 16},
    {"PanelStatus", "AbLEDStatus", {68, 136}, {1, 16}, 15, {}, {}, {}, {15, 15}, true},
    {"PanelStatus", "LabelFirmSoft", {210, 130}, {0, 18}, 16, {}, "LabelPasStatus", {}},
    {"PanelStatus", "LabelCanStatus", {345, 225}, {0, 18}, 16, {}, "LabelPasStatus", {}},
    {"PanelStatus", "LabelWorkTime", {574, 226}, {0, 18}, 16, {}, "LabelPasStatus", {}},
};

}  // namespace

// The span points at an array of static storage, so it stays valid for the whole run and can be
// read again for another root. With the single key 74, a channel's line runs from the origin
// through the given value: at a PanelLeft width of 148, SpeedButton1 gets left 148 * 1 / 74 = 2
// and width 148 * 72 / 74 = 144. Its top and height depend on the panel's height alone: at 1158,
// twice 579, they are 40 and 136. The streams round nothing, so a panel width of 100 gives a
// button width of about 97.3.
std::span<const panel_layout_row_t> left_menu_layout_rows() { return left_rows; }
// Sub-panels appear first as controls of PanelDown and then as parents, so an extent passes down
// in two steps: at a PanelDown width of 1610, PanelP1 becomes 138 wide, and Image2, keyed by 69,
// gets left 20 and width 98. The zeros in rows with a share are not bounds: LabelPasInj5 takes
// those computed for LabelPasInj1 from the extent of PanelP3. This fits because PanelP3 and
// PanelP4 are both 146 by 85, so a new size for one needs the same for the other. The lamp of
// AbLEDStatus shows led_min: with PanelStatus doubled in width only, 30 and 15 both become 15.
std::span<const panel_layout_row_t> down_panel_layout_rows() { return down_rows; }
