// The description of a live program window's stock-widget twin (see
// bench/twin_window.h): its visible controls walked in the window's
// coordinates, each of our classes put down as the stock widget closest to
// it, with its text, font and alignment.
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>

#include <optional>

#include "bench/twin_window.h"
#include "widgets/ab_controls.h"
#include "widgets/paint_box.h"
#include "widgets/pictures.h"
#include "widgets/shape.h"
#include "widgets/string_grid.h"

namespace twin_census {

// 0 .. 100 of a ranged instrument's scale.
inline int percent(const ab_ranged_base_t& r) { return qRound(100 * r.fraction()); }

// The twin of one control, and whether what lies on it is walked too.
struct found_t {
  std::optional<twin_control_t> control;
  bool walk_inside = false;
};

// Our classes first (several derive from a stock one), then the stock ones.
inline found_t describe(QWidget& w, int scope_traces) {
  twin_control_t c;
  const auto leaf = [&c](twin_kind_t kind, QString text = {}) {
    c.kind = kind;
    c.texts = QStringList{text};
    return found_t{c, false};
  };
  if (auto* bar = qobject_cast<ab_bar_base_t*>(&w)) {
    c.value = percent(*bar);
    return leaf(twin_kind_t::bar, bar->valueText());
  }
  // The thermometer's column is a bar, its meters' needles dials.
  if (auto* thermometer = qobject_cast<TAbThermometer*>(&w)) {
    c.value = percent(*thermometer);
    return leaf(twin_kind_t::bar, thermometer->valueText());
  }
  if (auto* dial = qobject_cast<ab_dial_base_t*>(&w)) {
    c.value = percent(*dial);
    return leaf(twin_kind_t::dial);
  }
  if (auto* lamp = qobject_cast<TAbLED*>(&w)) {
    c.value = lamp->isLit();
    return leaf(twin_kind_t::lamp, lamp->caption());
  }
  if (auto* button = qobject_cast<TAbColBitBtn*>(&w)) {
    c.value = button->isChecked();
    return leaf(twin_kind_t::button, button->shownText());
  }
  if (auto* toggle = qobject_cast<TAbToggleSwitch*>(&w)) {
    c.value = toggle->isChecked();
    return leaf(twin_kind_t::check, toggle->shownText());
  }
  if (auto* spin = qobject_cast<TAbNumSpin*>(&w)) return leaf(twin_kind_t::spin, spin->text());
  if (auto* slider = qobject_cast<TAbHSlider*>(&w)) {
    const double span = slider->valueTo() - slider->valueFrom();
    c.value = span > 0 ? qRound(100 * (slider->value() - slider->valueFrom()) / span) : 0;
    return leaf(twin_kind_t::slider);
  }
  if (qobject_cast<TAbGradient*>(&w)) return leaf(twin_kind_t::gradient);
  if (qobject_cast<TShape*>(&w)) return leaf(twin_kind_t::frame);
  if (qobject_cast<widgets::picture_control_t*>(&w)) return leaf(twin_kind_t::picture);
  if (auto* grid = qobject_cast<TStringGrid*>(&w)) {
    c.kind = twin_kind_t::grid;
    c.rows = grid->rowCount();
    c.cols = grid->colCount();
    for (int r = 0; r < c.rows; ++r)
      for (int k = 0; k < c.cols; ++k) c.texts << grid->cells(k, r);
    return {c, false};
  }
  if (auto* box = dynamic_cast<TPaintBox*>(&w)) {
    // The scope draws a point a column of each trace chosen; the other
    // boxes (axes, graphs) are counted as one line across.
    const bool scope = box->objectName() == "PaintBoxScope";
    c.kind = twin_kind_t::plot;
    c.rows = scope ? scope_traces : 1;
    c.cols = w.width();
    return {c, false};
  }
  if (auto* label = qobject_cast<QLabel*>(&w)) {
    c.alignment = int(label->alignment());
    c.wrap = label->wordWrap();
    if (!label->pixmap().isNull() || !label->picture().isNull()) return leaf(twin_kind_t::picture);
    return leaf(twin_kind_t::label, label->text());
  }
  if (auto* edit = qobject_cast<QLineEdit*>(&w)) {
    c.alignment = int(edit->alignment());
    return leaf(twin_kind_t::edit, edit->text());
  }
  if (auto* box = qobject_cast<QCheckBox*>(&w)) {
    c.value = box->isChecked();
    return leaf(twin_kind_t::check, box->text());
  }
  if (auto* tool = qobject_cast<QToolButton*>(&w)) return leaf(twin_kind_t::tool, tool->text());
  if (auto* button = qobject_cast<QAbstractButton*>(&w)) return leaf(twin_kind_t::button, button->text());
  if (auto* combo = qobject_cast<QComboBox*>(&w)) return leaf(twin_kind_t::combo, combo->currentText());
  if (auto* bar = qobject_cast<QProgressBar*>(&w)) {
    c.value = bar->maximum() > bar->minimum() ? 100 * (bar->value() - bar->minimum()) / (bar->maximum() - bar->minimum()) : 0;
    return leaf(twin_kind_t::bar, bar->isTextVisible() ? bar->text() : QString());
  }
  if (auto* slider = qobject_cast<QSlider*>(&w)) {
    c.value = slider->maximum() > slider->minimum() ? 100 * (slider->value() - slider->minimum()) / (slider->maximum() - slider->minimum()) : 0;
    return leaf(twin_kind_t::slider);
  }
  if (auto* bar = qobject_cast<QMenuBar*>(&w)) {
    c.kind = twin_kind_t::menu_bar;
    for (QAction* a : bar->actions()) c.texts << a->text();
    return {c, false};
  }
  // The tab widget's own bar is drawn by its twin.
  if (qobject_cast<QTabBar*>(&w)) return {};
  if (auto* tabs = qobject_cast<QTabWidget*>(&w)) {
    c.kind = twin_kind_t::tabs;
    for (int i = 0; i < tabs->count(); ++i) c.texts << tabs->tabText(i);
    c.value = tabs->currentIndex();
    return {c, true};
  }
  if (auto* group = qobject_cast<QGroupBox*>(&w)) {
    c.kind = twin_kind_t::group;
    c.texts = QStringList{group->title()};
    return {c, true};
  }
  // Containers: only those that paint something of their own are kept.
  if (auto* frame = qobject_cast<QFrame*>(&w); frame && frame->frameShape() != QFrame::NoFrame) {
    c.kind = twin_kind_t::frame;
    return {c, true};
  }
  if (w.autoFillBackground()) {
    c.kind = twin_kind_t::panel;
    return {c, true};
  }
  return {std::nullopt, true};
}

// The twin of `window` as it shows now; `scope_traces` the traces the scope
// draws.
inline twin_desc_t describe_window(QWidget& window, int scope_traces = 0) {
  twin_desc_t d;
  d.size = window.size();
  const auto walk = [&](auto&& self, QWidget& parent) -> void {
    for (QObject* o : parent.children()) {
      auto* w = qobject_cast<QWidget*>(o);
      if (!w || w->isWindow() || !w->isVisible()) continue;
      const found_t found = describe(*w, scope_traces);
      if (found.control) {
        twin_control_t c = *found.control;
        c.geometry = QRect(w->mapTo(&window, QPoint(0, 0)), w->size());
        c.font = w->font().toString();
        d.controls.push_back(std::move(c));
      }
      if (found.walk_inside) self(self, *w);
    }
  };
  walk(walk, window);
  return d;
}

}  // namespace twin_census
