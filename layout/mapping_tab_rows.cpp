// The mapping page's rows at the design size 730 x 579, parent by parent,
// and the plot and legend geometry of its two graphs.
#include "layout/mapping_tab_layout.h"

namespace {

constexpr mapping_layout_row_t rows[] = {
    {"TabAdjustment", "PanelAdj", {0, 730}, {0, 34}, 0},
    {"TabAdjustment", "PageControlNastawy", {0, 730}, {34, 571}, 22},

    // The main settings strip: a frame, a caption, a spin and a unit each.
    {"PanelAdj", "Shape9", {1, 242}, {0, 34}, 0},
    {"PanelAdj", "LabelWzbogacenieGlowne", {3, 160}, {0, 34}, 18},
    {"PanelAdj", "AbNumSpinWzbogacenieGlowne", {163, 55}, {3, 28}, 18},
    {"PanelAdj", "LabelWzbogacanieProc", {220, 29}, {0, 34}, 16},
    {"PanelAdj", "Shape10", {244, 242}, {0, 34}, 0, nullptr, "Shape9"},
    {"PanelAdj", "LabelOffsetGlowny", {247, 172}, {0, 34}, 18, nullptr, "LabelWzbogacenieGlowne"},
    {"PanelAdj", "AbNumSpinOffsetGlowny", {400, 55}, {3, 28}, 18, nullptr, "AbNumSpinWzbogacenieGlowne"},
    {"PanelAdj", "LabelOffsetGlownyJednostka", {456, 33}, {0, 34}, 16, nullptr, "LabelWzbogacanieProc"},
    {"PanelAdj", "Shape11", {487, 242}, {0, 34}, 0, nullptr, "Shape9"},
    {"PanelAdj", "LabelCisnieniePracy", {490, 172}, {0, 34}, 18, nullptr, "LabelWzbogacenieGlowne"},
    {"PanelAdj", "AbNumSpinCisnieniePracy", {638, 55}, {3, 28}, 18, nullptr, "AbNumSpinWzbogacenieGlowne"},
    {"PanelAdj", "LabelCisnieniePracyJednostka", {694, 35}, {0, 34}, 16, nullptr, "LabelWzbogacanieProc"},

    // The sheets' contents, keyed to the page control's whole extent.
    {"PageControlNastawy", "PaintBoxMapowanie", {0, 722}, {0, 422}, 0},
    {"PageControlNastawy", "PanelMapowaniePrzyciski", {0, 722}, {422, 83}, 0},
    {"PageControlNastawy", "StringGridMapa", {0, 722}, {0, 416}, 20, nullptr, nullptr, {78, 4}, {23, 4}},
    {"PageControlNastawy", "PanelMapAdj", {0, 722}, {416, 89}, 0},

    // Under the graph: the 16-cell grid and its buttons.
    {"PanelMapowaniePrzyciski", "StringGridMapa2D", {0, 538}, {0, 51}, 16, nullptr, nullptr, {32, 4}, {22, 4}},
    {"PanelMapowaniePrzyciski", "Label10", {542, 46}, {0, 22}, 18},
    {"PanelMapowaniePrzyciski", "Label9", {542, 46}, {23, 22}, 18, "Label10"},
    {"PanelMapowaniePrzyciski", "CheckBoxMap2DModCharPt", {0, 183}, {52, 26}, 18},
    {"PanelMapowaniePrzyciski", "ComboBoxMap2DInjTDefs", {192, 166}, {52, 26}, 18},
    {"PanelMapowaniePrzyciski", "ButtonCallculateMap", {184, 145}, {52, 26}, 18},
    {"PanelMapowaniePrzyciski", "ButtonResetBenz", {336, 121}, {52, 26}, 18},
    {"PanelMapowaniePrzyciski", "ButtonResetGaz", {457, 121}, {52, 26}, 18, nullptr, "ButtonResetBenz"},
    {"PanelMapowaniePrzyciski", "ButtonPlus1", {583, 68}, {0, 26}, 26},
    {"PanelMapowaniePrzyciski", "ButtonPlus5", {654, 68}, {0, 26}, 26, nullptr, "ButtonPlus1"},
    {"PanelMapowaniePrzyciski", "ButtonMinus1", {583, 68}, {28, 26}, 26, "ButtonPlus1"},
    {"PanelMapowaniePrzyciski", "ButtonMinus5", {654, 68}, {28, 26}, 26, "ButtonPlus5", "ButtonMinus1"},
    {"PanelMapowaniePrzyciski", "ButtonMapowanieSmooth", {583, 139}, {57, 26}, 20},

    // Under the 16 x 8 grid: presets, the small graph and the buttons.
    {"PanelMapAdj", "ComboBoxMapReset", {0, 201}, {15, 26}, 18},
    {"PanelMapAdj", "CheckBoxModPchar", {0, 183}, {48, 26}, 18},
    {"PanelMapAdj", "ComboBoxInjTdefs", {192, 166}, {48, 26}, 18},
    {"PanelMapAdj", "ComboBoxRpmDefs", {366, 166}, {48, 26}, 18},
    {"PanelMapAdj", "PaintBoxMap2Din3D", {224, 329}, {0, 89}, 14},
    {"PanelMapAdj", "ButtonInc1", {583, 68}, {6, 26}, 26},
    {"PanelMapAdj", "ButtonInc5", {654, 68}, {6, 26}, 26, nullptr, "ButtonInc1"},
    {"PanelMapAdj", "ButtonDecr1", {583, 68}, {34, 26}, 26, "ButtonInc1"},
    {"PanelMapAdj", "ButtonDecr5", {654, 68}, {34, 26}, 26, "ButtonInc5", "ButtonDecr1"},
    {"PanelMapAdj", "ButtonMapSmooth", {583, 139}, {63, 26}, 20},
};

// Plot geometry: origin and size of the plot area (0, 1), then font, pens,
// marker sizes and tick length, which follow the smaller ratio.
constexpr std::int32_t big_plot_h[] = {40, 637, 12, 3, 2, 6, 6, 3, 3, 30, 3, 7, 8, 2, 3};
constexpr std::int32_t big_plot_v[] = {20, 365, 12, 3, 2, 6, 6, 3, 3, 30, 3, 7, 8, 2, 3};
// The legend box of the big graph: its place, its two sizes, the title and
// the origins and offsets of its four entries.
constexpr std::int32_t legend_h[] = {50, 150, 160, 10, 10, 10, 5, 20, 35, 0, 40, 50, 10, 10, 0, 40, 12, 33, 50, 0, 40, 50};
constexpr std::int32_t legend_v[] = {0, 90, 105, 0, 20, 40, 0, 11, 0, 5, 5, 0, 70, 88, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr std::int32_t small_plot_h[] = {10, 273, 8, 2, 2, 0, 0, 2, 2, 20, 0, 4, 0, 1, 2};
constexpr std::int32_t small_plot_v[] = {0, 73, 8, 2, 2, 0, 0, 2, 2, 20, 0, 4, 0, 1, 2};

constexpr std::int32_t no_flag = 99;

const mapping_named_stream_t named[] = {
    {"PaintBoxMapowanie", "Settings", 722, 423, 2, big_plot_h, big_plot_v},
    {"PaintBoxMapowanie", "LegendCor-", 722, 423, no_flag, legend_h, legend_v},
    {"PaintBoxMap2Din3D", "Settings", 329, 89, 2, small_plot_h, small_plot_v},
};

}  // namespace

std::span<const mapping_layout_row_t> mapping_layout_rows() { return rows; }
std::span<const mapping_named_stream_t> mapping_named_streams() { return named; }
