// The layout engine over Qt widgets: which channels a widget's streams carry,
// a window's client area, and applying computed geometry to the widgets.
#pragma once

#include <QFont>
#include <QHash>
#include <QPair>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "layout/resizer.h"

struct widget_traits_t {
  // TAbLED (and subclasses): lamp size; TStringGrid (and subclasses): cells.
  static control_kind_t kind(const QWidget* w);
  // The area the window's own entry lays out: the contents of a plain
  // widget; for a main window, the area left to its central widget.
  static layout_extent_t client_size(QWidget* w);
};

using controls_assoc_t = basic_controls_assoc_t<QWidget>;
using simple_assoc_t = basic_simple_assoc_t<QWidget>;
using child_control_resizer_t = basic_child_control_resizer_t<QWidget, widget_traits_t>;

class hierarhic_control_resizer_t : public basic_hierarhic_control_resizer_t<QWidget, widget_traits_t> {
 public:
  hierarhic_control_resizer_t() = default;
  ~hierarhic_control_resizer_t();
  // Moves and sizes every laid-out widget from the latest compute: bounds,
  // font (only where the font channel truncates to non-zero), a combo box
  // centred at its own height, a grid's default cell size and outline width,
  // an LED's lamp size, a bar's font and least bar height. The layout parent
  // of a widget need not be its Qt parent: bounds are taken as relative to
  // the Qt parent. Only values that differ are set; repaints of the window's
  // panels are held back meanwhile when anything changes at all. After a
  // compute that left the outputs as they were (skip_unchanged) it returns
  // at once: the controls stand where the last apply put them.
  void apply();

  // Panels shown in turn with others (the window's pages, given here, and
  // any sheet of a tab widget or other stack, found by themselves): once
  // `relayout` is set, apply leaves the controls on a hidden panel where they
  // stand, and just before such a panel comes into sight again, `relayout`
  // runs (the window's own relayout, which applies them with its fix-ups),
  // so that a drag lays out only what is seen.
  void lay_out_when_shown(QWidget* panel);
  std::function<void()> relayout;
  // Whether controls on `panel` wait for it to be shown.
  bool stale(const QWidget* panel) const;

 private:
  // What the apply needs to know of the control at one place of the index,
  // and what it worked out from the outputs it saw there last: a pass whose
  // outputs did not change only compares the control with them.
  struct entry_t {
    enum class what_t : std::uint8_t { plain, combo, grid, led, bar, hbar };
    QWidget* control = nullptr;
    int gate = -1;  // the nearest panel shown in turn it lies on (gates_)
    what_t what = what_t::plain;
    bool central = false;  // its main window places it
    // Placed by the outputs it holds: false while outputs that came in with
    // its panel hidden wait for the panel to be shown.
    bool placed = false;
    bool laid_out = false;  // placed at least once
    // The outputs the numbers below come from.
    bool known = false;
    std::uint8_t hn = 0, vn = 0;
    std::array<long double, 5> h{}, v{};
    int font = 0;
    QRect bounds;  // a combo box's top and height are its own
    long double v_position = 0, v_extent = 0;  // for a combo box's top
    int cell_w = 0, cell_h = 0, outline = 0, least = 0;
    bool has_outline = false;
    bool outline_kept = false;  // the outline width the widget holds
    int outline_kept_value = 0;
    int combo_h = -1, combo_y = 0;  // the top for that own height
    // A drop-down's own height and the font and style it was found for.
    struct combo_seen_t {
      QFont font;
      const QStyle* style = nullptr;
      int height = -1;
    } combo_seen;
    // What the latest apply gave the font, so that an unchanged font height
    // is not worked out and set again on every pass.
    int font_height = 0;
    QFont font_given;
    // The bar font height the widget holds, once read or set here.
    bool bar_font_known = false;
    int bar_font = 0;

    void take(QWidget* w, int gate_index);
    // Takes the outputs; false when they are the ones it holds already.
    bool update(const size_stream_pair_t& s);
    QRect bounds_of(QWidget* w);
  };

  // Holds back the repaints of everything below the window's own entry.
  void hold_repaints();
  // Whether applying would move or resize the control or change its cells,
  // lamp or bar (its font is looked at apart).
  static bool changes(QWidget* w, entry_t& e);
  static void apply_bounds(QWidget* w, entry_t& e);
  // A bar's value font, given whenever its size calls for another height.
  static void apply_bar_font(QWidget* w, entry_t& e);

  // ab_font_with_height, remembered: working a height out measures the font,
  // and most controls share a few fonts and heights. Measured in the family
  // `measured_in` when one is given.
  QFont font_with_height(const QFont& base, int height, const QString& measured_in);

  // A panel shown in turn, the one it lies on in turn, and the hook that
  // tells when it is about to be shown.
  struct gate_t {
    QPointer<QWidget> panel;
    int outer = -1;
    bool stale = false;  // controls on it were left behind while it was hidden
    QPointer<QObject> hook;
  };
  // The gate of a widget's nearest panel shown in turn, -1 for none.
  int gate_of(const QWidget* w);
  int gate_index(QWidget* panel);
  bool is_gate(const QWidget* w) const;
  bool hidden(int gate) const;
  void mark_stale(int gate);
  // Whether a gate that is shown holds controls left behind.
  bool stale_shown() const;
  void about_to_show(const QWidget* panel);

  std::vector<entry_t> entries_;
  std::vector<gate_t> gates_;
  std::vector<const QWidget*> pages_;  // given to lay_out_when_shown
  bool applied_ = false;  // a walk has placed the controls
  using font_key_t = QPair<QFont, QPair<int, uint>>;
  QHash<font_key_t, QFont> font_cache_;
  std::vector<QWidget*> held_;
};

// Font heights as the class library counts them (positive: the line height
// in pixels, negative: the character height). The one conversion to a Qt
// font is ab_font_with_height; the height given is kept on the widget.
void set_font_height(QWidget* w, int height);
// The height last given by set_font_height or by apply, 0 when none was.
int font_height(const QWidget* w);
// The family a control was designed in, when it draws in another (a
// language's own): the layout measures its font height in the designed
// family, so a language's typeface takes the size the control was designed
// with rather than a size smaller for a typeface with a taller line, and a
// language change leaves the sizes as they are. Empty when none was kept.
void set_design_family(QWidget* w, const QString& family);
QString design_family(const QWidget* w);
// The outline width the layout gave a grid's cell drawing, 0 when none.
int grid_outline_width(const QWidget* grid);
// The bar font height the layout gave a bar instrument, 0 when none.
int bar_font_height(const QWidget* bar);
