// The pictures kept with the window's design: one 800 x 600 picture per page
// for the left bar and the welcome page, and the eight 32 x 32 frames of the
// connecting dialog's busy animation. JPEG files compiled in as resources,
// decoded by the JPEG reader, or for the window's page pictures by the JPEG
// library straight into the form they are scaled from.
#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <future>
#include <optional>
#include <vector>

#include "widgets/lanczos.h"

namespace widgets {

// In the order of the left bar's buttons.
enum class page_picture_t { readings, parameters, mapping, advanced_map, diagnostic, adaptation, advanced };
inline constexpr int page_picture_count = 7;
inline constexpr int busy_frame_count = 8;
inline constexpr QSize page_picture_size{800, 600};
inline constexpr QSize busy_frame_size{32, 32};

// Resource path of a picture (":/pictures/page_readings.jpg").
QString page_picture_path(page_picture_t page);
// Frame 0..7; a ring of eight dots whose larger dots stand one place further
// clockwise in each following frame.
QString busy_frame_path(int frame);

// Decoded pictures; a null image when a resource is missing or undecodable.
QImage page_picture(page_picture_t page);
// The page picture decoded straight into premultiplied ARGB32, the form the
// picture controls scale from: the pixels of page_picture(), without the
// JPEG reader's second pass over every line to widen it and a third to
// convert it; with `at_least`, at the least of the JPEG library's scales
// (eighths) that gives that size, so that a small picture on screen costs
// a small decoding. Not cached.
QImage decode_page_picture(page_picture_t page, QSize at_least = {});
// The eighths of a picture of size `whole` that the JPEG library decodes to
// give at least `at_least` each way (8, the whole, for an empty size or one
// larger than the picture).
int decode_eighths(QSize whole, QSize at_least);
// decode_page_picture at the scale `at_least` asks for, decoded once per
// scale and page and kept while anyone holds it; safe from any thread.
QImage page_picture_at(page_picture_t page, QSize at_least);
QImage busy_frame(int frame);

// A picture stretched over the whole control with the Lanczos filter; the
// scaled copy is kept until the size or the picture changes, and a new size
// reuses what it can of the last scaling (see lanczos_scaler_t). While the
// control is being resized, the last scaled copy is stretched instead, and
// the exact copy for the new size is made once the size has held for
// exact_delay_ms. A click (press and release inside) emits clicked(), so a
// picture laid over a button can do what the button does.
class picture_control_t : public QWidget {
  Q_OBJECT

 public:
  explicit picture_control_t(QWidget* parent = nullptr);
  ~picture_control_t() override;

  void set_picture(const QImage& picture);
  // A page picture, decoded at the size it is shown at (page_picture_at)
  // when it is first scaled, and again when its size needs another scale.
  void set_page_picture(page_picture_t page);
  // The picture scaled from: for a page picture, the decoding last used.
  const QImage& picture() const;
  // How long the size must hold before the exact copy is made.
  static constexpr int exact_delay_ms = 150;
  // Another delay; a running wait starts again with it.
  void set_exact_delay(int ms) { exact_timer_.setInterval(ms); }

  // The picture scaled exactly to the control's present size (made now if
  // it is not kept yet).
  QImage scaled_picture() const;
  // The exactly scaled copy kept, which may be of an earlier size while a
  // resize is under way; and whether it is of the present size.
  const QImage& kept_picture() const;
  bool holds_exact_picture() const;
  // Whether the exact copy waits for the size to hold.
  bool exact_picture_pending() const { return exact_timer_.isActive(); }
  // Whether the scaler keeps a first pass for the next size.
  bool holds_passes() const;
  // Scalings done since the picture was set.
  std::uint64_t scalings() const;
  // Starts the exact scalings of the controls for their present sizes, one
  // after the other on one other thread, except where one is kept already;
  // each control's next paint takes its own (or, should the size have changed
  // meanwhile, scales anew). For a window about to be painted for the first
  // time, so that its thread goes on with the window meanwhile.
  static void scale_ahead(const std::vector<picture_control_t*>& controls);

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QSize target_size() const;
  bool has_picture() const { return page_ || !picture_.isNull(); }
  // A page picture's source decoded for `target`: the scaler's source
  // changes only when the target needs another scale.
  static void fit_source(QImage& picture, lanczos_scaler_t& scaler, std::optional<page_picture_t> page, QSize target);
  // Waits for the scaling made ahead and keeps it when it is of
  // the present size.
  void settle() const;

  mutable QImage picture_;
  std::optional<page_picture_t> page_;
  mutable lanczos_scaler_t scaler_;
  mutable QImage scaled_;
  // The scaling under way on another thread; while it runs, it alone uses
  // scaler_.
  mutable std::future<QImage> coming_;
  // Restarted by every resize; the exact copy is made when it runs out.
  QTimer exact_timer_;
  bool pressed_ = false;
};

}  // namespace widgets
