/*
 * Runs the window: it builds the widgets, gives each OpenGL control its handlers, and turns
 * broadcasts, ticks and mouse events into changes of one model and two sets of view settings.
 * update turns change bits into dirty bits and those into rebuilds; tick feeds in the selection
 * and the live data; touch then repaints a changed plot here and in its enlarged view. The
 * petrol/gas and difference plots share one rotator and one pan/zoom point, so turning one turns
 * both. The surfaces must exist before init runs, since they are the keys of its maps.
 */
#include "view3d/mapping3d_form.h"

#include <QCheckBox>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QWheelEvent>

#include <algorithm>

#include "lang/text_ids.h"
#include "layout/caption_fit.h"
#include "layout/map3d_layout.h"
#include "link/connection.h"
#include "link/curve_maps.h"
#include "link/learned.h"
#include "link/numeric.h"
#include "link/requests.h"
#include "view3d/gl_control.h"
#include "view3d/gl_surface.h"
#include "view3d/map3d_form.h"
#include "view3d/view3d_hooks.h"
#include "view3d/view3d_texts.h"

TMapping3DForm* Mapping3DForm = nullptr;
std::vector<TMap3DForm*> Map3DForm;

namespace {

// The label is a child of the plot's surface and so lies over the drawing; without the auto-fill
// its white palette colour would not be painted and the plot would show through.
QLabel* static_text(QWidget* parent, const char* name) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  l->setFrameShape(QFrame::Box);
  l->setAutoFillBackground(true);
  QPalette p = l->palette();
  p.setColor(QPalette::Window, Qt::white);
  p.setColor(QPalette::WindowText, Qt::black);
  l->setPalette(p);
  l->move(4, 4);
  return l;
}

// A plot asked to repaint the way the ticks ask it (see invalidate).
void repaint_plot(QWidget* w) {
  // A surface is a plain widget where no OpenGL control could be made, and then takes an ordinary
  // update. Null is ignored, which lets callers pass partner() unchecked.
  if (auto* c = qobject_cast<TGLControl*>(w))
    invalidate(c);
  else if (w)
    w->update();
}

// Null when the number is out of range, the slot was emptied by a destroyed view, or the view has
// no OpenGL control.
TGLControl* view_control(int view) {
  if (view < 0 || static_cast<std::size_t>(view) >= Map3DForm.size() || !Map3DForm[static_cast<std::size_t>(view)])
    return nullptr;
  return Map3DForm[static_cast<std::size_t>(view)]->GLControl;
}

}  // namespace

