/*
 * Builds the real parameters page on a widget of the design size and brings it into the state
 * where its texts need the most room. The constructor saves the link's global data, lets the page
 * initialise, fills in texts and one live tick, then shows every control of the table and picks
 * wide values. The destructor removes the page and puts the data back.
 */
#include "tests/layout/params_layout_page.h"

#include <QComboBox>
#include <QFontMetrics>

#include <algorithm>
#include <cmath>

#include "lang/localization.h"
#include "layout/params_tab_layout.h"
#include "link/injector_types.h"
#include "link/readings_fields.h"
#include "link/work_time.h"
#include "params/params_page.h"
#include "widgets/ab_controls.h"

namespace {

// The longest item, which a list's width is sized for.
void show_longest_item(QComboBox* c) {
  // Length is counted in characters, and the first of equally long items wins.
  int longest = 0;
  for (int i = 1; i < c->count(); ++i)
    if (c->itemText(i).size() > c->itemText(longest).size()) longest = i;
  c->setCurrentIndex(longest);
}

// The widest reading over the spin's range, walked in its steps.
void show_widest_value(TAbNumSpin* s) {
  const QFontMetrics fm(s->font());
  const double lo = s->minValue(), hi = s->maxValue(), step = s->increment();
  // Rounded up so that the upper end is tried too: 0 to 1 in steps of 0.3 gives 4 steps, and the
  // last, 1.2, is held to 1. A step of zero or less tries the lowest value alone.
  const long steps = step > 0 ? static_cast<long>(std::ceil((hi - lo) / step)) : 0;
  double widest = lo;
  int width = -1;
  for (long k = 0; k <= steps; ++k) {
    const double v = std::min(hi, lo + static_cast<double>(k) * step);
    s->setValue(v);
    if (const int w = fm.horizontalAdvance(s->text()); w > width) {
      width = w;
      widest = v;
    }
  }
  s->setValue(widest);
}

}  // namespace

params_layout_page_t::params_layout_page_t()
    : TabParameters(std::make_unique<QWidget>()),
      saved_image_(drv::param_image),
      saved_readings_(drv::readings),
      saved_names_(drv::injector_type_names) {
  TabParameters->setObjectName("TabParameters");
  TabParameters->resize(params_design_width, params_design_height);
  page_ = std::make_unique<params_page_t>(TabParameters.get(), part_, params_page_hooks_t{});
  page_->init();
  // The language pass, in the language the program starts in.
  const auto text = [](std::uint32_t n) { return localization.selected_language().text_utf8(n); };
  drv::apply_injector_type_names(text);
  page_->apply_texts([text](std::uint32_t n) { return QString::fromStdString(text(n)); });

  // A live frame: the valve delay at 12.5 s, the service due in 3000 s of gas work.
  drv::readings[drv::rf::valve_delay] = 125;
  drv::set_service_left(3000);
  tick_status_t live;
  live.frame_bits = frame_bit::live;
  page_->tick(live);

  for (const params_layout_row_t& r : params_layout_rows())
    if (QWidget* w = control(r.control); w && w->isHidden()) w->show();
  for (QComboBox* c : TabParameters->findChildren<QComboBox*>()) show_longest_item(c);
  for (TAbNumSpin* s : TabParameters->findChildren<TAbNumSpin*>()) show_widest_value(s);
}

params_layout_page_t::~params_layout_page_t() {
  // The page goes first, so that it is no longer there when the global data under it changes.
  page_.reset();
  drv::param_image = saved_image_;
  drv::readings = saved_readings_;
  drv::injector_type_names = saved_names_;
}

QWidget* params_layout_page_t::control(const char* name) const {
  if (TabParameters->objectName() == QLatin1String(name)) return TabParameters.get();
  return TabParameters->findChild<QWidget*>(QString::fromLatin1(name));
}
