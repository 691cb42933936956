// A row of a page table whose every row has one breakpoint and no shared
// or copied streams beyond a whole-stream copy: the adaptation and welcome
// pages use it alike.
#pragma once

#include <array>
#include <cstdint>

struct plain_layout_row_t {
  const char* parent;
  const char* control;
  std::array<std::int32_t, 2> h;  // left, width
  std::array<std::int32_t, 2> v;  // top, height
  std::int32_t font;              // 0: the control's font is left alone
  const char* h_copy = nullptr;
  const char* v_copy = nullptr;
  std::array<std::int32_t, 2> led{};
};
