// The readings page's rows at the design size 730 x 579. The upper half has
// three columns: the two thermometers with their bars, the rpm dial with the
// tank level below it, and the pressure dial over the injection and lambda
// bars. The lower half is the scope between its two axis boxes, with the
// legends in the boxes' corners and the selectors over the trace area.
#include <cstring>

#include "layout/readings_tab_layout.h"

namespace {

constexpr readings_layout_row_t rows[] = {
    {"TabReadings", "PanelReadings", {0, 730}, {0, 291}, 0},
    {"TabReadings", "PanelScope", {0, 730}, {291, 288}, 0},

    // Temperatures.
    {"PanelReadings", "LabelOdT", {8, 200}, {4, 26}, 20},
    {"PanelReadings", "LabelOdTR", {8, 98}, {32, 22}, 18},
    {"PanelReadings", "LabelOdTg", {110, 98}, {32, 22}, 18, nullptr, "LabelOdTR"},
    {"PanelReadings", "AbThermometer1", {8, 98}, {56, 176}, 14},
    {"PanelReadings", "AbThermometer2", {110, 98}, {56, 176}, 14, nullptr, "AbThermometer1"},
    {"PanelReadings", "AbBarOdTR", {8, 98}, {236, 50}, 36},
    {"PanelReadings", "AbBarOdTg", {110, 98}, {236, 50}, 36, nullptr, "AbBarOdTR"},
    // Tank level under the rpm dial.
    {"PanelReadings", "LabelOdLevel", {232, 200}, {208, 22}, 18},
    {"PanelReadings", "AbBarOdRez", {280, 129}, {232, 29}, 26},
    {"PanelReadings", "AbLEDOdPoz0", {280, 25}, {264, 22}, 0, nullptr, nullptr, {25, 16}},
    {"PanelReadings", "AbLEDOdPoz1", {306, 25}, {264, 22}, 0, nullptr, "AbLEDOdPoz0", {25, 16}},
    {"PanelReadings", "AbLEDOdPoz2", {332, 25}, {264, 22}, 0, nullptr, "AbLEDOdPoz0", {25, 16}},
    {"PanelReadings", "AbLEDOdPoz3", {358, 25}, {264, 22}, 0, nullptr, "AbLEDOdPoz0", {25, 16}},
    {"PanelReadings", "AbLEDOdPoz4", {384, 25}, {264, 22}, 0, nullptr, "AbLEDOdPoz0", {25, 16}},
    // Injection times and lambda.
    {"PanelReadings", "LabelOdInj", {452, 270}, {134, 24}, 20},
    {"PanelReadings", "LabelOdInjB", {452, 96}, {168, 22}, 18},
    {"PanelReadings", "AbHBarInjBenz", {552, 170}, {160, 38}, 16},
    {"PanelReadings", "LabelOdInjG", {452, 96}, {208, 22}, 18, "LabelOdInjB"},
    {"PanelReadings", "LabelOdLambda", {452, 96}, {252, 22}, 18, "LabelOdInjB"},
    {"PanelReadings", "AbHBarInjGaz", {552, 170}, {200, 38}, 16, "AbHBarInjBenz"},
    {"PanelReadings", "AbBarLambda", {552, 170}, {244, 38}, 16, "AbHBarInjBenz"},
    // The dials.
    {"PanelReadings", "Ab270MeterRPM", {222, 220}, {4, 200}, 18},
    {"PanelReadings", "Ab180MeterDIFP", {478, 217}, {6, 123}, 24},

    // The scope.
    {"PanelScope", "LabelOscLegend1", {0, 112}, {0, 18}, 16},
    {"PanelScope", "PaintBoxAxis12", {0, 112}, {0, 289}, 16, "LabelOscLegend1"},
    {"PanelScope", "LabelOscLegend2", {0, 112}, {268, 18}, 16, "LabelOscLegend1"},
    {"PanelScope", "PaintBoxScope", {112, 506}, {0, 289}, 16, nullptr, "PaintBoxAxis12"},
    {"PanelScope", "ComboBoxOsc1", {114, 120}, {0, 18}, 16},
    {"PanelScope", "ComboBoxOsc2", {240, 120}, {0, 18}, 16, nullptr, "ComboBoxOsc1"},
    {"PanelScope", "ComboBoxOsc3", {366, 120}, {0, 18}, 16, nullptr, "ComboBoxOsc1"},
    {"PanelScope", "ComboBoxOsc4", {492, 120}, {0, 18}, 16, nullptr, "ComboBoxOsc1"},
    {"PanelScope", "LabelOscLegend3", {618, 112}, {0, 18}, 16, nullptr, "LabelOscLegend1"},
    {"PanelScope", "PaintBoxAxis34", {618, 112}, {0, 289}, 16, "LabelOscLegend3", "PaintBoxAxis12"},
    {"PanelScope", "LabelOscLegend4", {618, 112}, {268, 18}, 16, "LabelOscLegend3", "LabelOscLegend2"},
};

constexpr readings_named_stream_t named[] = {
    {"Ab270MeterRPMFontsFix", "Ab270MeterRPM", {18, 22}, {18, 22}},
    {"Ab180MeterDIFPFontsFix", "Ab180MeterDIFP", {24, 16}, {24, 16}},
};

}  // namespace

std::span<const readings_layout_row_t> readings_layout_rows() { return rows; }
std::span<const readings_named_stream_t> readings_named_streams() { return named; }

std::array<std::int32_t, 2> readings_parent_keys(const char* parent) {
  // Both halves key their children to the page's width.
  if (std::strcmp(parent, "PanelReadings") == 0) return {730, 291};
  if (std::strcmp(parent, "PanelScope") == 0) return {730, 288};
  return {readings_design_width, readings_design_height};
}
