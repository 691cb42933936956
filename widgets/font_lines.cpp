#include "widgets/font_lines.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPointer>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace font_lines {

namespace {

struct measured_t {
  QString description;
  double height = 0;
  std::uint64_t fonts_generation = 0;  // the fonts it was measured among
  // The description read back, by the window thread alone: the thread made
  // a font of its own.
  std::optional<QFont> font;
};

struct kept_t {
  std::mutex lock;
  std::vector<measured_t> lines;
};

kept_t& kept() {
  // Kept past the application's end, like any font the program holds.
  static auto* k = new kept_t;
  return *k;
}

// Counts the changes of the installed fonts: a figure measured while they
// changed may be of other fonts than those there now.
std::atomic<std::uint64_t> fonts_generation{0};

void watch_fonts() {
  static QPointer<QCoreApplication> watched;
  if (watched == QCoreApplication::instance()) return;
  watched = QCoreApplication::instance();
  ++fonts_generation;
  QObject::connect(qApp, &QGuiApplication::fontDatabaseChanged, qApp, [] { ++fonts_generation; });
}

std::optional<double> kept_line(const QFont& font) {
  watch_fonts();
  kept_t& k = kept();
  std::unique_lock<std::mutex> held(k.lock, std::try_to_lock);
  // The thread still measuring holds it: measured here rather than waited
  // for.
  if (!held.owns_lock()) return std::nullopt;
  for (measured_t& m : k.lines) {
    if (m.fonts_generation != fonts_generation) continue;
    if (!m.font) {
      QFont f;
      f.fromString(m.description);  // read by the thread already
      m.font = f;
    }
    if (*m.font == font) return m.height;
  }
  return std::nullopt;
}

// The font as far as its line goes: whether texts are shaped does not
// choose the face or its metrics, and a reading edit's unshaped font would
// otherwise be loaded at 100 pixels for a figure its shaped twin has.
QFont line_font(const QFont& font) {
  if (!(font.styleStrategy() & QFont::PreferNoShaping)) return font;
  QFont shaped = font;
  shaped.setStyleStrategy(static_cast<QFont::StyleStrategy>(font.styleStrategy() & ~QFont::PreferNoShaping));
  return shaped;
}

}  // namespace

double line_height(const QFont& font) {
  const QFont line = line_font(font);
  if (const std::optional<double> kept = kept_line(line)) return *kept;
  return QFontMetricsF(line).height();
}

bool measured_ahead(const QFont& font) { return kept_line(line_font(font)).has_value(); }

struct measure_ahead_t::thread_t {
  std::thread t;
};

measure_ahead_t::measure_ahead_t(QStringList descriptions) : thread_(std::make_unique<thread_t>()) {
  watch_fonts();
  thread_->t = std::thread([descriptions = std::move(descriptions)] {
    for (const QString& d : descriptions) {
      // A font of this thread's own: a QFont shared with the window thread
      // would have its resolved engines written from both.
      const std::uint64_t generation = fonts_generation;
      QFont f;
      if (!f.fromString(d)) continue;
      const double height = QFontMetricsF(f).height();
      kept_t& k = kept();
      const std::lock_guard<std::mutex> held(k.lock);
      k.lines.push_back({d, height, generation, std::nullopt});
    }
  });
}

measure_ahead_t::~measure_ahead_t() {
  if (thread_->t.joinable()) thread_->t.join();
}

}  // namespace font_lines
