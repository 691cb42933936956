// The readings page's work: the broadcasts, the live tick and the channel
// selectors' refusals (the rules themselves are in readings_rules).
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPainter>

#include <optional>

#include "link/params.h"
#include "readings/readings_page.h"
#include "readings/readings_rules.h"
#include "widgets/ab_controls.h"

namespace {
std::uint32_t trace_colour(int trace) { return scope_trace_colours[static_cast<std::size_t>(trace)]; }
}  // namespace

void readings_page_t::init() {
  state.update_depth = 0;
  silent &= static_cast<std::uint8_t>(~0x1);
  bitmap.set_font(PaintBoxScope->font());
  scope_setup(scope, channels);
  // The picture covers the whole box: nothing beneath it needs painting first.
  PaintBoxScope->setAttribute(Qt::WA_OpaquePaintEvent);
  // Hidden or moved, the box's pixels in the window are no longer the last
  // frame's; shown again, it shows the traces as they are.
  PaintBoxScope->installEventFilter(this);
  // A paint shows the frame drawn last, which each live frame draws over the
  // one before: the window is asked to show again only where the two drew
  // differently, and a paint for any other reason shows the same frame. A
  // box of another size has none yet.
  PaintBoxScope->on_paint = [this](TPaintBox& box) {
    if (!box.isVisible()) return;
    if (!bitmap.has_frame(box.width(), box.height()))
      bitmap.render(scope, box.width(), box.height(), box.font(), selected_item());
    QPainter bp(&box);
    bitmap.show_frame(bp);
  };
  PaintBoxAxis12->on_paint = [this](TPaintBox& box) { scope_paint_axis(box, box.font(), scope, false); };
  PaintBoxAxis34->on_paint = [this](TPaintBox& box) { scope_paint_axis(box, box.font(), scope, true); };
}

void readings_page_t::delete_instruments() {
  delete AbThermometer1;
  delete AbThermometer2;
  for (TAbBar* b : {AbBarOdTR, AbBarOdTg, AbBarOdRez, AbBarLambda}) delete b;
  for (TAbLED* l : AbLEDOdPoz) delete l;
  delete Ab270MeterRPM;
  delete Ab180MeterDIFP;
  delete AbHBarInjBenz;
  delete AbHBarInjGaz;
  AbThermometer1 = AbThermometer2 = nullptr;
  AbBarOdTR = AbBarOdTg = AbBarOdRez = AbBarLambda = nullptr;
  AbLEDOdPoz = {};
  Ab270MeterRPM = nullptr;
  Ab180MeterDIFP = nullptr;
  AbHBarInjBenz = AbHBarInjGaz = nullptr;
}

void readings_page_t::set_scope_geometry() {
  const int legend = LabelOscLegend1->height();
  scope.set_size(spoint2d_t(PaintBoxScope->width(), PaintBoxScope->height() - 2 * legend - 3));
  scope.set_origin(spoint2d_t(0, legend), true);
  scope.layout_columns();
}

void readings_page_t::set_font_heights(QWidget* dial, int unit, int scale) {
  auto* d = qobject_cast<ab_dial_base_t*>(dial);
  if (!d) return;
  // A language may have given a font another family since its height was
  // worked out, and a height is measured in the family: it is worked out
  // again unless the font is still the one worked out for that height, so
  // that the fonts follow the size and the language, not the way there.
  dial_fonts_t& last = font_heights_[dial];
  if (unit > 0 && (unit != last.unit || d->unitFont() != last.unit_font)) {
    d->setUnitFontHeight(unit);
    last.unit = unit;
    last.unit_font = d->unitFont();
  }
  if (scale > 0 && (scale != last.scale || d->scaleFont() != last.scale_font)) {
    d->setScaleFontHeight(scale);
    last.scale = scale;
    last.scale_font = d->scaleFont();
  }
}

void readings_page_t::clear_instruments() {
  if (!Ab270MeterRPM) return;
  for (TAbThermometer* t : {AbThermometer1, AbThermometer2}) t->setValue(0);
  for (TAbBar* b : {AbBarOdTR, AbBarOdTg, AbBarOdRez, AbBarLambda}) b->setValue(0);
  for (TAbLED* l : AbLEDOdPoz) l->setLit(false);
  Ab270MeterRPM->setValue(0);
  Ab180MeterDIFP->setValue(0);
  for (TAbHBar* b : {AbHBarInjBenz, AbHBarInjGaz}) b->setValue(0);
}

