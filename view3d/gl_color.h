// An RGBA colour of four floats as OpenGL takes it.
#pragma once

#include <cstdint>

struct TGLFColor {
  float c[4] = {0, 0, 0, 1};

  // From a colour word 0x00BBGGRR and an alpha byte; the bytes are used as
  // they stand (a system-colour word is not translated).
  explicit TGLFColor(std::uint32_t color = 0, std::uint8_t alpha = 255)
      : c{static_cast<float>((color & 0xFF) / 255.0), static_cast<float>(((color >> 8) & 0xFF) / 255.0),
          static_cast<float>(((color >> 16) & 0xFF) / 255.0), static_cast<float>(alpha / 255.0)} {}
  TGLFColor(float r, float g, float b, float a) : c{r, g, b, a} {}

  float& r() { return c[0]; }
  float& g() { return c[1]; }
  float& b() { return c[2]; }
  float& a() { return c[3]; }
  float r() const { return c[0]; }
  float g() const { return c[1]; }
  float b() const { return c[2]; }
  float a() const { return c[3]; }
  float* data() { return c; }
  const float* data() const { return c; }
  bool operator==(const TGLFColor& o) const {
    return c[0] == o.c[0] && c[1] == o.c[1] && c[2] == o.c[2] && c[3] == o.c[3];
  }
};
