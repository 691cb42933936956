// Colours as the pages give them: the class library's 32-bit values,
// 0x00BBGGRR (0x0000FF is red), or a system colour (0x80000000 | index).
// to_qcolor is the one place where such a value becomes a QColor.
#pragma once

#include <QColor>

class QWidget;

#include <cstdint>

using tcolor = std::uint32_t;

inline constexpr tcolor clBlack = 0x000000;
inline constexpr tcolor clMaroon = 0x000080;
inline constexpr tcolor clGreen = 0x008000;
inline constexpr tcolor clOlive = 0x008080;
inline constexpr tcolor clNavy = 0x800000;
inline constexpr tcolor clPurple = 0x800080;
inline constexpr tcolor clTeal = 0x808000;
inline constexpr tcolor clGray = 0x808080;
inline constexpr tcolor clSilver = 0xC0C0C0;
inline constexpr tcolor clRed = 0x0000FF;
inline constexpr tcolor clLime = 0x00FF00;
inline constexpr tcolor clYellow = 0x00FFFF;
inline constexpr tcolor clBlue = 0xFF0000;
inline constexpr tcolor clFuchsia = 0xFF00FF;
inline constexpr tcolor clAqua = 0xFFFF00;
inline constexpr tcolor clWhite = 0xFFFFFF;

// System colours: they follow the application palette.
inline constexpr tcolor clActiveCaption = 0x80000002;
inline constexpr tcolor clWindow = 0x80000005;
inline constexpr tcolor clWindowText = 0x80000008;
inline constexpr tcolor clHighlight = 0x8000000D;
inline constexpr tcolor clHighlightText = 0x8000000E;
inline constexpr tcolor clBtnFace = 0x8000000F;

// Red, green and blue packed the class library's way.
constexpr tcolor rgb_color(int r, int g, int b) {
  return static_cast<tcolor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

QColor to_qcolor(tcolor c);

// How far two plain colours (not system colours) lie apart to the eye: the
// ratio of their relative luminances, each plus 0.05, from 1 (alike) to 21
// (black on white). Text and marks read from a ratio of 3 on.
double contrast_ratio(tcolor a, tcolor b);
inline constexpr double readable_contrast = 3.0;

// The live cell's mark (its text and frame) on a cell of the plain colour
// `cell`: lime, where lime reads on it; black on the light and reddish cells,
// where lime does not.
tcolor live_mark_color(tcolor cell);
// An opaque QColor as a 0x00BBGGRR value.
tcolor to_tcolor(const QColor& c);

// Gives `w` and the controls in it the text colour `c` in every state
// (enabled, disabled, inactive) through their palettes: the very colours a
// style sheet of "color: c" sets, without putting the controls under Qt's
// style-sheet style, which paints them more slowly and sends a group box's
// frame to Qt's painting threads.
void set_text_colour(QWidget& w, const QColor& c);
