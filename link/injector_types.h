// The injector types the controller knows: code, place in the page's list,
// text id of the name, and the names the language pass writes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace drv {

inline constexpr int injector_type_count = 24;

struct injector_type_t {
  std::uint16_t code;
  int position;  // in the injector type list
  std::uint32_t text_id;
};

// Code 23 was added late and sits before codes 19..22 in the list.
inline constexpr std::array<injector_type_t, injector_type_count> injector_types = {{
    {0, 0, 102504},   {1, 1, 102505},   {2, 2, 102506},   {3, 3, 102507},   {4, 4, 102508},
    {5, 5, 102509},   {6, 6, 102510},   {7, 7, 102511},   {8, 8, 102512},   {9, 9, 102513},
    {10, 10, 102514}, {11, 11, 102515}, {12, 12, 102516}, {13, 13, 102517}, {14, 14, 102518},
    {15, 15, 102519}, {16, 16, 102520}, {17, 17, 102521}, {18, 18, 102522}, {19, 20, 102523},
    {20, 21, 102525}, {21, 22, 102526}, {22, 23, 102528}, {23, 19, 102534},
}};

// Name of each code, written by the language pass.
extern std::array<std::string, injector_type_count> injector_type_names;

void apply_injector_type_names(const std::function<std::string(std::uint32_t)>& text_of);

}  // namespace drv
