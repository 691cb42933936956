// A short text as a key of two words: a reading's texts ("4.91", "825 rpm")
// are looked up at every new value, and a lookup by the string itself cost
// more in hashing and comparing its characters than the rest of the lookup.
// Window-free.
#pragma once

#include <QHashFunctions>
#include <QString>

#include <cstdint>
#include <cstring>
#include <optional>

namespace widgets {

struct short_text_key_t {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  bool operator==(const short_text_key_t&) const = default;
};

inline std::size_t qHash(const short_text_key_t& k, std::size_t seed = 0) noexcept {
  return qHashMulti(seed, k.low, k.high);
}

// The key of a text of at most eight UTF-16 units, the rest of the words
// zero; none for a longer text or one holding a zero unit (it would share
// its key with the text cut there).
inline std::optional<short_text_key_t> short_text_key(const QString& text) {
  constexpr qsizetype most = sizeof(short_text_key_t) / sizeof(char16_t);
  if (text.size() > most || text.contains(QChar(u'\0'))) return std::nullopt;
  std::uint16_t units[most] = {};
  std::memcpy(units, text.utf16(), static_cast<std::size_t>(text.size()) * sizeof(char16_t));
  short_text_key_t k;
  std::memcpy(&k.low, units, sizeof k.low);
  std::memcpy(&k.high, units + most / 2, sizeof k.high);
  return k;
}

}  // namespace widgets