void readings_page_t::update() { run_update(state, [this] { body(); }); }

void readings_page_t::body() {
  std::uint32_t& m = state.change_mask;
  if (m & (change_bit::go_unconnected | change_bit::closing | change_bit::recording_ejected)) {
    clear_instruments();
    scope.reset();
    show_scope();
    m |= change_bit::image_replaced;
    m &= ~(change_bit::go_unconnected | change_bit::closing | change_bit::recording_ejected);
  }
  if (m & (change_bit::connected | change_bit::recording_loaded)) {
    m |= change_bit::image_replaced;
    m &= ~(change_bit::connected | change_bit::recording_loaded);
  }
  if (m & change_bit::image_replaced) {
    state.dirty |= readings_dirty::lambda;
    m &= ~change_bit::image_replaced;
  }
  if (m & change_bit::language_changed) {
    scope_apply_language(scope, [this](std::uint32_t id) { return text_of(id).toStdString(); });
    state.dirty |= readings_dirty::legends;
    m &= ~change_bit::language_changed;
  }
  if (state.dirty & readings_dirty::lambda) {
    lambda_setup();
    state.dirty |= readings_dirty::legends;
    state.dirty &= ~readings_dirty::lambda;
  }
  if (state.dirty & readings_dirty::legends) {
    const std::array<QLabel*, 4> legends = {LabelOscLegend2, LabelOscLegend1, LabelOscLegend3, LabelOscLegend4};
    const auto entries = scope_legends(scope);
    for (std::size_t k = 0; k < legends.size(); ++k) {
      legends[k]->setText(QString::fromStdString(entries[k].caption));
      const std::uint32_t c = entries[k].colour;
      legends[k]->setStyleSheet(QString("font-weight: bold; color: %1;")
                                    .arg(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF).name()));
    }
    PaintBoxAxis12->repaint();
    PaintBoxAxis34->repaint();
    state.dirty &= ~readings_dirty::legends;
  }
}

void readings_page_t::lambda_setup() {
  if (!AbBarLambda) return;
  const bool present = drv::get_lambda_type() != 0;
  LabelOdLambda->setVisible(present);
  AbBarLambda->setVisible(present);
  AbBarLambda->setRange(static_cast<double>(drv::lambda_min_voltage()),
                        static_cast<double>(drv::lambda_max_voltage()));
  if (!present) {
    // The lambda trace goes without a word: its selector shows nothing.
    for (std::size_t n = 0; n < bound_.size(); ++n) {
      if (bound_[n] != readings::osc_lambda_channel) continue;
      ComboBoxOsc[n]->setCurrentIndex(0);
      bound_[n] = 0;
    }
    channels[readings::osc_lambda_channel]->bind(nullptr);
  } else {
    const std::uint8_t trip = hooks.trip_flags ? hooks.trip_flags() : 0;
    if (!((trip & trip_flag::playing) && !(trip & trip_flag::viz_only)))
      channels[readings::osc_lambda_channel]->clear();
  }
  scope.group("LAM").set_range(rpoint2d_t(drv::lambda_min_voltage(), drv::lambda_max_voltage()));
}

void readings_page_t::tick(const tick_status_t& ts) {
  gather(ts);
  if (fresh_frame(ts)) show_live();
}

void readings_page_t::gather(const tick_status_t& ts) {
  if (!fresh_frame(ts) || !Ab270MeterRPM) return;
  std::optional<readings::live_values_t> live;
  for (int id = 1; id <= readings::osc_channel_count; ++id)
    if (channels[static_cast<std::size_t>(id)]->is_shown()) {
      if (!live) live = readings::read_live_values();
      channels[static_cast<std::size_t>(id)]->push(readings::channel_reading(id, *live));
    }
}