TMapping3DForm::TMapping3DForm(QWidget* owner) : QDialog(owner, Qt::Window) {
  setObjectName("Mapping3DForm");
  setAttribute(Qt::WA_DeleteOnClose, false);
  setMinimumSize(design_width, design_height);
  resize(design_width, design_height);

  PanelAll = new QFrame(this);
  PanelAll->setObjectName("PanelAll");
  PanelAll->setAutoFillBackground(true);
  QPalette navy = PanelAll->palette();
  navy.setColor(QPalette::Window, QColor(0, 0, 0x80));
  PanelAll->setPalette(navy);
  const char* names[] = {"GLControlMPG", "GLControlMDiff", "GLControlEnr"};
  TGLControl** controls[] = {&GLControlMPG, &GLControlMDiff, &GLControlEnr};
  // Each call also fills the matching control pointer. A control has to be the same widget as its
  // surface entry, because paint and the drag code look it up in maps keyed by surface.
  for (int k = 0; k < 3; ++k) surfaces[static_cast<std::size_t>(k)] = make_gl_surface(PanelAll, names[k], *controls[k]);
  StaticTextPG = static_text(surfaces[0], "StaticTextPG");
  StaticTextDiff = static_text(surfaces[1], "StaticTextDiff");
  StaticTextEnr = static_text(surfaces[2], "StaticTextEnr");
  StaticTextEnrNew = static_text(surfaces[2], "StaticTextEnrNew");

  PanelControl = new QFrame(PanelAll);
  PanelControl->setObjectName("PanelControl");
  PanelControl->setAutoFillBackground(true);
  QPalette face = PanelControl->palette();
  face.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
  PanelControl->setPalette(face);
  const auto button = [&](const char* name, void (TMapping3DForm::*handler)()) {
    auto* b = new QPushButton(PanelControl);
    b->setObjectName(name);
    // A null handler leaves the button unconnected, as for ButtonCallculateMap, which is also
    // hidden.
    if (handler) connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    return b;
  };
  ButtonResetGaz = button("ButtonResetGaz", &TMapping3DForm::ButtonResetGazClick);
  ButtonResetBenz = button("ButtonResetBenz", &TMapping3DForm::ButtonResetBenzClick);
  ButtonCallculateMap = button("ButtonCallculateMap", nullptr);
  ButtonCallculateMap->setVisible(false);
  CheckBoxRotate = new QCheckBox(PanelControl);
  CheckBoxRotate->setObjectName("CheckBoxRotate");

  for (TGLControl* c : {GLControlMPG, GLControlMDiff, GLControlEnr}) {
    if (!c) continue;
    c->Color = Qt::white;
    // The first use of gl_objects[s] creates the control's entry, so this has to run before paint,
    // which looks the entry up with at() and would throw without it.
    c->OnInitGL = [this](TGLControl* s) {
      init_gl_state();
      priv.gl_objects[s].init();
    };
    c->OnDoneGL = [this](TGLControl* s) { priv.gl_objects[s].release(); };
    c->OnSetProjection = [](TGLControl*, float w, float h) { set_view_projection(w, h); };
    c->OnPaint = [this](TGLControl* s) { paint(s); };
    c->OnMouseDown = [this](TGLControl* s, Qt::MouseButton b, int x, int y) { GLControlMouseDown(s, b, x, y); };
    c->OnMouseMove = [this](TGLControl* s, Qt::MouseButton, int x, int y) { GLControlMouseMove(s, x, y); };
    c->OnMouseUp = [this](TGLControl* s, Qt::MouseButton b, int, int) { GLControlMouseUp(s, b); };
    c->OnMouseWheel = [this](TGLControl*, int delta, QPoint global) { FormMouseWheel(delta, global); };
  }
  init();
  init_layout();
  apply_texts();
}

TMapping3DForm::~TMapping3DForm() {
  // Bit 0 turns FormResize and the delayed layout off. The controls are child widgets, deleted by
  // the QWidget base only after priv is gone, while their handlers reach into priv; they are
  // detached here while it still exists.
  priv.layout_flags |= 1;
  for (TGLControl* c : {GLControlMPG, GLControlMDiff, GLControlEnr})
    if (c) c->detach();
  if (Mapping3DForm == this) Mapping3DForm = nullptr;
}

void TMapping3DForm::init() {
  priv.state = window_state_t{};
  priv.layout_flags = 0;
  priv.relayout_at = -1;
  priv.drag = priv_t::drag_t{};
  auto& p = priv.plot;
  // The maps hold pointers into priv's own arrays. Surfaces 0 and 1 point to the same entries,
  // index 0, and surface 2 has index 1 to itself; giving a surface its own entry would also need a
  // change to partner and to the rotation in tick.
  p.pan_zoom_of = {{surfaces[0], &priv.pan_zooms[0]}, {surfaces[1], &priv.pan_zooms[0]}, {surfaces[2], &priv.pan_zooms[1]}};
  p.rotator_of = {{surfaces[0], &priv.rotators[0]}, {surfaces[1], &priv.rotators[0]}, {surfaces[2], &priv.rotators[1]}};
  p.mesh_of = {{surfaces[0], mapping3d_model_t::mesh_pg},
               {surfaces[1], mapping3d_model_t::mesh_diff},
               {surfaces[2], mapping3d_model_t::mesh_enr}};
  for (int i = 0; i < 2; ++i) {
    // Both plots start 2.5 units back along z, tilted 75 degrees about x and turned -30 degrees
    // about z. The 400 x 300 bounds only serve until FormResize sets the real sizes.
    priv.pan_zooms[static_cast<std::size_t>(i)] = glfpoint3d_t(0, 0, -2.5f);
    gl_mouse_rotator_t& r = priv.rotators[static_cast<std::size_t>(i)];
    r.set_bounds(400, 300);
    r.rotate(75, 1, 0, 0);
    r.rotate(-30, 0, 0, 1);
  }
  priv.model.init();
}

