// The parameters page's rows at the design size 730 x 579, parent by parent.
// Each group box is a column of framed rows: a shape behind the row, the
// caption at the left, the value in the middle column, the unit after it.
#include "layout/params_tab_layout.h"

namespace {

using k = param_ctl_t;

// Font heights: tab captions, group captions, texts in the rows, the
// denser rows of the functions sheet and of the service sheet.
constexpr std::int32_t tab_font = 22;
// The caption is drawn in the strip above a box's first inner row. In the boxes that use this
// constant that row starts 18 to 26 units below the box's top: 18 in GroupBoxAdv3, 20 in
// GroupBoxPar1, 26 in GroupBoxPar5. The strip is tight already, so a larger value means moving the
// tops of the inner rows too. GroupBoxAdv6x does not follow this constant: its row writes 17, and
// its first frame starts at 6. The value equals row_font, but the two are separate, so captions
// and row texts can be sized apart.
constexpr std::int32_t box_font = 20;
// Rows with this font are 26 or 30 units high and leave room around a 20 unit text, except
// ButtonExtraInPlus, ButtonExtraInMinus, ButtonAccelPlus and ButtonAccelMinus, which are exactly
// 20 high and have nothing to spare if this grows. In GroupBoxPar4 the captions Label25, Label26,
// Label31, Label28 and LabelFillDelay write 20 themselves, while the values and units beside them
// use the constant. A change here has to be repeated in those five rows to keep each line of text
// even.
constexpr std::int32_t row_font = 20;
// ComboBoxRpmSignal takes this size among row_font neighbours because it shares the middle column
// with a spin box: it runs from 155 to 249 and AbNumSpinRpmSignalV from 255 to 335, the same right
// edge as ComboBoxRpmSet with 155 + 180. The lowest rows using it, such as LabelStopnieGaz, are 20
// high and leave 2 units to spare. Tighter places write their own number: 13 for the four level
// spins of 51 units, 15 for the lists in GroupBoxAdv1x, 16 for the beeper check boxes. Both
// temperature grids write 18 directly and do not follow a change here.
constexpr std::int32_t small_font = 18;

// The first pair is left and width, the second top and height, both within the parent. Up to three
// names after the font point at rows with the same numbers: the first for the horizontal pair, the
// second for the vertical pair, both under the same parent, and the third for both pairs of a row
// under another parent. LabelRpmSig names LabelCoil, so both list {8, 137}; editing one means
// editing the other. GroupBoxPar5x and GroupBoxPar2x share one rectangle, as do GroupBoxAdv6,
// GroupBoxAdv7x and GroupBoxAdv8, so equal positions there are no slip.
constexpr params_layout_row_t rows[] = {
    // The page control fills the page under an 8 pixel gap.
    {"TabParameters", "PageParametry", k::tabs, {0, 730}, {8, 571}, tab_font},

    // Group boxes, keyed to the page control's whole extent (730 x 571).
    {"PageParametry", "GroupBoxPar1", k::group, {0, 410}, {2, 205}, box_font},
    {"PageParametry", "GroupBoxPar2", k::group, {0, 410}, {207, 61}, box_font, "GroupBoxPar1"},
    {"PageParametry", "GroupBoxPar4", k::group, {0, 410}, {268, 193}, box_font, "GroupBoxPar1"},
    {"PageParametry", "GroupBoxPar5", k::group, {416, 287}, {2, 151}, box_font},
    {"PageParametry", "GroupBoxPar5x", k::group, {416, 287}, {159, 230}, box_font, "GroupBoxPar5"},
    {"TabParametry", "GroupBoxPar2x", k::group, {416, 287}, {159, 230}, box_font, {}, {}, "GroupBoxPar5x"},
    {"PageParametry", "GroupBoxAdv1", k::group, {1, 486}, {1, 140}, box_font},
    {"PageParametry", "GroupBoxAdv3", k::group, {1, 486}, {141, 100}, box_font, "GroupBoxAdv1"},
    {"PageParametry", "GroupBoxAdv4", k::group, {1, 486}, {241, 100}, box_font, "GroupBoxAdv1"},
    {"PageParametry", "GroupBoxAdv1x", k::group, {488, 210}, {1, 202}, box_font},
    {"PageParametry", "GroupBoxPar3", k::group, {488, 210}, {1, 312}, box_font},
    {"PageParametry", "GroupBoxAdv6x", k::group, {2, 446}, {2, 384}, 17},
    {"PageParametry", "GroupBoxAdv6", k::group, {450, 251}, {2, 276}, box_font},
    {"TabSheet11", "GroupBoxAdv7x", k::group, {450, 251}, {2, 276}, box_font, {}, {}, "GroupBoxAdv6"},
    {"TabSheet11", "GroupBoxAdv8", k::group, {450, 251}, {2, 276}, box_font, {}, {}, "GroupBoxAdv6"},
    {"PageParametry", "GroupBoxAdv5", k::group, {13, 695}, {1, 61}, box_font},
    {"PageParametry", "GroupBoxAdv2", k::group, {13, 695}, {62, 61}, box_font, "GroupBoxAdv5"},
    {"PageParametry", "GroupBoxPar6", k::group, {13, 695}, {123, 118}, box_font},

    // car setup (410 x 205): coil type and rpm signal share the first frame.
    {"GroupBoxPar1", "Shape1", k::shape, {4, 402}, {20, 68}, 0},
    {"GroupBoxPar1", "LabelCoil", k::label, {8, 137}, {24, 26}, row_font},
    {"GroupBoxPar1", "ComboBoxRpmSet", k::combo, {155, 180}, {24, 26}, row_font},
    {"GroupBoxPar1", "LabelRpmSig", k::label, {8, 137}, {58, 26}, row_font, "LabelCoil"},
    {"GroupBoxPar1", "ComboBoxRpmSignal", k::combo, {155, 94}, {58, 26}, small_font},
    {"GroupBoxPar1", "AbNumSpinRpmSignalV", k::spin, {255, 80}, {58, 26}, row_font},
    {"GroupBoxPar1", "LabelRpmSigV", k::label, {341, 40}, {58, 26}, row_font},
    {"GroupBoxPar1", "Shape2", k::shape, {4, 402}, {91, 34}, 0, "Shape1"},
    {"GroupBoxPar1", "LabelTurbo", k::label, {8, 137}, {95, 26}, row_font, "LabelCoil"},
    {"GroupBoxPar1", "ComboBoxTurbo", k::combo, {155, 180}, {95, 26}, row_font, "ComboBoxRpmSet"},
    {"GroupBoxPar1", "Shape3", k::shape, {4, 402}, {128, 34}, 0, "Shape1"},
    {"GroupBoxPar1", "LabelCylinders", k::label, {8, 137}, {132, 26}, row_font, "LabelCoil"},
    {"GroupBoxPar1", "ComboBoxInjNum", k::combo, {155, 180}, {132, 26}, row_font, "ComboBoxRpmSet"},
    {"GroupBoxPar1", "Shape69", k::shape, {4, 402}, {165, 34}, 0, "Shape1"},
    {"GroupBoxPar1", "LabelFuelType", k::label, {8, 137}, {169, 26}, row_font, "LabelCoil"},
    {"GroupBoxPar1", "ComboBoxFuelType", k::combo, {155, 180}, {169, 26}, row_font, "ComboBoxRpmSet"},

    // gas injector (410 x 61)
    {"GroupBoxPar2", "Shape8", k::shape, {4, 402}, {20, 36}, 0},
    {"GroupBoxPar2", "ComboBoxInjTyp", k::combo, {8, 327}, {25, 26}, row_font},
    {"GroupBoxPar2", "ButtonAdvancedShow1", k::button, {368, 32}, {25, 26}, row_font},

    // switch to gas (410 x 193)
    {"GroupBoxPar4", "Shape4", k::shape, {4, 402}, {19, 33}, 0},
    {"GroupBoxPar4", "Label25", k::label, {8, 137}, {23, 26}, 20},
    {"GroupBoxPar4", "ComboBoxRpmSw", k::combo, {155, 80}, {23, 26}, row_font},
    {"GroupBoxPar4", "Label50", k::label, {241, 50}, {23, 26}, row_font},
    {"GroupBoxPar4", "Shape5", k::shape, {4, 402}, {53, 33}, 0, "Shape4"},
    {"GroupBoxPar4", "Label26", k::label, {8, 137}, {57, 26}, 20, "Label25"},
    {"GroupBoxPar4", "ComboBoxTempSw", k::combo, {155, 80}, {57, 26}, row_font, "ComboBoxRpmSw"},
    {"GroupBoxPar4", "Label51", k::label, {241, 50}, {57, 26}, row_font, "Label50"},
    {"GroupBoxPar4", "Shape6", k::shape, {4, 402}, {87, 33}, 0, "Shape4"},
    {"GroupBoxPar4", "Label31", k::label, {8, 137}, {91, 26}, 20, "Label25"},
    {"GroupBoxPar4", "AbNumSpinCylinderTime", k::spin, {155, 80}, {91, 26}, row_font},
    {"GroupBoxPar4", "Label53", k::label, {241, 50}, {91, 26}, row_font, "Label50"},
    {"GroupBoxPar4", "Shape7", k::shape, {4, 402}, {121, 33}, 0, "Shape4"},
    {"GroupBoxPar4", "Label28", k::label, {8, 137}, {125, 26}, 20, "Label25"},
    {"GroupBoxPar4", "AbNumSpinOnDelay", k::spin, {155, 80}, {125, 26}, row_font, "AbNumSpinCylinderTime"},
    {"GroupBoxPar4", "PanelDelayValvCurr", k::display, {297, 60}, {125, 26}, 16},
    {"GroupBoxPar4", "Label52", k::label, {241, 50}, {125, 26}, row_font, "Label50"},
    {"GroupBoxPar4", "Shape70", k::shape, {4, 402}, {155, 33}, 0, "Shape4"},
    {"GroupBoxPar4", "LabelFillDelay", k::label, {8, 137}, {159, 26}, 20, "Label25"},
    {"GroupBoxPar4", "AbNumSpinFillDelay", k::spin, {155, 80}, {159, 26}, row_font, "AbNumSpinCylinderTime"},
    {"GroupBoxPar4", "Label18", k::label, {241, 50}, {159, 26}, row_font, "Label50"},

    // back to gasoline (287 x 151)
    {"GroupBoxPar5", "Shape12", k::shape, {4, 279}, {26, 36}, 0},
    {"GroupBoxPar5", "Label32", k::label, {8, 137}, {31, 26}, row_font},
    {"GroupBoxPar5", "AbNumSpinOffPres", k::spin, {150, 80}, {31, 26}, row_font},
    {"GroupBoxPar5", "Label54", k::label, {236, 64}, {31, 26}, row_font},
    {"GroupBoxPar5", "Shape13", k::shape, {4, 279}, {63, 39}, 0, "Shape12"},
    {"GroupBoxPar5", "Label35", k::label, {8, 137}, {69, 26}, row_font, "Label32"},
    {"GroupBoxPar5", "AbNumSpinOffDelay", k::spin, {150, 80}, {69, 26}, row_font, "AbNumSpinOffPres"},
    {"GroupBoxPar5", "Label58", k::label, {236, 64}, {69, 26}, row_font, "Label54"},
    {"GroupBoxPar5", "Button2", k::button, {6, 275}, {108, 30}, row_font},

    // back to gasoline, details (287 x 230); the return row takes two lines.
    {"GroupBoxPar5x", "Shape14", k::shape, {4, 279}, {20, 34}, 0},
    {"GroupBoxPar5x", "Label33", k::label, {7, 120}, {24, 26}, small_font},
    {"GroupBoxPar5x", "ComboBoxMinRpm", k::combo, {133, 96}, {24, 26}, small_font},
    {"GroupBoxPar5x", "Label55", k::label, {233, 48}, {24, 26}, small_font},
    {"GroupBoxPar5x", "Shape15", k::shape, {4, 279}, {58, 68}, 0, "Shape14"},
    {"GroupBoxPar5x", "Label65", k::label, {7, 273}, {62, 26}, small_font},
    {"GroupBoxPar5x", "ComboBoxPowrotZminRpm", k::combo, {7, 66}, {94, 26}, small_font},
    {"GroupBoxPar5x", "ComboBoxPowrotZminRpmTime", k::combo, {133, 52}, {94, 26}, small_font},
    {"GroupBoxPar5x", "LabelCzasPowrotuG", k::label, {188, 24}, {94, 26}, small_font},
    {"GroupBoxPar5x", "EditTimeBackViz", k::edit, {214, 42}, {94, 26}, small_font},
    {"GroupBoxPar5x", "LabelCzasPowrotuG2", k::label, {259, 22}, {94, 26}, small_font},
    {"GroupBoxPar5x", "Shape16", k::shape, {4, 279}, {131, 34}, 0, "Shape14"},
    {"GroupBoxPar5x", "Label34", k::label, {7, 120}, {135, 26}, small_font, "Label33"},
    {"GroupBoxPar5x", "ComboBoxMaxRpm", k::combo, {133, 96}, {135, 26}, small_font},
    {"GroupBoxPar5x", "Label56", k::label, {233, 48}, {135, 26}, small_font},
    {"GroupBoxPar5x", "Shape17", k::shape, {4, 279}, {170, 34}, 0, "Shape14"},
    {"GroupBoxPar5x", "LabelMaxInj", k::label, {7, 120}, {174, 26}, small_font, "Label33"},
    {"GroupBoxPar5x", "ComboBoxMaxInjOn", k::combo, {133, 48}, {174, 26}, small_font},
    {"GroupBoxPar5x", "AbNumSpinMaxInj", k::spin, {183, 48}, {174, 26}, small_font},
    {"GroupBoxPar5x", "LabelMaxInjMs", k::label, {233, 48}, {174, 26}, small_font, "Label56"},

    // gas injector, details (287 x 230)
    {"GroupBoxPar2x", "Shape18", k::shape, {4, 279}, {20, 34}, 0},
    {"GroupBoxPar2x", "LabelMinIjj", k::label, {7, 120}, {24, 26}, row_font},
    {"GroupBoxPar2x", "AbNumSpinMinInj", k::spin, {133, 80}, {24, 26}, row_font},
    {"GroupBoxPar2x", "LabelMinInjms", k::label, {219, 44}, {24, 26}, row_font},
    {"GroupBoxPar2x", "Shape19", k::shape, {4, 279}, {58, 34}, 0, "Shape18"},
    {"GroupBoxPar2x", "LabelPeak", k::label, {7, 120}, {62, 26}, row_font, "LabelMinIjj"},
    {"GroupBoxPar2x", "AbNumSpinPeak", k::spin, {133, 80}, {62, 26}, row_font, "AbNumSpinMinInj"},
    {"GroupBoxPar2x", "LabelPeakms", k::label, {219, 44}, {62, 26}, row_font, "LabelMinInjms"},
    {"GroupBoxPar2x", "Shape20", k::shape, {4, 279}, {96, 34}, 0},
    {"GroupBoxPar2x", "LabelHold", k::label, {7, 120}, {100, 26}, row_font, "LabelMinIjj"},
    {"GroupBoxPar2x", "AbNumSpinHold", k::spin, {133, 80}, {100, 26}, row_font, "AbNumSpinMinInj"},
    {"GroupBoxPar2x", "LabelHoldProc", k::label, {219, 44}, {100, 26}, row_font, "LabelMinInjms"},
    {"GroupBoxPar2x", "Image1", k::picture, {4, 279}, {134, 90}, 0},

    // sensors (486 x 140)
    {"GroupBoxAdv1", "Shape22", k::shape, {4, 478}, {20, 37}, 0},
    {"GroupBoxAdv1", "LabelTRsensor", k::label, {8, 236}, {25, 26}, small_font},
    {"GroupBoxAdv1", "ComboBoxTRsensor", k::combo, {250, 186}, {25, 26}, small_font},
    {"GroupBoxAdv1", "Button3", k::button, {441, 36}, {25, 26}, small_font},
    {"GroupBoxAdv1", "Shape21", k::shape, {4, 478}, {59, 37}, 0, "Shape22"},
    {"GroupBoxAdv1", "LabelLambdaTyp", k::label, {8, 236}, {64, 26}, small_font, "LabelTRsensor"},
    {"GroupBoxAdv1", "ComboBoxLambdaTyp", k::combo, {250, 186}, {64, 26}, small_font},
    {"GroupBoxAdv1", "Shape23", k::shape, {4, 478}, {98, 37}, 0, "Shape22"},
    {"GroupBoxAdv1", "LabelLevelSetup", k::label, {8, 236}, {103, 26}, small_font, "LabelTRsensor"},
    {"GroupBoxAdv1", "ComboBoxLevSensor", k::combo, {250, 186}, {103, 26}, small_font, "ComboBoxTRsensor"},
    {"GroupBoxAdv1", "Button4", k::button, {441, 36}, {103, 26}, small_font, "Button3"},

    // gas temperature correction (486 x 100); the reducer's twins in
    // GroupBoxAdv4 take these geometries.
    {"GroupBoxAdv3", "AbToggleSwitchTempCorProp", k::toggle, {5, 170}, {18, 26}, small_font},
    {"GroupBoxAdv3", "CheckBoxGazVector", k::check, {183, 289}, {18, 26}, small_font, {}, "AbToggleSwitchTempCorProp"},
    {"GroupBoxAdv3", "StringGridMapTempGaz", k::grid, {5, 435}, {48, 49}, 18, {}, {}, {}, {70, 4}, {20, 4}},
    {"GroupBoxAdv3", "LabelStopnieGaz", k::label, {444, 38}, {48, 20}, small_font},
    {"GroupBoxAdv3", "LabelProcentyGaz", k::label, {444, 38}, {70, 20}, small_font, "LabelStopnieGaz"},
    {"GroupBoxAdv4", "AbToggleSwitchTempCorRed", k::toggle, {5, 170}, {18, 26}, small_font, {}, {}, "AbToggleSwitchTempCorProp"},
    {"GroupBoxAdv4", "CheckBoxReducerVector", k::check, {183, 289}, {18, 26}, small_font, {}, {}, "CheckBoxGazVector"},
    {"GroupBoxAdv4", "StringGridMapTempRed", k::grid, {5, 435}, {48, 49}, 18, {}, {}, "StringGridMapTempGaz"},
    {"GroupBoxAdv4", "Label3", k::label, {444, 38}, {48, 20}, small_font, {}, {}, "LabelStopnieGaz"},
    {"GroupBoxAdv4", "Label2", k::label, {444, 38}, {70, 20}, small_font, {}, {}, "LabelProcentyGaz"},

    // level setup (210 x 312): the four level points side by side over a
    // scale picture and its marks, then reference time, options, indicator.
    {"GroupBoxPar3", "AbNumSpinE", k::spin, {2, 51}, {21, 26}, 13},
    {"GroupBoxPar3", "AbNumSpin14", k::spin, {54, 51}, {21, 26}, 13, {}, "AbNumSpinE"},
    {"GroupBoxPar3", "AbNumSpin24", k::spin, {106, 51}, {21, 26}, 13, {}, "AbNumSpinE"},
    {"GroupBoxPar3", "AbNumSpin34", k::spin, {158, 51}, {21, 26}, 13, {}, "AbNumSpinE"},
    {"GroupBoxPar3", "Image3", k::picture, {4, 201}, {50, 18}, 0},
    {"GroupBoxPar3", "LabelLevelE", k::label, {2, 36}, {70, 22}, small_font},
    {"GroupBoxPar3", "LabelLevel14", k::label, {54, 36}, {70, 22}, small_font, {}, "LabelLevelE"},
    {"GroupBoxPar3", "LabelLevel24", k::label, {106, 36}, {70, 22}, small_font, {}, "LabelLevelE"},
    {"GroupBoxPar3", "LabelLevel34", k::label, {158, 30}, {70, 22}, small_font, {}, "LabelLevelE"},
    {"GroupBoxPar3", "LabelLevelF", k::label, {192, 14}, {70, 22}, small_font, {}, "LabelLevelE"},
    {"GroupBoxPar3", "LabelRefTime", k::label, {4, 92}, {105, 26}, small_font},
    {"GroupBoxPar3", "AbNumSpinRezRef", k::spin, {100, 60}, {105, 26}, small_font},
    {"GroupBoxPar3", "LabelRefTimes", k::label, {166, 30}, {105, 26}, small_font},
    {"GroupBoxPar3", "CheckBoxLevelSensorNegativ", k::check, {4, 202}, {137, 26}, small_font},
    {"GroupBoxPar3", "CheckBoxWskaznikZasilany", k::check, {4, 202}, {166, 26}, small_font, "CheckBoxLevelSensorNegativ"},
    {"GroupBoxPar3", "Panel7", k::panel, {25, 160}, {200, 93}, 0},

    // level indicator (160 x 93)
    {"Panel7", "Label16", k::label, {4, 152}, {4, 24}, small_font},
    {"Panel7", "AbBarLvlPar", k::bar, {4, 152}, {31, 29}, 26},
    {"Panel7", "AbLEDLvlPar0", k::led, {14, 25}, {61, 16}, 0, {}, {}, {}, {25}, {16}},
    {"Panel7", "AbLEDLvlPar1", k::led, {40, 25}, {61, 16}, 0, {}, "AbLEDLvlPar0", {}, {25}, {16}},
    {"Panel7", "AbLEDLvlPar2", k::led, {66, 25}, {61, 16}, 0, {}, "AbLEDLvlPar0", {}, {25}, {16}},
    {"Panel7", "AbLEDLvlPar3", k::led, {92, 25}, {61, 16}, 0, {}, "AbLEDLvlPar0", {}, {25}, {16}},
    {"Panel7", "AbLEDLvlPar4", k::led, {118, 25}, {61, 16}, 0, {}, "AbLEDLvlPar0", {}, {25}, {16}},

    // sensors, details (210 x 202): caption over its list in each frame.
    {"GroupBoxAdv1x", "Shape25", k::shape, {2, 206}, {20, 58}, 0},
    {"GroupBoxAdv1x", "LabelTGSEnsor", k::label, {8, 194}, {23, 24}, small_font},
    {"GroupBoxAdv1x", "ComboBoxTGsensor", k::combo, {4, 202}, {49, 26}, 15},
    {"GroupBoxAdv1x", "Shape26", k::shape, {2, 206}, {80, 58}, 0, "Shape25"},
    {"GroupBoxAdv1x", "LabelPresSensTyp", k::label, {8, 194}, {83, 24}, small_font, "LabelTGSEnsor"},
    {"GroupBoxAdv1x", "ComboBoxPresSensor", k::combo, {4, 202}, {109, 26}, 15, "ComboBoxTGsensor"},
    {"GroupBoxAdv1x", "Shape27", k::shape, {2, 206}, {140, 58}, 0, "Shape25"},
    {"GroupBoxAdv1x", "LabelMapType", k::label, {8, 194}, {143, 24}, small_font, "LabelTGSEnsor"},
    {"GroupBoxAdv1x", "ComboBoxMAPSensType", k::combo, {4, 202}, {169, 26}, 15, "ComboBoxTGsensor"},

    // functions (446 x 384)
    {"GroupBoxAdv6x", "Shape28", k::shape, {4, 438}, {6, 76}, 0},
    {"GroupBoxAdv6x", "LabelInjHeatLabel", k::label, {10, 140}, {11, 26}, small_font},
    {"GroupBoxAdv6x", "AbToggleSwitchInjHeat", k::toggle, {155, 80}, {11, 26}, small_font},
    {"GroupBoxAdv6x", "Label7", k::label, {30, 120}, {49, 26}, small_font},
    {"GroupBoxAdv6x", "ComboBoxHeatMode", k::combo, {155, 80}, {49, 26}, small_font},
    {"GroupBoxAdv6x", "Button1", k::button, {404, 32}, {11, 26}, small_font},
    {"GroupBoxAdv6x", "Shape34", k::shape, {4, 438}, {90, 36}, 0, "Shape28"},
    {"GroupBoxAdv6x", "LabelFiltrMazda", k::label, {10, 140}, {95, 26}, small_font, "LabelInjHeatLabel"},
    {"GroupBoxAdv6x", "AbToggleSwitchAdv7", k::toggle, {155, 80}, {95, 26}, small_font, "AbToggleSwitchInjHeat"},
    {"GroupBoxAdv6x", "Label60", k::label, {243, 90}, {95, 26}, small_font},
    {"GroupBoxAdv6x", "AbNumSpinFilterStep", k::spin, {336, 60}, {95, 26}, small_font},
    {"GroupBoxAdv6x", "Button5", k::button, {404, 32}, {95, 26}, small_font, "Button1"},
    {"GroupBoxAdv6x", "Shape40", k::shape, {4, 438}, {130, 168}, 0, "Shape28"},
    {"GroupBoxAdv6x", "Label8", k::label, {10, 140}, {135, 26}, small_font, "LabelInjHeatLabel"},
    {"GroupBoxAdv6x", "Shape41", k::shape, {155, 283}, {134, 34}, 0},
    {"GroupBoxAdv6x", "LabelSwitchBright", k::label, {160, 86}, {138, 26}, small_font},
    {"GroupBoxAdv6x", "TrackBarSwitchBright", k::track, {248, 112}, {138, 26}, 0},
    {"GroupBoxAdv6x", "EditSwitchBright", k::edit, {364, 40}, {138, 26}, small_font},
    {"GroupBoxAdv6x", "Shape42", k::shape, {155, 283}, {170, 34}, 0, "Shape41"},
    {"GroupBoxAdv6x", "LabelBeepProc", k::label, {406, 30}, {174, 26}, small_font},
    {"GroupBoxAdv6x", "LabelBeeper", k::label, {160, 86}, {174, 26}, small_font, "LabelSwitchBright"},
    {"GroupBoxAdv6x", "TrackBarBeepTime", k::track, {248, 112}, {174, 26}, 0, "TrackBarSwitchBright"},
    {"GroupBoxAdv6x", "EditBeepTime", k::edit, {364, 40}, {174, 26}, small_font, "EditSwitchBright"},
    {"GroupBoxAdv6x", "LabelSwitchBrightProc", k::label, {406, 30}, {138, 26}, small_font, "LabelBeepProc"},
    {"GroupBoxAdv6x", "Shape43", k::shape, {155, 283}, {206, 88}, 0, "Shape41"},
    {"GroupBoxAdv6x", "CheckBoxSilentMode", k::check, {160, 112}, {210, 24}, 16},
    {"GroupBoxAdv6x", "CheckBoxBeepWhenGazOn", k::check, {276, 160}, {210, 24}, 16},
    {"GroupBoxAdv6x", "CheckBoxBeepWhenSwClick", k::check, {276, 160}, {238, 24}, 16, "CheckBoxBeepWhenGazOn"},
    {"GroupBoxAdv6x", "CheckBoxBeepWhenError", k::check, {276, 160}, {266, 24}, 16, "CheckBoxBeepWhenGazOn"},
    {"GroupBoxAdv6x", "Shape38", k::shape, {4, 217}, {304, 36}, 0},
    {"GroupBoxAdv6x", "CheckBoxGazStart", k::check, {10, 200}, {309, 26}, small_font},
    {"GroupBoxAdv6x", "Shape39", k::shape, {225, 217}, {304, 36}, 0, {}, "Shape38"},
    {"GroupBoxAdv6x", "CheckBoxValvetronic", k::check, {231, 200}, {309, 26}, small_font, {}, "CheckBoxGazStart"},
    {"GroupBoxAdv6x", "Shape48", k::shape, {4, 438}, {346, 34}, 0, "Shape28"},
    {"GroupBoxAdv6x", "LabelDodatki", k::label, {10, 140}, {351, 26}, small_font},
    {"GroupBoxAdv6x", "Button7", k::button, {404, 32}, {351, 26}, small_font, "Button1"},

    // injectors heating (251 x 276)
    {"GroupBoxAdv6", "Shape29", k::shape, {4, 243}, {22, 36}, 0},
    {"GroupBoxAdv6", "LabelRedTemp", k::label, {8, 112}, {27, 26}, small_font},
    {"GroupBoxAdv6", "AbNumSpinAdvTempHeat", k::spin, {124, 70}, {27, 26}, small_font},
    {"GroupBoxAdv6", "Label1", k::label, {198, 44}, {27, 26}, small_font},
    {"GroupBoxAdv6", "Shape30", k::shape, {4, 243}, {62, 36}, 0, "Shape29"},
    {"GroupBoxAdv6", "LabelHeatTime", k::label, {8, 112}, {67, 26}, small_font, "LabelRedTemp"},
    {"GroupBoxAdv6", "AbNumSpinAdvHeatT", k::spin, {124, 70}, {67, 26}, small_font, "AbNumSpinAdvTempHeat"},
    {"GroupBoxAdv6", "Label4", k::label, {198, 44}, {67, 26}, small_font, "Label1"},
    {"GroupBoxAdv6", "Shape31", k::shape, {4, 243}, {102, 36}, 0, "Shape29"},
    {"GroupBoxAdv6", "LabelHeatPulse", k::label, {8, 112}, {107, 26}, small_font, "LabelRedTemp"},
    {"GroupBoxAdv6", "AbNumSpinAdvHeatNornal", k::spin, {124, 70}, {107, 26}, small_font, "AbNumSpinAdvTempHeat"},
    {"GroupBoxAdv6", "Label5", k::label, {198, 44}, {107, 26}, small_font, "Label1"},
    {"GroupBoxAdv6", "Shape32", k::shape, {4, 243}, {142, 36}, 0, "Shape29"},
    {"GroupBoxAdv6", "Label78", k::label, {8, 112}, {147, 26}, small_font, "LabelRedTemp"},
    {"GroupBoxAdv6", "AbNumSpinAdvHeatLow", k::spin, {124, 70}, {147, 26}, small_font, "AbNumSpinAdvTempHeat"},
    {"GroupBoxAdv6", "Label6", k::label, {198, 44}, {147, 26}, small_font, "Label1"},
    {"GroupBoxAdv6", "Shape33", k::shape, {4, 243}, {182, 36}, 0, "Shape29"},
    {"GroupBoxAdv6", "Label15", k::label, {8, 112}, {187, 26}, small_font, "LabelRedTemp"},
    {"GroupBoxAdv6", "ComboBoxHeatPower", k::combo, {124, 118}, {187, 26}, small_font},

    // mazda (251 x 276)
    {"GroupBoxAdv7x", "Label12", k::label, {8, 235}, {22, 24}, small_font},
    {"GroupBoxAdv7x", "Shape35", k::shape, {4, 243}, {50, 37}, 0},
    {"GroupBoxAdv7x", "LabelMazdaMinInj", k::label, {8, 120}, {55, 26}, small_font},
    {"GroupBoxAdv7x", "AbNumSpinMazdaMinInj", k::spin, {132, 64}, {55, 26}, small_font},
    {"GroupBoxAdv7x", "LabelMazdaMinms", k::label, {200, 44}, {55, 26}, small_font},
    {"GroupBoxAdv7x", "Shape36", k::shape, {4, 243}, {90, 37}, 0, "Shape35"},
    {"GroupBoxAdv7x", "LabelMazdaMaxInj", k::label, {8, 120}, {95, 26}, small_font, "LabelMazdaMinInj"},
    {"GroupBoxAdv7x", "AbNumSpinMazdaMaxInj", k::spin, {132, 64}, {95, 26}, small_font, "AbNumSpinMazdaMinInj"},
    {"GroupBoxAdv7x", "LabelMazMaxms", k::label, {200, 44}, {95, 26}, small_font, "LabelMazdaMinms"},
    {"GroupBoxAdv7x", "Shape37", k::shape, {4, 243}, {130, 37}, 0, "Shape35"},
    {"GroupBoxAdv7x", "LabelMazdaMinRpm", k::label, {8, 120}, {135, 26}, small_font, "LabelMazdaMinInj"},
    {"GroupBoxAdv7x", "AbNumSpinMinRpm", k::spin, {132, 64}, {135, 26}, small_font, "AbNumSpinMazdaMinInj"},
    {"GroupBoxAdv7x", "LabelMazRpm", k::label, {200, 44}, {135, 26}, small_font, "LabelMazdaMinms"},

    // extras (251 x 276): caption over its list in each frame.
    {"GroupBoxAdv8", "Shape44", k::shape, {3, 245}, {20, 60}, 0},
    {"GroupBoxAdv8", "LabelDifPEnEm", k::label, {7, 236}, {23, 24}, small_font},
    {"GroupBoxAdv8", "ComboBoxDifPenEm28", k::combo, {120, 122}, {50, 26}, small_font},
    {"GroupBoxAdv8", "Shape45", k::shape, {3, 245}, {82, 60}, 0, "Shape44"},
    {"GroupBoxAdv8", "LabelRpmCutInjCut", k::label, {7, 240}, {85, 24}, small_font},
    {"GroupBoxAdv8", "ComboBoxRpmCutInjCut", k::combo, {120, 122}, {112, 26}, small_font},
    {"GroupBoxAdv8", "Shape46", k::shape, {3, 245}, {144, 60}, 0, "Shape44"},
    {"GroupBoxAdv8", "Label39", k::label, {7, 240}, {147, 24}, small_font, "LabelRpmCutInjCut"},
    {"GroupBoxAdv8", "ComboBoxBeepsWhenEmpty", k::combo, {120, 122}, {174, 26}, small_font, "ComboBoxRpmCutInjCut"},
    {"GroupBoxAdv8", "Shape47", k::shape, {3, 245}, {206, 60}, 0, "Shape44"},
    {"GroupBoxAdv8", "Label62", k::label, {7, 240}, {209, 24}, small_font, "LabelRpmCutInjCut"},
    {"GroupBoxAdv8", "ComboBoxErrorsBeep", k::combo, {120, 122}, {236, 26}, small_font, "ComboBoxRpmCutInjCut"},

    // external relay driver (695 x 61); its frame is also the service row's.
    {"GroupBoxAdv5", "Shape49", k::shape, {6, 683}, {20, 36}, 0},
    {"GroupBoxAdv5", "LabelAdvRelayMode", k::label, {12, 200}, {25, 26}, row_font},
    {"GroupBoxAdv5", "ComboBoxExtRelay", k::combo, {220, 360}, {25, 26}, row_font},
    {"GroupBoxAdv2", "Shape50", k::shape, {6, 683}, {20, 36}, 0, {}, {}, "Shape49"},

    // service (695 x 61)
    {"GroupBoxAdv2", "AbNumSpinSerwis", k::spin, {12, 96}, {25, 26}, small_font},
    {"GroupBoxAdv2", "Label86", k::label, {112, 40}, {25, 26}, small_font},
    {"GroupBoxAdv2", "ButtonSetSerwis", k::button, {156, 118}, {25, 26}, small_font},
    {"GroupBoxAdv2", "ButtonDeleteSerwis", k::button, {278, 118}, {25, 26}, small_font},
    {"GroupBoxAdv2", "LabelSerwisWhen", k::ab_label, {402, 282}, {25, 26}, small_font},

    // extra injection, accelerate rich/lean (695 x 118): a track bar per
    // row with its plus button over its minus button.
    {"GroupBoxPar6", "Shape51", k::shape, {6, 683}, {20, 46}, 0},
    {"GroupBoxPar6", "Label13", k::label, {12, 276}, {30, 26}, row_font},
    {"GroupBoxPar6", "TrackBarExtraInj", k::track, {294, 340}, {25, 36}, 0},
    {"GroupBoxPar6", "ButtonExtraInPlus", k::button, {640, 44}, {23, 20}, row_font},
    {"GroupBoxPar6", "ButtonExtraInMinus", k::button, {640, 44}, {44, 20}, row_font, "ButtonExtraInPlus"},
    {"GroupBoxPar6", "Shape52", k::shape, {6, 683}, {68, 46}, 0},
    {"GroupBoxPar6", "ComboBoxAccRich", k::combo, {12, 276}, {78, 26}, row_font},
    {"GroupBoxPar6", "TrackBarAccelEnrich", k::track, {294, 340}, {73, 36}, 0},
    {"GroupBoxPar6", "ButtonAccelPlus", k::button, {640, 44}, {71, 20}, row_font},
    {"GroupBoxPar6", "ButtonAccelMinus", k::button, {640, 44}, {92, 20}, row_font, "ButtonAccelPlus"},
};

}  // namespace

// The array has static storage, so the span and its strings stay valid for the whole run, and its
// length follows the table when a row is added. Keep the order: a box stands before its contents,
// as GroupBoxPar3 before Panel7 and Panel7 before its lamps, and a row whose numbers are reused
// stands above those naming it, which is why LabelBeepProc must stay ahead of
// LabelSwitchBrightProc. Tops are not computed from heights: GroupBoxPar1 ends at 2 + 205 = 207,
// where GroupBoxPar2 starts, and that ends at 207 + 61 = 268, where GroupBoxPar4 starts. Changing
// one height means shifting the boxes below by hand.
std::span<const params_layout_row_t> params_layout_rows() { return rows; }
