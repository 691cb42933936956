// The fonts the program brings along. The font folder holds Carlito, which
// has the metrics of Calibri (the font the Thai texts ask for); Arial is
// drawn with Liberation Sans, which has Arial's metrics.
#pragma once

#include <array>
#include <string>

namespace platform {

// Regular, bold, italic, bold italic; each joined to the font folder.
inline constexpr std::array<const char*, 4> private_font_files{
    "/Carlito-Regular.ttf", "/Carlito-Bold.ttf", "/Carlito-Italic.ttf", "/Carlito-BoldItalic.ttf"};

inline constexpr const char* private_font_family = "Carlito";

// Carlito and Liberation Sans have no Thai letters: Thai texts are drawn with
// this installed family (Debian's fonts-tlwg-loma-ttf) in their place.
inline constexpr const char* thai_fallback_family = "Loma";

// Adds the font files of `font_dir` for this process only (nothing is
// installed for other programs) and maps "Calibri" to Carlito and "Arial" to
// Liberation Sans, each followed by the Thai family for the letters they lack.
// A missing or unreadable file is skipped without a word.
// Needs the application object. Returns the number of files added.
int install_private_fonts(const std::string& font_dir);

}  // namespace platform