void TMapping3DForm::init_layout() {
  init_layout_map3d(priv.resizer, this, mapping3d_layout_rows());
  priv.resizer.compute();
  FormResize();
}

void TMapping3DForm::apply_texts() {
  setWindowTitle(view3d_text(txt::view3d_mapping));
  StaticTextPG->setText(view3d_text(txt::view3d_petrol_gas_map));
  StaticTextDiff->setText(view3d_text(txt::view3d_difference_map));
  StaticTextEnr->setText(view3d_text(txt::view3d_current_enrichment));
  StaticTextEnrNew->setText(view3d_text(txt::view3d_calculated_enrichment));
  ButtonResetBenz->setText(view3d_text(txt::map_reset_petrol));
  ButtonResetGaz->setText(view3d_text(txt::map_reset_gas));
  ButtonCallculateMap->setText(view3d_text(txt::map_calculate));
  CheckBoxRotate->setText(view3d_text(txt::view3d_rotate));
  for (QWidget* s : surfaces) apply_surface_text(s);
  const QFont f = view3d_font(QFont("Arial"));
  for (QWidget* w : std::initializer_list<QWidget*>{PanelAll, PanelControl, ButtonResetGaz, ButtonResetBenz,
                                                    ButtonCallculateMap, CheckBoxRotate, StaticTextPG, StaticTextDiff,
                                                    StaticTextEnr, StaticTextEnrNew}) {
    // Only the family changes; size and weight stay as each widget has them.
    QFont wf = w->font();
    wf.setFamily(f.family());
    w->setFont(wf);
  }
  for (TGLControl* c : {GLControlMPG, GLControlMDiff, GLControlEnr})
    if (c && view3d_font(c->font()).family() != c->font().family()) c->setFont(view3d_font(c->font()));
  // Comes last, since both the text and the font decide how large a caption is.
  for (QLabel* l : {StaticTextPG, StaticTextDiff, StaticTextEnr, StaticTextEnrNew}) l->adjustSize();
}

void TMapping3DForm::FormResize() {
  if (priv.layout_flags & 1) return;
  // Painting is held back until the end, so that the half-finished layout does not show.
  PanelAll->setUpdatesEnabled(false);
  priv.resizer.apply();
  // Surface 0 gives the bounds for the shared rotator, so the mouse on surface 1 is measured by
  // surface 0's size too.
  priv.rotators[0].set_bounds(static_cast<float>(surfaces[0]->width()), static_cast<float>(surfaces[0]->height()));
  priv.rotators[1].set_bounds(static_cast<float>(surfaces[2]->width()), static_cast<float>(surfaces[2]->height()));
  const int h = font_height(PanelAll);
  for (QLabel* l : {StaticTextPG, StaticTextDiff, StaticTextEnr, StaticTextEnrNew}) {
    // The captions follow the panel's font height after scaling; a height of 0 or less leaves
    // their fonts alone.
    if (h > 0) set_font_height(l, h);
    l->adjustSize();
  }
  fit_captions(PanelAll);
  PanelAll->setUpdatesEnabled(true);
}

void TMapping3DForm::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  if (priv.layout_flags & 1) return;
  // Laid out at once and once more a few polls later, when the frame has settled.
  priv.resizer.compute();
  FormResize();
  // A resize at poll 10 sets 13, and another at poll 12 moves it on to 15, so the second layout
  // waits for the last resize. The idle value -1 can equal no poll count.
  priv.relayout_at = static_cast<std::int64_t>(priv.poll_count) + 3;
}

void TMapping3DForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Centred over the owner on the first showing only; afterwards the window keeps the place it was
  // moved to.
  if (priv.placed) return;
  priv.placed = true;
  if (QWidget* owner = parentWidget()) move(owner->frameGeometry().center() - QPoint(width() / 2, height() / 2));
}

bool TMapping3DForm::view_visible(int view) const {
  return view >= 0 && static_cast<std::size_t>(view) < Map3DForm.size() && Map3DForm[static_cast<std::size_t>(view)] &&
         Map3DForm[static_cast<std::size_t>(view)]->isVisible();
}

