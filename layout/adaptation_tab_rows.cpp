// The adaptation page's rows at the design size 730 x 579. START (and NEXT
// in its place) over STOP at the left, the nozzle panel at the top right,
// the two means in the middle, the progress bar across the page and the
// step text filling the rest. The step text starts two pixels above its
// design place and ends at the page's bottom; the nozzle bar is two pixels
// taller than designed and draws no text, so its font is left alone.
#include "layout/adaptation_tab_layout.h"

namespace {

constexpr adaptation_layout_row_t rows[] = {
    {"TabAdaptation", "ButtonAdaptacjaStart", {4, 183}, {3, 63}, 24},
    {"TabAdaptation", "ButtonAdaptacjaStop", {4, 183}, {70, 63}, 24},
    {"TabAdaptation", "ButtonAdaptNext", {4, 183}, {3, 63}, 24},
    {"TabAdaptation", "ProgressBarAdaptacja", {0, 730}, {242, 19}, 0},
    {"TabAdaptation", "RichEditAdapt", {0, 730}, {270, 309}, 28},
    {"TabAdaptation", "PanelAdaptInjT", {244, 242}, {100, 83}, 0},

    {"PanelAdaptInjT", "Shape67", {3, 236}, {3, 37}, 0},
    {"PanelAdaptInjT", "LabelAdaptInjTPetr", {12, 88}, {9, 25}, 20},
    {"PanelAdaptInjT", "LabelAdaptInjTPetrV", {100, 88}, {9, 25}, 20},
    {"PanelAdaptInjT", "LabelAdaptInjTPetrU", {192, 42}, {9, 25}, 20},
    {"PanelAdaptInjT", "Shape68", {3, 236}, {43, 37}, 0},
    {"PanelAdaptInjT", "LabelAdaptInjTGas", {12, 88}, {49, 25}, 20},
    {"PanelAdaptInjT", "LabelAdaptInjTGasV", {100, 88}, {49, 25}, 20},
    {"PanelAdaptInjT", "LabelAdaptInjTGasU", {192, 42}, {49, 25}, 20},

    {"TabAdaptation", "PanelAdaptNozzle", {485, 242}, {3, 87}, 0},

    {"PanelAdaptNozzle", "StaticTextAdaptNozzle", {8, 226}, {5, 24}, 18},
    {"PanelAdaptNozzle", "AbBarAdaptNozzle", {8, 226}, {33, 34}, 0},
    {"PanelAdaptNozzle", "LabelAdaptNozzleStatus", {8, 226}, {67, 20}, 20},
};

}  // namespace

std::span<const adaptation_layout_row_t> adaptation_layout_rows() { return rows; }
