// The 3D windows on their own: they open, draw their surfaces in colour,
// turn by a drag, zoom by the wheel, and go without OpenGL or without the
// window whose data they draw.
#include <QCheckBox>
#include <QOpenGLContext>
#include <QLabel>
#include <QPushButton>
#include <QWheelEvent>

#include <GL/gl.h>

#include <memory>
#include <optional>
#include <set>

#include "shell/part_contract.h"
#include "lang/localization.h"
#include "link/curve_maps.h"
#include "tests/view3d/view3d_fixture.h"
#include "view3d/gl_shared.h"
#include "view3d/map3d_form.h"
#include "view3d/view3d_hooks.h"
#include "widgets/ab_common.h"
#include "view3d/mapping3d_form.h"
#include "view3d/obd_map3d_form.h"

using namespace view3d_test;

namespace {

struct Windows3D : ::testing::Test {
  std::unique_ptr<TMapping3DForm> mapping;
  std::vector<std::unique_ptr<TMap3DForm>> views;
  std::unique_ptr<TOBDMap3DForm> obd;

  void SetUp() override {
    app();
    fill_controller_data();
    mapping = std::make_unique<TMapping3DForm>(nullptr);
    Mapping3DForm = mapping.get();
    Map3DForm.clear();
    for (int v = 0; v < 3; ++v) {
      views.push_back(std::make_unique<TMap3DForm>(nullptr, v));
      Map3DForm.push_back(views.back().get());
    }
    obd = std::make_unique<TOBDMap3DForm>(nullptr);
    OBDMap3DForm = obd.get();
    broadcast(change_bit::go_unconnected);
  }
  void TearDown() override {
    obd.reset();
    views.clear();
    mapping.reset();
    Map3DForm.clear();
    TGLControl::force_opengl_available(-1);
  }

  void broadcast(std::uint32_t bits) {
    for (broadcast_window_t* w : windows()) {
      w->broadcast_state().change_mask = bits;
      w->update();
    }
  }
  std::vector<broadcast_window_t*> windows() {
    std::vector<broadcast_window_t*> out;
    if (mapping) out.push_back(mapping.get());
    for (auto& v : views)
      if (v) out.push_back(v.get());
    if (obd) out.push_back(obd.get());
    return out;
  }
  // One timer tick with a live frame, on poll `poll`.
  void frame_tick(std::uint32_t tick, std::uint32_t poll) {
    for (broadcast_window_t* w : windows()) {
      w->broadcast_state().tick_status = {frame_bit::live, tick_bit::timer | tick_bit::poll, tick, poll};
      w->tick();
    }
  }
  QImage frame_of(TGLControl* c) {
    EXPECT_TRUE(c);
    return c ? c->grabFramebuffer() : QImage();
  }
  // The drawing checks need OpenGL on the display (Xvfb has Mesa's); the
  // off-screen platform has none and the windows show their message instead.
  bool no_opengl() const { return !TGLControl::opengl_available(); }
  void show(QWidget* w) {
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 60000));
  }
};

TEST_F(Windows3D, MappingWindowDrawsItsThreePlotsInColour) {
  if (no_opengl()) GTEST_SKIP() << "no OpenGL on this display";
  show(mapping.get());
  frame_tick(2, 12);
  TMapping3DForm& m = *mapping;
  ASSERT_TRUE(QTest::qWaitFor([&] { return m.GLControlEnr && m.GLControlEnr->GLInitSuccess(); }, 20000));
  EXPECT_EQ(m.model().data.pg.samples[0].count(), 84u);
  EXPECT_EQ(m.model().data.diff.samples.count(), 84u);
  EXPECT_GT(coloured_pixels(frame_of(m.GLControlEnr)), 2000);
  EXPECT_GT(coloured_pixels(frame_of(m.GLControlMPG), reddish), 200);
  EXPECT_GT(coloured_pixels(frame_of(m.GLControlMDiff)), 500);
  // The correction plot's text comes from the glyph lists.
  EXPECT_GT(m.GLControlEnr->TextExtent("30").x(), 0.9f);
  EXPECT_TRUE(m.grab().save(QString::fromStdString(shot_path("mapping3d_window"))));
}

