// The fonts the program brings along. The font folder holds Carlito, which
// has the metrics of Calibri (the font the Thai texts ask for); Arial is
// drawn with Liberation Sans, which has Arial's metrics.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace platform {

// Regular, bold, italic, bold italic; each joined to the font folder.
inline constexpr std::array<const char*, 4> private_font_files{
    "/Carlito-Regular.ttf", "/Carlito-Bold.ttf", "/Carlito-Italic.ttf", "/Carlito-BoldItalic.ttf"};

inline constexpr const char* private_font_family = "Carlito";

// Carlito and Liberation Sans have no Thai letters: Thai texts are drawn with
// this installed family (Debian's fonts-tlwg-loma-ttf) in their place.
inline constexpr const char* thai_fallback_family = "Loma";

// Maps "Calibri" to Carlito and "Arial" to Liberation Sans, each followed by
// the Thai family for the letters they lack. Loads nothing.
void install_font_substitutes();

// Adds the font files of `font_dir` for this process only (nothing is
// installed for other programs) and the substitutes above.
// A missing or unreadable file is skipped without a word.
// Needs the application object. Returns the number of files added.
int install_private_fonts(const std::string& font_dir);

// install_private_fonts, once for the running application object: later
// calls add nothing.
void install_private_fonts_once(const std::string& font_dir);

// Whether texts in `family` are drawn with the fonts the program brings
// along (Calibri is). Each file added makes Qt drop every font it has
// loaded, so the files are added only for a family that needs them.
bool drawn_with_private_fonts(std::string_view family);

}  // namespace platform
