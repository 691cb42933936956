// The welcome page's rows at the design size 730 x 579: readings and
// parameters at the top corners, mapping and advanced map in the middle,
// diagnostic, advanced and adaptation along the bottom row, and the check
// box in the bottom right corner. A button is 128 x 117; its picture,
// 112 x 101, sits 8 pixels inside it.
#include "layout/welcome_tab_layout.h"

namespace {

constexpr std::int32_t bw = 128, bh = 117, pw = 112, ph = 101, inset = 8;

#define TALVOR_WELCOME_BUTTON(name, x, y)                                         \
  {"TabWelcome", "SpeedButtonWelcomeShow" name, {x, bw}, {y, bh}, 0},             \
      {"TabWelcome", "Image32WelcomeShow" name, {x + inset, pw}, {y + inset, ph}, 0}

constexpr welcome_layout_row_t rows[] = {
    TALVOR_WELCOME_BUTTON("Readings", 63, 82),
    TALVOR_WELCOME_BUTTON("Settings", 535, 82),
    TALVOR_WELCOME_BUTTON("Mapping", 214, 222),
    TALVOR_WELCOME_BUTTON("AdvancedMap", 382, 222),
    TALVOR_WELCOME_BUTTON("Diagnostic", 63, 362),
    TALVOR_WELCOME_BUTTON("Autoadaptation", 535, 362),
    TALVOR_WELCOME_BUTTON("Advanced", 294, 362),
    {"TabWelcome", "CheckBoxShowWelcomeScr", {488, 241}, {553, 26}, 20},
};

#undef TALVOR_WELCOME_BUTTON

}  // namespace

std::span<const welcome_layout_row_t> welcome_layout_rows() { return rows; }