TEST_F(Windows3D, DragTurnsAndWheelZooms) {
  if (no_opengl()) GTEST_SKIP() << "no OpenGL on this display";
  show(mapping.get());
  TMapping3DForm& m = *mapping;
  ASSERT_TRUE(QTest::qWaitFor([&] { return m.GLControlMPG && m.GLControlMPG->GLInitSuccess(); }, 20000));
  const matrix4d_t before = m.priv.rotators[0].committed();
  const matrix4d_t enr_before = m.priv.rotators[1].committed();
  const QImage first = frame_of(m.GLControlMDiff);
  QTest::mousePress(m.GLControlMPG, Qt::LeftButton, {}, QPoint(200, 150));
  QMouseEvent move(QEvent::MouseMove, QPointF(300, 150), m.GLControlMPG->mapToGlobal(QPointF(300, 150)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(m.GLControlMPG, &move);
  EXPECT_EQ(m.priv.drag.drag_control, m.GLControlMPG);
  QTest::mouseRelease(m.GLControlMPG, Qt::LeftButton, {}, QPoint(300, 150));
  EXPECT_NE(m.priv.rotators[0].committed(), before);
  EXPECT_EQ(m.priv.rotators[1].committed(), enr_before);  // the correction plot stays
  EXPECT_NE(frame_of(m.GLControlMDiff), first);            // the difference plot turned with it
  EXPECT_EQ(m.priv.drag.drag_control, nullptr);

  const QPoint over = m.GLControlMDiff->mapToGlobal(QPoint(50, 50));
  const float z = m.priv.pan_zooms[0].z();
  m.FormMouseWheel(120, over);
  EXPECT_NEAR(m.priv.pan_zooms[0].z() - z, 0.024f, 1e-5);
  EXPECT_EQ(m.priv.pan_zooms[1].z(), -2.5f);

  QTest::mousePress(m.GLControlEnr, Qt::RightButton, {}, QPoint(100, 100));
  QMouseEvent pan(QEvent::MouseMove, QPointF(200, 150), m.GLControlEnr->mapToGlobal(QPointF(200, 150)), Qt::NoButton,
                  Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(m.GLControlEnr, &pan);
  QTest::mouseRelease(m.GLControlEnr, Qt::RightButton, {}, QPoint(200, 150));
  EXPECT_NEAR(m.priv.pan_zooms[1].x(), 0.2f, 1e-5);
  EXPECT_NEAR(m.priv.pan_zooms[1].y(), -0.1f, 1e-5);
}

TEST_F(Windows3D, EnlargedViewsTurnAndZoomOnTheirOwn) {
  if (no_opengl()) GTEST_SKIP() << "no OpenGL on this display";
  show(mapping.get());
  frame_tick(2, 12);
  const char* names[] = {"map3d_view0_correction", "map3d_view1_petrol_gas", "map3d_view2_difference"};
  bool (*colours[])(QRgb) = {nullptr, reddish, nullptr};
  for (int k = 0; k < 3; ++k) {
    TMap3DForm& v = *views[static_cast<std::size_t>(k)];
    v.resize(640, 480);
    show(&v);
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.GLControl && v.GLControl->GLInitSuccess(); }, 20000));
    const QImage img = frame_of(v.GLControl);
    EXPECT_GT(coloured_pixels(img, colours[k]), 300) << names[k];
    const matrix4d_t before = v.rotator().committed();
    QTest::mousePress(v.GLControl, Qt::LeftButton, {}, QPoint(100, 100));
    QMouseEvent move(QEvent::MouseMove, QPointF(180, 120), v.GLControl->mapToGlobal(QPointF(180, 120)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(v.GLControl, &move);
    EXPECT_EQ(v.drag_flags(), 1u);
    QTest::mouseRelease(v.GLControl, Qt::LeftButton, {}, QPoint(180, 120));
    EXPECT_NE(v.rotator().committed(), before);
    QWheelEvent wheel(QPointF(50, 50), v.GLControl->mapToGlobal(QPointF(50, 50)), {}, QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(v.GLControl, &wheel);
    EXPECT_NEAR(v.pan_zoom().z(), -2.524f, 1e-5);
    // The mapping window's own plot does not move with the view.
    EXPECT_EQ(mapping->priv.pan_zooms[k == 0 ? 1 : 0].z(), -2.5f);
    EXPECT_TRUE(v.grab().save(QString::fromStdString(shot_path(names[k]))));
    v.hide();
  }
}

TEST_F(Windows3D, ObdWindowShowsBoxAxesAndLiveCell) {
  if (no_opengl()) GTEST_SKIP() << "no OpenGL on this display";
  obd->resize(640, 480);
  show(obd.get());
  ASSERT_TRUE(QTest::qWaitFor([&] { return obd->GLControl && obd->GLControl->GLInitSuccess(); }, 20000));
  // Normal engine: 0 .. 32 x 0.034 bar.
  EXPECT_NEAR(obd->mesh().data_max().x(), 1.088f, 1e-6);
  EXPECT_EQ(obd->data().live_cell.x(), 1u);
  const QImage img = frame_of(obd->GLControl);
  int dark = 0;
  for (int y = 0; y < img.height(); y += 2)
    for (int x = 0; x < img.width(); x += 2)
      if (qGray(img.pixel(x, y)) < 100) ++dark;
  EXPECT_GT(dark, 50);                       // labels
  EXPECT_GT(coloured_pixels(img), 5);         // the cyan live bands
  EXPECT_TRUE(obd->grab().save(QString::fromStdString(shot_path("obd_map3d_window"))));
}

// Each context computes its own widths: the petrol/gas control has its
// frame width although only the correction control used to compute it.
TEST_F(Windows3D, EveryContextHasItsOwnLineWidths) {
  if (no_opengl()) GTEST_SKIP() << "no OpenGL on this display";
  show(mapping.get());
  TMapping3DForm& m = *mapping;
  ASSERT_TRUE(QTest::qWaitFor([&] { return m.GLControlMPG && m.GLControlMPG->GLInitSuccess() &&
                                           m.GLControlEnr->GLInitSuccess() && m.GLControlMDiff->GLInitSuccess(); }, 20000));
  for (TGLControl* c : {m.GLControlMPG, m.GLControlMDiff, m.GLControlEnr}) {
    const line_widths_t& w = m.priv.gl_objects.at(c).widths;
    EXPECT_GE(w.frame, 1.f);
    EXPECT_GE(w.band, 1.f);
    EXPECT_GE(w.petrol, 1.f);
    EXPECT_GE(w.sphere, 1.f);
  }
}

// A view whose mapping window is gone draws nothing and does not crash.
TEST_F(Windows3D, ViewOutlivesTheMappingWindow) {
  if (no_opengl()) GTEST_SKIP() << "no OpenGL on this display";
  TMap3DForm& v = *views[1];
  show(&v);
  ASSERT_TRUE(QTest::qWaitFor([&] { return v.GLControl && v.GLControl->GLInitSuccess(); }, 20000));
  mapping.reset();
  EXPECT_EQ(Mapping3DForm, nullptr);
  const QImage img = frame_of(v.GLControl);
  EXPECT_EQ(coloured_pixels(img), 0);
  EXPECT_EQ(img.pixel(5, 5), qRgb(255, 255, 255));
}

// A replayed drive sample counts as a frame; a tick without one changes
// nothing; hidden windows keep their last state.
TEST_F(Windows3D, ReplaySamplesAreFramesAndHiddenWindowsRest) {
  TMapping3DForm& m = *mapping;
  const auto tick = [&](std::uint32_t frame_bits, std::uint32_t poll) {
    m.broadcast_state().tick_status = {frame_bits, tick_bit::timer | tick_bit::poll, 2 * poll, poll};
    m.tick();
  };
  tick(frame_bit::replay, 12);  // hidden: nothing collected
  EXPECT_EQ(m.model().data.pg.samples[0].count(), 0u);
  show(&m);
  tick(frame_bit::none, 12);
  EXPECT_EQ(m.model().data.pg.samples[0].count(), 0u);
  tick(frame_bit::replay, 13);
  EXPECT_EQ(m.model().data.pg.samples[0].count(), 84u);
  const auto& pg = m.model().data.pg;
  EXPECT_GT(pg.block_lo[0].y(), pg.block_hi[0].y());  // not resampled off the twelfth poll
  tick(frame_bit::replay, 24);
  EXPECT_LE(pg.block_lo[0].y(), pg.block_hi[0].y());
  // A disconnect empties the plots again; the language pass keeps the caption.
  broadcast(change_bit::go_unconnected | change_bit::language_changed);
  EXPECT_EQ(pg.samples[0].count(), 0u);
  EXPECT_EQ(m.windowTitle(), "3D mapping");
  EXPECT_EQ(views[1]->windowTitle(), "Petrol/gas map");
  EXPECT_EQ(obd->windowTitle(), "3D OBD map");
}

// The glyph lists and GL objects of a control go with its own context current.
TEST_F(Windows3D, ListsGoWithTheirOwnContext) {
  if (no_opengl()) GTEST_SKIP() << "no OpenGL on this display";
  TMap3DForm& v = *views[2];
  show(&v);
  show(obd.get());
  ASSERT_TRUE(QTest::qWaitFor([&] { return v.GLControl && v.GLControl->GLInitSuccess() && obd->GLControl->GLInitSuccess(); }, 20000));
  int released = 0;
  bool own_context = false;
  const auto previous = v.GLControl->OnDoneGL;
  v.GLControl->OnDoneGL = [&](TGLControl* c) {
    ++released;
    own_context = QOpenGLContext::currentContext() == c->context();
    previous(c);
  };
  obd->GLControl->makeCurrent();  // another window's context is current when the view goes
  views[2].reset();
  EXPECT_EQ(released, 1);
  EXPECT_TRUE(own_context);
  EXPECT_EQ(Map3DForm[2], nullptr);
  // The mapping window's repaint requests no longer reach the view gone.
  broadcast(change_bit::image_replaced);
}

// A text drawn through the glyph lists (made when a text is first drawn
// that way) covers what the glyphs' own triangles cover, and moves on by
// each glyph's advance.
TEST_F(Windows3D, TextThroughTheGlyphListsDrawsTheGlyphsTriangles) {
  if (no_opengl()) GTEST_SKIP() << "no OpenGL on this display";
  TMap3DForm& v = *views[0];
  show(&v);
  TGLControl* c = v.GLControl;
  ASSERT_TRUE(QTest::qWaitFor([&] { return c && c->GLInitSuccess(); }, 20000));
  const std::string text = "8A";
  const auto plot = c->OnPaint;
  const auto frame = [&](bool through_lists) {
    c->OnPaint = [&text, through_lists](TGLControl* s) {
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      glOrtho(-0.2, 2.0, -0.5, 1.2, -1, 1);
      glMatrixMode(GL_MODELVIEW);
      glDisable(GL_LIGHTING);
      glDisable(GL_DEPTH_TEST);
      glColor3f(1, 0, 0);
      if (through_lists) {
        s->TextOutA(text);
        return;
      }
      for (const char ch : text) {
        const auto code = static_cast<unsigned char>(ch);
        const std::vector<float>& tris = s->glyph_triangles(code);
        glBegin(GL_TRIANGLES);
        for (std::size_t k = 0; k + 3 <= tris.size(); k += 3) glVertex3fv(&tris[k]);
        glEnd();
        glTranslatef(s->glyph_metrics()[code].cell_inc_x, s->glyph_metrics()[code].cell_inc_y, 0);
      }
    };
    return frame_of(c);
  };
  const QImage from_triangles = frame(false);
  const QImage through_lists = frame(true);
  EXPECT_GT(coloured_pixels(through_lists), 1000);
  EXPECT_TRUE(through_lists == from_triangles);
  // Drawn again from the lists made by the first text.
  EXPECT_TRUE(frame(true) == from_triangles);
  c->OnPaint = plot;
}

// The 3D windows draw in one shared context with one set of glyph lists: a
// window draws the same picture alone, beside the others and after it was
// closed and opened again; a closed window holds nothing of OpenGL, and
// with every window closed the context itself is gone.
TEST_F(Windows3D, WindowsShareOneContextAndLetItGoWhenClosed) {
  if (no_opengl()) GTEST_SKIP() << "no OpenGL on this display";
  TMap3DForm& v = *views[0];
  TMapping3DForm& m = *mapping;
  const auto ready = [](TGLControl* c) {
    return QTest::qWaitFor([&] { return c && c->GLInitSuccess(); }, 20000);
  };
  show(&v);
  ASSERT_TRUE(ready(v.GLControl));
  const QImage view_alone = frame_of(v.GLControl);
  EXPECT_GT(coloured_pixels(view_alone), 200);
  v.close();
  EXPECT_FALSE(v.GLControl->holds_gl());
  EXPECT_EQ(gl_shared::context(), nullptr);

  show(obd.get());
  ASSERT_TRUE(ready(obd->GLControl));
  const QImage obd_alone = frame_of(obd->GLControl);
  show(&v);
  show(&m);
  ASSERT_TRUE(ready(v.GLControl) && ready(m.GLControlMPG) && ready(m.GLControlMDiff) && ready(m.GLControlEnr));
  const std::vector<TGLControl*> all = {v.GLControl, obd->GLControl, m.GLControlMPG, m.GLControlMDiff, m.GLControlEnr};
  for (TGLControl* c : all) {
    EXPECT_EQ(c->context(), gl_shared::context());
    // One set of glyph lists, the same measures on every control.
    EXPECT_EQ(&c->glyph_metrics(), &v.GLControl->glyph_metrics());
    EXPECT_GT(c->TextExtent("30").x(), 0.9f);
  }
  EXPECT_EQ(gl_shared::glyph_sets(), 1);
  // One pair of sphere lists for the points, whichever control draws them.
  const gl_view_objects_t& first = m.priv.gl_objects.at(m.GLControlMPG);
  EXPECT_NE(first.point_sphere, 0u);
  EXPECT_NE(first.live_sphere, first.point_sphere);
  for (TGLControl* c : {m.GLControlMDiff, m.GLControlEnr}) {
    EXPECT_EQ(m.priv.gl_objects.at(c).point_sphere, first.point_sphere);
    EXPECT_EQ(m.priv.gl_objects.at(c).live_sphere, first.live_sphere);
  }
  // Drawn between the mapping window's plots, with their state in the
  // context, each view still draws what it drew alone.
  EXPECT_GT(coloured_pixels(frame_of(m.GLControlEnr)), 2000);
  EXPECT_TRUE(frame_of(v.GLControl) == view_alone);
  EXPECT_TRUE(frame_of(obd->GLControl) == obd_alone);

  // Closed, the view lets its part go while the others keep drawing;
  // opened again, it draws the same picture.
  v.close();
  EXPECT_FALSE(v.GLControl->holds_gl());
  EXPECT_EQ(v.GLControl->context(), nullptr);
  EXPECT_TRUE(frame_of(obd->GLControl) == obd_alone);
  show(&v);
  ASSERT_TRUE(ready(v.GLControl));
  const QImage view_again = frame_of(v.GLControl);
  EXPECT_TRUE(view_again == view_alone);
  EXPECT_TRUE(view_again.save(QString::fromStdString(shot_path("map3d_view_reopened"))));

  for (QWidget* w : std::initializer_list<QWidget*>{&v, obd.get(), &m}) w->close();
  for (TGLControl* c : all) EXPECT_FALSE(c->holds_gl());
  EXPECT_EQ(gl_shared::context(), nullptr);
  EXPECT_EQ(gl_shared::glyph_sets(), 0);
}

// The controls draw one after another in one buffer, the size of the
// largest shown: a small view drawn right after a larger window's plot
// shows its own picture alone, the larger one too after the small one; the
// buffer shrinks when the larger window closes and goes with the last.
TEST_F(Windows3D, ControlsDrawInOneBufferTheSizeOfTheLargestShown) {
  if (no_opengl()) GTEST_SKIP() << "no OpenGL on this display";
  TMap3DForm& v = *views[0];
  const auto ready = [](TGLControl* c) {
    return QTest::qWaitFor([&] { return c && c->GLInitSuccess(); }, 20000);
  };
  v.resize(420, 300);
  show(&v);
  ASSERT_TRUE(ready(v.GLControl));
  const QImage small = frame_of(v.GLControl);
  EXPECT_GT(coloured_pixels(small), 200);
  EXPECT_EQ(gl_shared::buffer_size(), small.size());

  obd->resize(900, 700);
  show(obd.get());
  ASSERT_TRUE(ready(obd->GLControl));
  const QImage large = frame_of(obd->GLControl);
  ASSERT_GT(large.width(), small.width());
  ASSERT_GT(large.height(), small.height());
  EXPECT_EQ(gl_shared::buffer_size(), large.size());
  for (int k = 0; k < 2; ++k) {
    EXPECT_TRUE(frame_of(v.GLControl) == small);
    EXPECT_TRUE(frame_of(obd->GLControl) == large);
  }
  // The windows' own paints, one after the other, show the same.
  v.GLControl->repaint();
  obd->GLControl->repaint();
  EXPECT_TRUE(v.GLControl->grab().toImage().convertToFormat(QImage::Format_RGB32) == small);

  // The larger window's share goes at its close, not at the next frame.
  obd->close();
  EXPECT_EQ(gl_shared::buffer_size().expandedTo(small.size()), small.size());
  EXPECT_TRUE(frame_of(v.GLControl) == small);
  EXPECT_EQ(gl_shared::buffer_size(), small.size());
  v.close();
  EXPECT_EQ(gl_shared::buffer_size(), QSize());
}

// The layout tables: the views' "Rotate" box keeps to the lower right
// corner and grows slowly; the mapping window's plots scale with it.
// A control puts its frame on the window a band of rows at a time: at
// heights that end in a whole band, a part band and a single row, what its
// paint shows is its frame, row for row, upright.
TEST_F(Windows3D, PaintShowsTheFrameAtAnyHeight) {
  if (no_opengl()) GTEST_SKIP() << "no OpenGL on this display";
  TMap3DForm& v = *views[0];
  show(&v);
  ASSERT_TRUE(QTest::qWaitFor([&] { return v.GLControl && v.GLControl->GLInitSuccess(); }, 20000));
  std::set<int> last_band_rows;
  for (const int height : {300, 301, 309, 313, 322, 331}) {
    v.resize(420, height);
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.height() == height; }, 5000));
    const QImage frame = frame_of(v.GLControl).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(frame.size(), v.GLControl->size());
    last_band_rows.insert(frame.height() % ab_blit_band_rows);
    EXPECT_GT(coloured_pixels(frame), 200);
    EXPECT_TRUE(v.GLControl->grab().toImage().convertToFormat(QImage::Format_RGB32) == frame) << height;
  }
  // The heights gave bands of several lengths, a single row among them.
  EXPECT_GE(last_band_rows.size(), 4u);
}

