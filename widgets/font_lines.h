// The line (ascent + descent) of a font at 100 pixels, which working a
// control's font out from a line height asks for: each such size is a font
// Qt loads and keeps for the window thread alone, for this one measure.
// Measured ahead on a thread of its own for the fonts the window is known
// to ask for, the window thread takes the figure instead; for any other
// font, or before the thread has it, the window thread measures as before.
#pragma once

#include <QFont>
#include <QStringList>

#include <memory>

namespace font_lines {

// QFontMetricsF(font).height(): as measured ahead where it was, for the same
// font (compared whole, but for whether its texts are shaped, which leaves
// its line as it is) and no font added or removed since it was measured.
double line_height(const QFont& font);
// Whether line_height would give a figure measured ahead.
bool measured_ahead(const QFont& font);

// Measures the fonts (QFont::toString() descriptions) on a thread of its own
// from now until the object goes, which waits for it. Needs the application
// object, which must outlive this.
class measure_ahead_t {
 public:
  explicit measure_ahead_t(QStringList descriptions);
  ~measure_ahead_t();

  measure_ahead_t(const measure_ahead_t&) = delete;
  measure_ahead_t& operator=(const measure_ahead_t&) = delete;

 private:
  struct thread_t;
  std::unique_ptr<thread_t> thread_;
};

}  // namespace font_lines