void readings_page_t::show_live() {
  if (!Ab270MeterRPM) return;
  const readings::instrument_values_t v = readings::instrument_values(readings::read_live_values());
  AbThermometer1->setValue(v.thermometer_reducer);
  AbThermometer2->setValue(v.thermometer_gas);
  AbBarOdTR->setValue(v.bar_reducer);
  AbBarOdTg->setValue(v.bar_gas);
  Ab270MeterRPM->setValue(v.rpm_thousands);
  AbBarOdRez->setValue(v.level_voltage);
  for (std::size_t k = 0; k < AbLEDOdPoz.size(); ++k) AbLEDOdPoz[k]->setLit(v.level_leds[k]);
  Ab180MeterDIFP->setValue(v.diff_pressure);
  AbHBarInjBenz->setValue(v.inj_petrol);
  AbHBarInjGaz->setValue(v.inj_gas);
  AbBarLambda->setValue(v.lambda);
  bool traces = false;
  for (int id = 1; id <= readings::osc_channel_count; ++id) traces |= channels[static_cast<std::size_t>(id)]->is_shown();
  // Painted with the instruments, in the window's one update of this poll;
  // once more after the last trace went, to clear it away.
  if (PaintBoxScope->isVisible() && (traces || scope_drew_traces_)) show_scope();
  scope_drew_traces_ = traces;
}

void readings_page_t::show_scope() {
  const QRegion& changed =
      bitmap.render(scope, PaintBoxScope->width(), PaintBoxScope->height(), PaintBoxScope->font(), selected_item());
  if (!changed.isEmpty()) PaintBoxScope->update(changed & scope_region());
}

bool readings_page_t::eventFilter(QObject* watched, QEvent* e) {
  if (watched == PaintBoxScope) {
    if (e->type() == QEvent::Hide || e->type() == QEvent::Move) bitmap.forget_shown();
    // Out of sight the traces took their samples without being drawn.
    if (e->type() == QEvent::Show && PaintBoxScope->width() > 0 && PaintBoxScope->height() > 0)
      bitmap.render(scope, PaintBoxScope->width(), PaintBoxScope->height(), PaintBoxScope->font(), selected_item());
  }
  return QObject::eventFilter(watched, e);
}

std::uint32_t readings_page_t::selected_item() const {
  std::uint32_t selected = 0;
  for (std::size_t n = 0; n < ComboBoxOsc.size(); ++n)
    if (ComboBoxOsc[n]->hasFocus()) selected = static_cast<std::uint32_t>(ComboBoxOsc[n]->currentIndex());
  return selected;
}

QRegion readings_page_t::scope_region() const {
  // The selectors stand over the top of the trace area, where no trace runs:
  // leaving them out spares repainting four combo boxes on every frame.
  QRegion r(PaintBoxScope->rect());
  for (QComboBox* c : ComboBoxOsc)
    if (c && c->isVisible() && c->parentWidget() == PaintBoxScope->parentWidget())
      r -= c->geometry().translated(-PaintBoxScope->pos());
  return r;
}

void readings_page_t::ComboBoxOscChange(QComboBox* sender) {
  int trace = 0;
  while (trace < 4 && ComboBoxOsc[static_cast<std::size_t>(trace)] != sender) ++trace;
  if (trace == 4) return;
  const int item = readings::clamp_osc_item(sender->currentIndex());
  const int old = bound_[static_cast<std::size_t>(trace)];
  int holder = -1;
  for (int n = 0; n < 4; ++n)
    if (item != 0 && bound_[static_cast<std::size_t>(n)] == item) holder = n;
  switch (readings::decide_osc_choice(item, trace, holder, drv::get_lambda_type())) {
    case readings::osc_choice_t::unchanged: return;
    case readings::osc_choice_t::refuse_lambda:
      sender->setCurrentIndex(old);
      if (!(silent & 0x1) && hooks.no_lambda_refusal) hooks.no_lambda_refusal();
      return;
    case readings::osc_choice_t::refuse_shown:
      sender->setCurrentIndex(old);
      if (!(silent & 0x1) && hooks.graph_shown_refusal) hooks.graph_shown_refusal();
      return;
    case readings::osc_choice_t::take: break;
  }
  if (old != 0) channels[static_cast<std::size_t>(old)]->bind(nullptr);
  if (item != 0) channels[static_cast<std::size_t>(item)]->bind(sender, trace_colour(trace));
  bound_[static_cast<std::size_t>(trace)] = item;
  state.dirty |= readings_dirty::legends;
  update();
}
