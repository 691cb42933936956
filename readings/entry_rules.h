// The numeric entry rules every edit and in-place grid editor follows: which
// typed characters pass, how a typed text is read, and the Enter check that
// clamps and rewrites it. Window-free; the Qt edits and key filters apply them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The key rule. `text` is the control's text, the selection the `sel_length`
// characters from `sel_start`; the rest is the text without the selection.
// Returns the key as it passes: unchanged for Backspace (8), Delete (127),
// Enter (13) and digits; '+' or '-' only with signs allowed, the selection
// starting at 0 and no sign in the rest; '.' and ',' become `separator` and
// pass only with decimals allowed and no separator in the rest. Every other
// key is swallowed: 0.
char16_t entry_key_rule(std::u16string_view text, int sel_start, int sel_length, char16_t key, bool allow_sign,
                        bool allow_decimal, char16_t separator);

// The parse rule: blanks around, sign, digits with `separator`, exponent; an
// empty text, a lone sign or separator and any unreadable text read 0.
long double read_entry(std::string_view text, char separator);

// Whether the text reads as a number: one the parse rule reads, or an empty
// text, a lone sign or separator (which read 0). Letters or a second
// separator are no number.
bool entry_is_number(std::string_view text, char separator);

// The Enter check: v = the text read (to double precision), rounded as
// `format` writes it; below `min` (or not comparable) it becomes
// the figure of `format` nearest to `min` at or above it, then above `max`
// the one nearest to `max` at or below it (max wins over min); the result is
// v written in `format`, so the text never stands for a value beyond the
// bounds. Nothing for a text that is no number: it is refused, not taken as
// 0 and clamped to an end.
std::optional<std::string> enter_check_text(std::string_view text, std::string_view format, double min, double max,
                                            char separator);

// Whether a breakpoint typed in an axis-edit mode was left as shown: the same
// text, or a number equal to the shown one ("+20" for "20", "2.50" for "2.5").
// An untouched breakpoint keeps the controller's value, which the shown text
// may round.
bool axis_text_untouched(std::string_view typed, std::string_view shown);

// A whole-number box's value as its setter takes it: the nearest whole (halves
// up), the figure the box shows, not the one below it; held to 32 bits, 0
// for not a number.
std::int32_t nearest_whole(long double v);