// Each bit stands for a plot here and its enlarged view: correction is view 0, petrol/gas view 1,
// difference view 2.
void TMapping3DForm::touch(unsigned plots) {
  if (plots & mapping3d_model_t::touched_enr) {
    invalidate(GLControlEnr);
    invalidate(view_control(0));
  }
  if (plots & mapping3d_model_t::touched_pg) {
    invalidate(GLControlMPG);
    invalidate(view_control(1));
  }
  if (plots & mapping3d_model_t::touched_diff) {
    invalidate(GLControlMDiff);
    invalidate(view_control(2));
  }
}

void TMapping3DForm::update() {
  run_update(priv.state, [&] {
    std::uint32_t& m = priv.state.change_mask;
    std::uint32_t& f = priv.state.dirty;
    // The order of these tests matters: a lost or a new source raises image_replaced, which is
    // tested after them and sets all three dirty bits, so a single pass goes from the lost source
    // to the rebuilt meshes. Each bit is cleared once handled, or the work would be repeated on
    // the next update.
    if (m & change_bit::source_lost) {
      StaticTextEnr->setVisible(true);
      StaticTextEnrNew->setVisible(false);
      priv.model.reset();
      m |= change_bit::image_replaced;
      m &= ~change_bit::source_lost;
    }
    if (m & change_bit::source_new) {
      m |= change_bit::image_replaced;
      m &= ~change_bit::source_new;
    }
    if (m & change_bit::image_replaced) {
      f |= mapping3d_dirty::values | mapping3d_dirty::axes | mapping3d_dirty::load_axis;
      m &= ~change_bit::image_replaced;
    }
    if (m & change_bit::language_changed) {
      apply_texts();
      touch(mapping3d_model_t::touched_enr | mapping3d_model_t::touched_pg | mapping3d_model_t::touched_diff);
      m &= ~change_bit::language_changed;
    }
    const std::uint8_t trip = view3d_hooks().trip_flags ? view3d_hooks().trip_flags() : 0;
    // Both trip bits must be set; a trip that is loaded but not playing does not count. show_now
    // is therefore true only when offline with no replay running.
    const bool replaying = (trip & (trip_flag::loaded | trip_flag::playing)) == (trip_flag::loaded | trip_flag::playing);
    const bool show_now = !drv::is_online() && !replaying;
    if (f & mapping3d_dirty::axes) {
      touch(priv.model.rebuild_axes(show_now));
      f &= ~mapping3d_dirty::axes;
    }
    if (f & mapping3d_dirty::load_axis) {
      touch(priv.model.rebuild_load_axis(show_now));
      f &= ~mapping3d_dirty::load_axis;
    }
    if (f & mapping3d_dirty::values) {
      touch(priv.model.rebuild_corrections());
      f &= ~mapping3d_dirty::values;
    }
  });
}

