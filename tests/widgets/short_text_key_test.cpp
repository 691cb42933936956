// A short text's key of two words tells it from every other text that has
// one, and only texts it can hold exactly have one.
#include <gtest/gtest.h>

#include <QString>

#include <map>
#include <utility>
#include <vector>

#include "widgets/short_text_key.h"

TEST(ShortTextKey, TellsEveryShortTextFromTheOthers) {
  // Texts that differ in one unit anywhere, in their length alone, in a
  // trailing space, or beyond the Latin range; up to the eight units a key
  // holds.
  const std::vector<QString> texts{"",          "0",        "00",       "0 ",       " 0",       "4.91",
                                   "4.19",      "4.910",    "825 rpm",  "825 rpn",  "825 rpm ", "12.34 ms",
                                   "12.34 mt",  "-0.01 %",  "°C",       "17 °C",    "17 °F",    "ÿ",
                                   QString(QChar(0x1FF)),   QString(QChar(0xFF01)), "Ab",       "aB"};
  std::map<std::pair<std::uint64_t, std::uint64_t>, QString> seen;
  for (const QString& t : texts) {
    const std::optional<widgets::short_text_key_t> k = widgets::short_text_key(t);
    ASSERT_TRUE(k.has_value()) << t.toStdString();
    const auto [at, inserted] = seen.emplace(std::pair(k->low, k->high), t);
    EXPECT_TRUE(inserted) << t.toStdString() << " shares its key with " << at->second.toStdString();
    // The same text spelled anew has the same key.
    EXPECT_EQ(widgets::short_text_key(QString(t)), k);
  }
}

TEST(ShortTextKey, NoneForWhatTwoWordsCannotHoldExactly) {
  struct case_t {
    QString text;
    bool keyed;
  };
  const std::vector<case_t> cases{
      {"12345678", true},
      {"123456789", false},
      {"1 234.5 rpm", false},
      {QString("4.9") + QChar(u'\0'), false},  // would be "4.9"'s
      {QString(QChar(u'\0')), false},
  };
  for (const case_t& c : cases)
    EXPECT_EQ(widgets::short_text_key(c.text).has_value(), c.keyed) << c.text.size() << " units";
}