TEST_F(Windows3D, WindowsFollowTheirLayoutTables) {
  TMap3DForm& v = *views[0];
  show(&v);
  v.resize(800, 600);
  ASSERT_TRUE(QTest::qWaitFor([&] { return v.CheckBoxRotate->geometry() == QRect(615, 578, 185, 22); }, 20000))
      << v.CheckBoxRotate->geometry().x() << "," << v.CheckBoxRotate->geometry().y();
  EXPECT_EQ(v.GLSurface->geometry(), QRect(0, 0, 800, 600));
  show(mapping.get());
  mapping->resize(1600, 1200);
  ASSERT_TRUE(QTest::qWaitFor([&] { return mapping->surfaces[1]->geometry() == QRect(804, 0, 796, 596); }, 20000));
  EXPECT_EQ(mapping->surfaces[2]->geometry(), QRect(0, 604, 796, 596));
  EXPECT_EQ(mapping->ButtonResetGaz->geometry(), QRect(188, 152, 408, 74));
  mapping->resize(300, 200);  // refused below the design size
  EXPECT_GE(mapping->width(), 800);
  EXPECT_GE(mapping->height(), 600);
}

// "Rotate" turns a view on even ticks only, and not while a drag holds it.
TEST_F(Windows3D, AutoRotationOnEvenTicksAndNotWhileDragging) {
  TMap3DForm& v = *views[1];
  show(&v);
  v.CheckBoxRotate->setChecked(true);
  const auto tick = [&](std::uint32_t count) {
    v.broadcast_state().tick_status = {frame_bit::none, tick_bit::timer, count, 0};
    v.tick();
  };
  matrix4d_t m = v.rotator().committed();
  tick(3);
  EXPECT_EQ(v.rotator().committed(), m);
  tick(4);
  EXPECT_NE(v.rotator().committed(), m);
  m = v.rotator().committed();
  v.GLControlMouseDown(Qt::RightButton, 10, 10);
  tick(6);
  EXPECT_EQ(v.rotator().committed(), m);
  v.GLControlMouseUp(Qt::RightButton);
  v.hide();
  tick(8);
  EXPECT_EQ(v.rotator().committed(), m);
}