void TMapping3DForm::tick() {
  const tick_status_t& t = priv.state.tick_status;
  const bool poll = (t.tick_bits & tick_bit::poll) != 0;
  if (poll) priv.poll_count = t.poll_count;
  // Runs the second layout set by resizeEvent, then puts the mark back to -1 so that it happens
  // once.
  if (!(priv.layout_flags & 1) && poll && static_cast<std::int64_t>(t.poll_count) == priv.relayout_at) {
    priv.relayout_at = -1;
    priv.resizer.compute();
    FormResize();
  }
  auto& d = priv.drag;
  auto& p = priv.plot;
  const float step = priv.model.data.rotate_step;
  // Turns the plots on every second tick. While a plot is held, only the rotator it does not use
  // is turned, so the automatic turn does not work against the hand: holding the difference plot
  // leaves just the correction plot turning.
  if (isVisible() && CheckBoxRotate->isChecked() && t.tick_count % 2 == 0) {
    if (d.drag_flags) {
      if (d.drag_control == surfaces[0] || d.drag_control == surfaces[1])
        p.rotator_of[surfaces[2]]->rotate(step, 0, 0, 1);
      else if (d.drag_control == surfaces[2])
        p.rotator_of[surfaces[0]]->rotate(step, 0, 0, 1);
    } else {
      p.rotator_of[surfaces[2]]->rotate(step, 0, 0, 1);
      p.rotator_of[surfaces[0]]->rotate(step, 0, 0, 1);
    }
    for (TGLControl* c : {GLControlEnr, GLControlMPG, GLControlMDiff}) invalidate(c);
  }

  auto& enr = priv.model.data.enr;
  const bool correction_shown = isVisible() || view_visible(0);
  if (correction_shown && view3d_hooks().mapping_selection) {
    if (const auto sel = view3d_hooks().mapping_selection()) {
      // The lower bound of the second corner is the first corner, so the range never runs
      // backwards: {5, 3, 2, 20} becomes columns 5 to 5 and rows 3 to 16. Storing and repainting
      // happen only when the result differs from the last one.
      const auto c1 = static_cast<std::uint32_t>(clamp((*sel)[0], 1, 8));
      const auto c2 = static_cast<std::uint32_t>(clamp((*sel)[2], c1, 8));
      const auto r1 = static_cast<std::uint32_t>(clamp((*sel)[1], 1, 16));
      const auto r2 = static_cast<std::uint32_t>(clamp((*sel)[3], r1, 16));
      const std::array<std::uint32_t, 4> s{c1, r1, c2, r2};
      if (s != enr.selection) {
        enr.selection = s;
        touch(mapping3d_model_t::touched_enr);
      }
    }
  }

  // The selection above is followed even without data; from here on a live or replayed frame is
  // needed.
  if (!(t.frame_bits & (frame_bit::live | frame_bit::replay))) return;
  if (correction_shown) {
    // Cells count from 1, so a result of 0 or less is raised to 1.
    const point2d_t<unsigned long> cell(static_cast<unsigned long>(std::max(1, drv::inj_time_cell_now(false, 1, true))),
                                        static_cast<unsigned long>(std::max(1, drv::rpm_cell_now(false))));
    if (cell[0] != enr.live_cell[0] || cell[1] != enr.live_cell[1]) {
      enr.live_cell = cell;
      touch(mapping3d_model_t::touched_enr);
    }
  }
  // No points are gathered while neither this window nor enlarged view 1 or 2 is visible. The
  // correction view does not count, as it shows none of them.
  if (!isVisible() && !view_visible(1) && !view_visible(2)) return;
  priv.model.read_live_point();
  priv.model.collect();
  if (t.poll_count % 12 == 0) priv.model.resample();
  touch(mapping3d_model_t::touched_pg | mapping3d_model_t::touched_diff);
}

// The three plots paint at the same time, each on its own thread: this
// reads the window's data only, and draws with the plot's own context.
void TMapping3DForm::paint(TGLControl* c) const {
  // Lookups use at(), which unlike operator[] never inserts, so painting threads do not alter the
  // shared maps. The view holds pointers to the local rotation and units, which live until the
  // plot call returns.
  const auto& p = priv.plot;
  gl_view_t v;
  v.pan_zoom = *p.pan_zoom_of.at(c);
  // Two plots share a rotator: each takes its own copy of the matrix.
  const matrix4f_t rotation = p.rotator_of.at(c)->current_matrix();
  v.rotation = &rotation;
  // The sphere shows only on the plot held with the left button, not on its partner, though that
  // turns along with it.
  v.draw_sphere = (priv.drag.drag_flags & 1) && priv.drag.drag_control == c;
  v.objects = &priv.gl_objects.at(c);
  v.text = c;
  const axis_units_t units = view3d_units();
  v.units = &units;
  if (c == GLControlMPG)
    paint_pg_plot(priv.model, v, drv::is_gas_mode());
  else if (c == GLControlMDiff)
    paint_diff_plot(priv.model, v);
  else
    paint_enr_plot(priv.model, v);
}

QWidget* TMapping3DForm::partner(QWidget* c) const {
  if (c == surfaces[0]) return surfaces[1];
  if (c == surfaces[1]) return surfaces[0];
  return nullptr;
}

