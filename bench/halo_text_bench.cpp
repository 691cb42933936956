// A bar's value text with its halo, drawn as a moving reading draws it: a
// text not shown before at every call (the picture is made, kept and, once
// the cache is full, another one let go), and one shown before (the kept
// picture drawn), at the sizes the bars use. plain_text_new is the same new
// text drawn plainly, without a halo: what a new reading's halo text is
// measured against.
#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include "widgets/ab_common.h"

namespace {

QFont bar_font(int px) {
  QFont f("Liberation Sans");
  f.setPixelSize(px);
  f.setBold(true);
  return f;
}

// Texts like a reading's: "1234.56", a new one for each n.
QString reading_text(long n) { return QString::number(static_cast<double>(n % 1000000) / 100.0, 'f', 2); }

void halo_text(benchmark::State& state, bool fresh) {
  QImage target(240, 60, QImage::Format_ARGB32_Premultiplied);
  target.setDevicePixelRatio(static_cast<double>(state.range(1)));
  target.fill(QColor(40, 120, 40));
  QPainter p(&target);
  const QFont font = bar_font(static_cast<int>(state.range(0)));
  p.setFont(font);
  const QRectF at(10, 10, 200, QFontMetricsF(font).height());
  const QColor halo(0, 0, 0, 120);
  // Far from the texts of any earlier run in this process.
  static long next = 0;
  next += 100000;
  long n = next;
  for (auto _ : state) {
    ab_paint::halo_text_at(p, at, reading_text(fresh ? n++ : n), Qt::white, halo);
  }
}

// The same texts drawn plainly, in the text's colour.
void plain_text_new(benchmark::State& state) {
  QImage target(240, 60, QImage::Format_ARGB32_Premultiplied);
  target.setDevicePixelRatio(static_cast<double>(state.range(1)));
  target.fill(QColor(40, 120, 40));
  QPainter p(&target);
  const QFont font = bar_font(static_cast<int>(state.range(0)));
  p.setFont(font);
  p.setPen(Qt::white);
  const QPointF baseline(10, 10 + QFontMetricsF(font).ascent());
  long n = 300000;
  for (auto _ : state) p.drawText(baseline, reading_text(n++));
}

void halo_text_new(benchmark::State& state) { halo_text(state, true); }
void halo_text_kept(benchmark::State& state) { halo_text(state, false); }
BENCHMARK(halo_text_new)->ArgsProduct({{11, 15, 22}, {1, 2}})->Unit(benchmark::kMicrosecond);
BENCHMARK(plain_text_new)->ArgsProduct({{11, 15, 22}, {1, 2}})->Unit(benchmark::kMicrosecond);
BENCHMARK(halo_text_kept)->ArgsProduct({{11, 15}, {1}})->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