// A request made while the mapping window rebuilds makes the pass run once
// more; afterwards the mask and the requests are clear.
TEST_F(Windows3D, NestedRebuildRequestRunsAnotherPass) {
  TMapping3DForm& m = *mapping;
  for (unsigned k = 0; k < 128; ++k) drv::param_image[0xA7 + k] = 120;  // +20 % everywhere
  bool nested = false;
  view3d_hooks().trip_flags = [&]() -> std::uint8_t {
    if (!nested) {
      nested = true;
      m.broadcast_state().dirty |= mapping3d_dirty::values;
      m.update();  // only counts: the running update passes again
    }
    return 0;
  };
  m.broadcast_state().change_mask = change_bit::image_replaced;
  m.update();
  view3d_hooks().trip_flags = nullptr;
  EXPECT_TRUE(nested);
  EXPECT_EQ(m.broadcast_state().change_mask, 0u);
  EXPECT_EQ(m.broadcast_state().dirty, 0u);
  EXPECT_EQ(m.model().data.enr.z_min, 15);
  EXPECT_EQ(m.model().data.enr.z_max, 25);
}

// The mapping page's grid selection reaches the correction plot clamped to
// the map: header cells count as cell 1, a last column left of the first
// gives the first.
TEST_F(Windows3D, SelectionFromTheMappingPage) {
  TMapping3DForm& m = *mapping;
  std::optional<std::array<int, 4>> grid;
  view3d_hooks().mapping_selection = [&] { return grid; };
  struct case_t {
    std::array<int, 4> rect;  // left, top, right, bottom
    std::array<std::uint32_t, 4> want;  // first column, first row, last column, last row
  };
  const case_t cases[] = {
      {{2, 3, 4, 5}, {2, 3, 4, 5}},
      {{0, 0, 0, 0}, {1, 1, 1, 1}},
      {{5, 7, 3, 2}, {5, 7, 5, 7}},
      {{9, 20, 12, 40}, {8, 16, 8, 16}},
  };
  TMap3DForm& v0 = *views[0];
  show(&v0);  // the correction view alone keeps the selection current
  for (const case_t& c : cases) {
    grid = c.rect;
    m.broadcast_state().tick_status = {0, tick_bit::timer, 1, 0};
    m.tick();
    EXPECT_EQ(m.model().data.enr.selection, c.want) << c.rect[0] << "," << c.rect[1];
  }
  grid.reset();  // no grid: the selection stays
  m.tick();
  EXPECT_EQ(m.model().data.enr.selection, cases[3].want);
  view3d_hooks().mapping_selection = nullptr;
}