void TMapping3DForm::GLControlMouseDown(QWidget* sender, Qt::MouseButton button, int x, int y) {
  auto& d = priv.drag;
  // The first press claims the drag; a second button pressed later joins it on the same plot, so
  // turning and panning can run together.
  if (!d.drag_control) d.drag_control = sender;
  if (button == Qt::LeftButton) {
    priv.plot.rotator_of[d.drag_control]->mouse_down(static_cast<float>(x), static_cast<float>(y));
    d.drag_flags |= 1;
  } else if (button == Qt::RightButton) {
    d.last_mouse = point2d_t<int>(x, y);
    d.drag_flags |= 2;
  }
  repaint_plot(d.drag_control);
  repaint_plot(partner(d.drag_control));
}

void TMapping3DForm::GLControlMouseMove(QWidget*, int x, int y) {
  auto& d = priv.drag;
  if (!d.drag_flags || !d.drag_control) return;
  if (d.drag_flags & 1) priv.plot.rotator_of[d.drag_control]->mouse_move(static_cast<float>(x), static_cast<float>(y));
  if (d.drag_flags & 2) {
    // The step is taken from the last position, not from the start of the drag. 50 pixels right
    // and 20 down add 0.1 to x and take 0.04 from y, as widget y grows downwards.
    d.pan_step = point2d_t<int>(x, y) - d.last_mouse;
    d.last_mouse = point2d_t<int>(x, y);
    glfpoint3d_t& pz = *priv.plot.pan_zoom_of[d.drag_control];
    pz.x() += d.pan_step.x() * 0.002f;
    pz.y() -= d.pan_step.y() * 0.002f;
  }
  repaint_plot(d.drag_control);
  repaint_plot(partner(d.drag_control));
}

void TMapping3DForm::GLControlMouseUp(QWidget*, Qt::MouseButton button) {
  auto& d = priv.drag;
  if (std::find(surfaces.begin(), surfaces.end(), d.drag_control) != surfaces.end()) {
    if (button == Qt::LeftButton) {
      priv.plot.rotator_of[d.drag_control]->mouse_up();
      d.drag_flags &= ~1u;
    } else if (button == Qt::RightButton) {
      d.drag_flags &= ~2u;
    }
    repaint_plot(d.drag_control);
    repaint_plot(partner(d.drag_control));
    // With both buttons held the flags are 3; releasing the left leaves 2 and the drag goes on,
    // releasing the right then gives 0 and frees the plot.
    if (d.drag_flags) return;
  }
  d.drag_control = nullptr;
}

void TMapping3DForm::FormMouseWheel(int delta, QPoint global_position) {
  // A usual wheel notch of 120 moves z by 0.024, for instance from -2.5 to -2.476. A held plot
  // takes the zoom wherever the pointer is; otherwise the plot under the pointer does, and
  // elsewhere nothing happens.
  const float dz = delta * 0.0002f;
  auto& d = priv.drag;
  if (d.drag_control) {
    priv.plot.pan_zoom_of[d.drag_control]->z() += dz;
    repaint_plot(d.drag_control);
    return;
  }
  for (QWidget* c : surfaces) {
    if (!c->rect().contains(c->mapFromGlobal(global_position))) continue;
    priv.plot.pan_zoom_of[c]->z() += dz;
    repaint_plot(c);
    repaint_plot(partner(c));
    return;
  }
}

void TMapping3DForm::wheelEvent(QWheelEvent* e) {
  FormMouseWheel(e->angleDelta().y(), e->globalPosition().toPoint());
  e->accept();
}

void TMapping3DForm::ButtonResetGazClick() {
  // Offline the click does nothing. The command captures nothing, so the hook may keep it and run
  // it later; without a hook it runs at once, inside the click.
  if (!drv::is_online()) return;
  const auto command = [] { drv::clear_mapping_grid_gas(); };
  if (view3d_hooks().run_command)
    view3d_hooks().run_command(command);
  else
    command();
}

void TMapping3DForm::ButtonResetBenzClick() {
  if (!drv::is_online()) return;
  const auto command = [] { drv::clear_mapping_grid_petrol(); };
  if (view3d_hooks().run_command)
    view3d_hooks().run_command(command);
  else
    command();
}
