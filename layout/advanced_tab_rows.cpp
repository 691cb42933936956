// The advanced page's rows at the design size 730 x 579, parent by parent,
// in the order the page is registered: the page control, then each sheet's
// group boxes, each followed by its own controls. The settings groups are
// two columns of framed rows: caption, value, unit.
#include "layout/advanced_tab_layout.h"

namespace {

using row = advanced_layout_row_t;


// A curve's group box (718 x 96): the switch, the live value and the graph
// button along the top, under the title's line and the frame's top below it
// in the tallest of the languages' lines (Thai); the grid right below them
// with its unit labels at its right.
#define CURVE_BOX(box, top, x_unit, y_unit, toggle, grid, grid_font, cell_w, edit, button)                   \
  row{"PageControlAdvanced", #box, {0, 718}, {top, 96}, 18},                                               \
      row{#box, #x_unit, {676, 40}, {50, 20}, 18}, row{#box, #y_unit, {676, 40}, {71, 20}, 18},              \
      row{#box, #toggle, {330, 110}, {26, 24}, 18},                                                        \
      row{#box, #grid, {2, 671}, {50, 44}, grid_font, nullptr, nullptr, {cell_w, 4}, {20, 4}},             \
      row{#box, #edit, {452, 96}, {26, 24}, 18}, row{#box, #button, {560, 154}, {26, 24}, 16}

// A vector's row in its grid box: name, on/off choice and live value at the
// left of the grid's row (row v lies at 21 + 19 v: the grid, as every row of
// the box, under the title's line and the frame's top below it in Thai).
#define VECTOR_ROW(box, v, label, combo, edit)                                                         \
  row{#box, #label, {4, 112}, {21 + 19 * (v), 18}, 16}, row{#box, #combo, {118, 38}, {21 + 19 * (v), 18}, 13}, \
      row{#box, #edit, {158, 44}, {21 + 19 * (v), 18}, 14}

constexpr row rows[] = {
    {"TabAdvanced", "PageControlAdvanced", {0, 730}, {8, 571}, 22},

    // The curves, the switch-over and the emission settings.
    CURVE_BOX(GroupBoxDiffPOffset, 96, Label11, Label37, AbToggleSwitchDiffPOffset, StringGridDiffPOffset, 14, 27,
              EditDiffPOffset, ButtonDiffPOffset),
    CURVE_BOX(GroupBoxDiffPEnr, 0, Label38, Label40, AbToggleSwitchDiffPEnr, StringGridDiffPEnr, 14, 26,
              EditDiffPEnr, ButtonDiffPEnr),

    // The emission and switch-over groups' rows under the title's line and
    // the frame's top below it in Thai, their pitch a little closer than
    // the form's so that the page's groups still fit on the sheet.
    {"PageControlAdvanced", "GroupBoxEmission", {0, 718}, {379, 152}, 18},
    {"GroupBoxEmission", "Shape59", {4, 352}, {26, 32}, 18},
    {"GroupBoxEmission", "Shape58", {4, 352}, {60, 90}, 18},
    {"GroupBoxEmission", "Shape57", {362, 352}, {60, 90}, 18},
    {"GroupBoxEmission", "Shape24", {362, 352}, {26, 32}, 18},
    {"GroupBoxEmission", "LabelEmisActCor", {368, 184}, {29, 26}, 20},
    {"GroupBoxEmission", "LabelEmmisionMaxInj", {368, 184}, {122, 26}, 20},
    {"GroupBoxEmission", "LabelEmmisionMinInj", {10, 184}, {122, 26}, 20},
    {"GroupBoxEmission", "LabelEmissLambdaH", {368, 184}, {91, 26}, 20},
    {"GroupBoxEmission", "LabelEmmisionLambdaLow", {368, 184}, {62, 26}, 20},
    {"GroupBoxEmission", "LabelEmisCorL", {10, 184}, {62, 26}, 20},
    {"GroupBoxEmission", "LabelEmisCorH", {10, 184}, {92, 26}, 20},
    {"GroupBoxEmission", "LabelEmmision", {10, 130}, {29, 26}, 20},
    {"GroupBoxEmission", "Label59", {300, 50}, {62, 26}, 20},
    {"GroupBoxEmission", "Label61", {300, 50}, {92, 26}, 20},
    {"GroupBoxEmission", "Label63", {658, 50}, {62, 26}, 20},
    {"GroupBoxEmission", "Label64", {658, 50}, {91, 26}, 20},
    {"GroupBoxEmission", "Label66", {300, 50}, {122, 26}, 20},
    {"GroupBoxEmission", "Label67", {658, 50}, {122, 26}, 20},
    {"GroupBoxEmission", "Label68", {658, 50}, {29, 26}, 20},
    {"GroupBoxEmission", "ComboBoxEmmision", {146, 196}, {29, 26}, 18},
    {"GroupBoxEmission", "EditEmisActualCor", {558, 96}, {29, 26}, 22},
    {"GroupBoxEmission", "AbNumSpinEmisLambdaH", {558, 96}, {92, 26}, 16},
    {"GroupBoxEmission", "AbNumSpinEmisLambdaL", {558, 96}, {62, 26}, 16},
    {"GroupBoxEmission", "AbNumSpinEmisCorH", {200, 96}, {92, 26}, 16},
    {"GroupBoxEmission", "AbNumSpinCorL", {200, 96}, {62, 26}, 16},
    {"GroupBoxEmission", "AbNumSpinEmmisionMinInj", {200, 96}, {122, 26}, 16},
    {"GroupBoxEmission", "AbNumSpinEmmisionMaxInj", {558, 96}, {122, 26}, 16},

    CURVE_BOX(GroupBoxMinInjDifP, 192, Label41, Label42, AbToggleSwitchMinInjDifP, StringGridMinInjDifP, 14, 27,
              EditMinInjDifP, ButtonMinInjDifP),

    {"PageControlAdvanced", "GroupBoxAdvSwithToGas", {0, 718}, {288, 91}, 18},
    {"GroupBoxAdvSwithToGas", "Shape55", {4, 352}, {26, 62}, 18},
    {"GroupBoxAdvSwithToGas", "Shape56", {362, 352}, {26, 62}, 18},
    {"GroupBoxAdvSwithToGas", "Label48", {300, 50}, {59, 26}, 20},
    {"GroupBoxAdvSwithToGas", "Label49", {658, 50}, {29, 26}, 20},
    {"GroupBoxAdvSwithToGas", "Label57", {658, 50}, {59, 26}, 20},
    {"GroupBoxAdvSwithToGas", "LabelInjTimeSwitch", {10, 184}, {29, 26}, 20},
    {"GroupBoxAdvSwithToGas", "LabelInjTSwOpis", {10, 184}, {59, 26}, 20},
    {"GroupBoxAdvSwithToGas", "LabelEmuSwOn", {368, 184}, {29, 26}, 20},
    {"GroupBoxAdvSwithToGas", "LabelEmuSwOff", {368, 184}, {59, 26}, 20},
    {"GroupBoxAdvSwithToGas", "ComboBoxInjTimeSwitch", {200, 96}, {29, 26}, 18},
    {"GroupBoxAdvSwithToGas", "AbNumSpinEmuSwitchOn", {558, 96}, {29, 26}, 16},
    {"GroupBoxAdvSwithToGas", "AbNumSpinSwitchOff", {558, 96}, {59, 26}, 16},
    {"GroupBoxAdvSwithToGas", "AbNumSpinSwInjTime", {200, 96}, {59, 26}, 16},

    // The injector vectors and the injector settings.
    {"PageControlAdvanced", "GroupBoxM2", {0, 718}, {87, 107}, 14},
    VECTOR_ROW(GroupBoxM2, 1, LabelM2DistVec, ComboBoxM2DistVec, EditM2DistVec),
    {"GroupBoxM2", "LabelM2Delay", {4, 112}, {78, 18}, 16},
    {"GroupBoxM2", "LabelM2BlowPressure", {4, 112}, {59, 18}, 16},
    {"GroupBoxM2", "StringGridM2", {204, 371}, {21, 80}, 14, nullptr, nullptr, {45, 4}, {18, 4}},
    {"GroupBoxM2", "CheckBoxM2", {578, 134}, {40, 18}, 16},
    {"GroupBoxM2", "EditM2BlowPressure", {158, 44}, {59, 18}, 14},
    {"GroupBoxM2", "EditM2Delay", {158, 44}, {78, 18}, 14},
    {"GroupBoxM2", "ButtonM2", {578, 134}, {21, 18}, 16},
    {"GroupBoxM2", "ComboBoxM2BlowPressure", {118, 38}, {59, 18}, 13},
    {"GroupBoxM2", "ComboBoxM2Delay", {118, 38}, {78, 18}, 13},
    {"GroupBoxM2", "ComboBoxFastCutoff", {578, 134}, {78, 18}, 13},
    // Right of the grid, as the cut-off choice: vector 2's row starts with its name.
    {"GroupBoxM2", "ComboBoxBlowPressure", {578, 134}, {59, 18}, 13},

    {"PageControlAdvanced", "GroupBoxM1", {0, 718}, {0, 87}, 14},
    VECTOR_ROW(GroupBoxM1, 1, LabelM1DistVec, ComboBoxM1DistVec, EditM1DistVec),
    VECTOR_ROW(GroupBoxM1, 2, LabelM1OffsetVec, ComboBoxM1OffsetVec, EditM1OffsetVec),
    {"GroupBoxM1", "StringGridM1", {204, 371}, {21, 60}, 14, nullptr, nullptr, {45, 4}, {18, 4}},
    {"GroupBoxM1", "CheckBoxM1", {578, 134}, {40, 18}, 16},
    {"GroupBoxM1", "ButtonM1", {578, 134}, {21, 18}, 16},

    {"PageControlAdvanced", "GroupBoxM3", {0, 718}, {301, 87}, 14},
    VECTOR_ROW(GroupBoxM3, 1, LabelM3MixtRich, ComboBoxM3MixtRich, EditM3MixtRich),
    VECTOR_ROW(GroupBoxM3, 2, LabelM3OffsetVec, ComboBoxM3OffsetVec, EditM3OffsetVec),
    {"GroupBoxM3", "StringGridM3", {204, 371}, {21, 60}, 14, nullptr, nullptr, {45, 4}, {18, 4}},
    {"GroupBoxM3", "CheckBoxM3", {578, 134}, {40, 18}, 16},
    {"GroupBoxM3", "ButtonM3", {578, 134}, {21, 18}, 16},

    {"PageControlAdvanced", "GroupBoxM4", {0, 718}, {194, 107}, 14},
    VECTOR_ROW(GroupBoxM4, 1, LabelM4FullCurr, ComboBoxM4FullCurr, EditM4FullCurr),
    VECTOR_ROW(GroupBoxM4, 2, LabelM4AddInjT, ComboBoxM4AddInjT, EditM4AddInjT),
    VECTOR_ROW(GroupBoxM4, 3, LabelM4Delay, ComboBoxM4Delay, EditM4Delay),
    {"GroupBoxM4", "StringGridM4", {204, 371}, {21, 80}, 14, nullptr, nullptr, {45, 4}, {18, 4}},
    {"GroupBoxM4", "CheckBoxM4", {578, 134}, {40, 18}, 16},
    {"GroupBoxM4", "ButtonM4", {578, 134}, {21, 18}, 16},

    {"PageControlAdvanced", "GroupBox1", {0, 718}, {388, 120}, 14},
    {"GroupBox1", "Shape61", {4, 352}, {20, 96}, 14},
    {"GroupBox1", "Shape54", {362, 352}, {20, 32}, 14},
    {"GroupBox1", "Shape60", {362, 352}, {56, 32}, 14},
    {"GroupBox1", "Label72", {300, 50}, {24, 26}, 20},
    {"GroupBox1", "Label73", {300, 50}, {56, 26}, 20},
    {"GroupBox1", "LabelDisturbInj", {10, 184}, {88, 26}, 20},
    {"GroupBox1", "LabelMaxInjT", {10, 184}, {24, 26}, 20},
    {"GroupBox1", "Label47", {300, 50}, {88, 26}, 20},
    {"GroupBox1", "LabelGasInjDelay", {10, 184}, {56, 26}, 20},
    {"GroupBox1", "Label22", {658, 50}, {24, 26}, 20},
    {"GroupBox1", "LabelMaxPsysCorr", {368, 184}, {24, 26}, 20},
    {"GroupBox1", "LabelCurrSens", {368, 184}, {59, 26}, 18},
    {"GroupBox1", "AbNumSpinMaxPsysCorr", {558, 96}, {24, 26}, 16},
    {"GroupBox1", "AbNumSpinDisturbInj", {200, 96}, {88, 26}, 16},
    {"GroupBox1", "AbNumSpinMaxInjT", {200, 96}, {24, 26}, 16},
    {"GroupBox1", "AbNumSpinGasInjDelay", {200, 96}, {56, 26}, 16},
    {"GroupBox1", "ComboBoxCurSens", {558, 96}, {59, 26}, 18},
};

#undef CURVE_BOX
#undef VECTOR_ROW

}  // namespace

std::span<const advanced_layout_row_t> advanced_layout_rows() { return rows; }