// Without OpenGL every window still opens and says why it draws nothing.
TEST_F(Windows3D, NoOpenGLShowsAMessage) {
  TGLControl::force_opengl_available(0);
  TMapping3DForm m(nullptr);
  TMap3DForm v(nullptr, 0);
  TOBDMap3DForm o(nullptr);
  EXPECT_EQ(m.GLControlMPG, nullptr);
  EXPECT_EQ(v.GLControl, nullptr);
  EXPECT_EQ(o.GLControl, nullptr);
  for (QWidget* w : std::initializer_list<QWidget*>{&m, &v, &o}) {
    show(w);
    const auto* label = w->findChild<QLabel*>(w == &m ? "GLControlMPG" : "GLControl");
    ASSERT_TRUE(label);
    EXPECT_TRUE(label->isVisible());
    EXPECT_TRUE(label->text().contains("OpenGL is not available"));
    EXPECT_GT(label->width(), 300);
  }
  // In the fitter's language, from the next language pass on.
  const std::string kept_language = localization.selected;
  localization.languages["test3d.txt"].texts[150010] = "Kein OpenGL";
  localization.selected = "test3d.txt";
  for (broadcast_window_t* w : std::initializer_list<broadcast_window_t*>{&m, &v, &o}) {
    w->broadcast_state().change_mask = change_bit::language_changed;
    w->update();
  }
  int panels = 0;
  for (QWidget* w : std::initializer_list<QWidget*>{&m, &v, &o})
    for (const char* name : {"GLControlMPG", "GLControlMDiff", "GLControlEnr", "GLControl"})
      if (const auto* label = w->findChild<QLabel*>(name)) {
        ++panels;
        EXPECT_EQ(label->text(), "Kein OpenGL") << name;
      }
  EXPECT_EQ(panels, 5);
  localization.selected = kept_language;
  localization.languages.erase("test3d.txt");
  m.broadcast_state().change_mask = change_bit::go_unconnected;
  m.update();
  m.broadcast_state().tick_status = {frame_bit::live, tick_bit::timer | tick_bit::poll, 2, 12};
  m.tick();
  QTest::mousePress(m.surfaces[0], Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_TRUE(m.grab().save(QString::fromStdString(shot_path("mapping3d_no_opengl"))));
  Mapping3DForm = mapping.get();
}

// OpenGL is probed when a drawing control first shows, not when its window
// is made: a window made before the probe that then finds none looks as
// the window made without OpenGL does, the panel in each control's place
// with the texts over it.
TEST_F(Windows3D, OpenGLMissingAtTheFirstShowLooksAsMissingAtTheStart) {
  TGLControl::force_opengl_available(0);
  TMapping3DForm early_mapping(nullptr);
  TMap3DForm early_view(nullptr, 1);
  TGLControl::force_opengl_available(1);
  TMapping3DForm late_mapping(nullptr);
  TMap3DForm late_view(nullptr, 1);
  ASSERT_NE(late_mapping.GLControlMPG, nullptr);
  ASSERT_NE(late_view.GLControl, nullptr);
  TGLControl::force_opengl_available(0);
  for (broadcast_window_t* w : std::initializer_list<broadcast_window_t*>{&early_mapping, &late_mapping}) {
    w->broadcast_state().change_mask = change_bit::go_unconnected;
    w->update();
  }
  const std::pair<QWidget*, QWidget*> pairs[] = {{&early_mapping, &late_mapping}, {&early_view, &late_view}};
  for (const auto& [early, late] : pairs) {
    show(early);
    show(late);
    late->move(early->pos());
    QApplication::processEvents();
    for (const char* name : {"GLControlMPG", "GLControlMDiff", "GLControlEnr", "GLControl"}) {
      const auto* was = early->findChild<QLabel*>(name);
      const auto* now = late->findChild<QLabel*>(name);
      ASSERT_EQ(was == nullptr, now == nullptr) << name;
      if (!was) continue;
      EXPECT_TRUE(now->isVisible()) << name;
      EXPECT_EQ(now->text(), was->text()) << name;
      EXPECT_EQ(now->geometry(), was->geometry()) << name;
      EXPECT_EQ(now->children().size(), was->children().size()) << name;
    }
    EXPECT_EQ(late->grab().toImage(), early->grab().toImage()) << late->objectName().toStdString();
  }
  EXPECT_EQ(late_mapping.StaticTextPG->parentWidget(), late_mapping.findChild<QLabel*>("GLControlMPG"));
}

}  // namespace
