// The injector types the controller knows: code, place in the page's list,
// text id of the name, and the names the language pass writes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "lang/text_ids.h"

namespace drv {

inline constexpr int injector_type_count = 24;

struct injector_type_t {
  std::uint16_t code;
  int position;  // in the injector type list
  std::uint32_t text_id;
};

// Code 23 was added late and sits before codes 19..22 in the list.
inline constexpr std::array<injector_type_t, injector_type_count> injector_types = {{
    {0, 0, txt::inj_custom},           {1, 1, txt::inj_hana_h2000_black},   {2, 2, txt::inj_hana_h2000_red},
    {3, 3, txt::inj_hana_h2000_green}, {4, 4, txt::inj_hana_h2100_red},     {5, 5, txt::inj_hana_h2100_green},
    {6, 6, txt::inj_omvl},             {7, 7, txt::inj_magic_jet},          {8, 8, txt::inj_valtek_t34},
    {9, 9, txt::inj_valtek_t30_3_ohm}, {10, 10, txt::inj_valtek_t30_2_ohm}, {11, 11, txt::inj_valtek_t30_1_ohm},
    {12, 12, txt::inj_horizon_2_ohm},  {13, 13, txt::inj_horizon_2_8_ohm},  {14, 14, txt::inj_aeb_i_plus},
    {15, 15, txt::inj_matrix},         {16, 16, txt::inj_keihin},           {17, 17, txt::inj_tartarini_evo},
    {18, 18, txt::inj_barracuda},      {19, 20, txt::inj_apache},           {20, 21, txt::inj_slavgas},
    {21, 22, txt::inj_slavgas_2},      {22, 23, txt::inj_zawoli},           {23, 19, txt::inj_ap_rail},
}};

// Name of each code, written by the language pass.
extern std::array<std::string, injector_type_count> injector_type_names;

void apply_injector_type_names(const std::function<std::string(std::uint32_t)>& text_of);

}  // namespace drv
