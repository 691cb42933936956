// What the mapping window shows of its plots: the frames on the display are
// the frames the controls draw (upright, in their colours, each in its own
// place, also when the window's frames are drawn one after the other in the
// one context they share, each started while the last is read back), and the drawings a control keeps between paints are made again
// when the data behind them changes.
#include <QGuiApplication>
#include <QScreen>

#include <GL/gl.h>

#include <array>
#include <atomic>
#include <memory>

#include "shell/part_contract.h"
#include "tests/view3d/view3d_fixture.h"
#include "view3d/gl_surface.h"
#include "view3d/mapping3d_form.h"
#include "view3d/plot_draw.h"

using namespace view3d_test;

namespace {

struct PlotFrames : ::testing::Test {
  std::unique_ptr<TMapping3DForm> mapping;

  void SetUp() override {
    app();
    fill_controller_data();
    mapping = std::make_unique<TMapping3DForm>(nullptr);
    Mapping3DForm = mapping.get();
    broadcast(change_bit::go_unconnected);
  }
  void TearDown() override {
    mapping.reset();
    Mapping3DForm = nullptr;
  }
  void broadcast(std::uint32_t bits) {
    mapping->broadcast_state().change_mask = bits;
    mapping->update();
  }
  std::array<TGLControl*, 3> controls() const {
    return {mapping->GLControlMPG, mapping->GLControlMDiff, mapping->GLControlEnr};
  }
  // Shown, fed a live frame and every control ready; false without OpenGL.
  bool open() {
    if (!TGLControl::opengl_available()) return false;
    mapping->resize(TMapping3DForm::design_width, TMapping3DForm::design_height);
    mapping->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(mapping.get(), 60000));
    mapping->broadcast_state().tick_status = {frame_bit::live, tick_bit::timer | tick_bit::poll, 2, 12};
    mapping->tick();
    return QTest::qWaitFor(
        [&] {
          for (TGLControl* c : controls())
            if (!c || !c->GLInitSuccess()) return false;
          return true;
        },
        20000);
  }
};

TEST_F(PlotFrames, DisplayShowsEachControlsOwnFrame) {
  if (!open()) GTEST_SKIP() << "no OpenGL on this display";
  // Count the plots drawn, to know when the window's paint has happened.
  int painted = 0;
  std::array<TGLControl::notify_t, 3> paints;
  for (int k = 0; k < 3; ++k) paints[static_cast<std::size_t>(k)] = controls()[static_cast<std::size_t>(k)]->OnPaint;
  for (TGLControl* c : controls()) {
    c->OnPaint = [&, paint = c->OnPaint](TGLControl* s) {
      ++painted;
      paint(s);
    };
  }
  for (TGLControl* c : controls()) invalidate(c);
  ASSERT_TRUE(QTest::qWaitFor([&] { return painted >= 3; }, 60000));
  // Asked together, the frames were started one while another was read
  // back, in one context: what the display shows of them must still be
  // what each control draws alone.
  // The display gets the frames a little after they are drawn: on a busy
  // machine, wait until it shows them.
  const auto shows_own_frames = [&] {
    QGuiApplication::sync();
    const QImage screen =
        QGuiApplication::primaryScreen()->grabWindow(mapping->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    for (TGLControl* c : controls()) {
      const QImage frame = c->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
      if (frame.size() != c->size()) return false;
      // The caption label sits on the control's top left; compare below it.
      const QRect below(0, c->height() / 4, c->width(), c->height() - c->height() / 4);
      const QPoint at = c->mapTo(mapping.get(), below.topLeft());
      if (screen.copy(QRect(at, below.size())) != frame.copy(below)) return false;
    }
    return true;
  };
  EXPECT_TRUE(QTest::qWaitFor(shows_own_frames, 10000));
  for (std::size_t k = 0; k < 3; ++k) controls()[k]->OnPaint = paints[k];
}

// A control whose scene is a red triangle over its upper half: the display
// shows it upright and red.
TEST_F(PlotFrames, FrameIsShownUprightInItsColours) {
  if (!open()) GTEST_SKIP() << "no OpenGL on this display";
  TGLControl* c = mapping->GLControlMDiff;
  std::atomic<int> painted = 0;
  const auto paint = c->OnPaint;
  c->OnPaint = [&painted](TGLControl*) {
    ++painted;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glColor4f(1, 0, 0, 1);
    glBegin(GL_TRIANGLES);
    glVertex3f(-1, 0.2f, 0);
    glVertex3f(1, 0.2f, 0);
    glVertex3f(0, 1, 0);
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
  };
  invalidate(c);
  ASSERT_TRUE(QTest::qWaitFor([&] { return painted >= 1; }, 60000));
  const QPoint o = c->mapTo(mapping.get(), QPoint(0, 0));
  QImage screen;
  const auto at = [&](double fx, double fy) {
    return screen.pixel(o + QPoint(static_cast<int>(c->width() * fx), static_cast<int>(c->height() * fy)));
  };
  // The display gets the frame a little after it is drawn; the checks below
  // say what was missing if it never did.
  (void)QTest::qWaitFor(
      [&] {
        QGuiApplication::sync();
        screen = QGuiApplication::primaryScreen()->grabWindow(mapping->winId()).toImage();
        return reddish(at(0.5, 0.3)) && at(0.5, 0.7) == qRgb(255, 255, 255);
      },
      60000);
  EXPECT_TRUE(reddish(at(0.5, 0.3))) << std::hex << at(0.5, 0.3);
  EXPECT_EQ(at(0.5, 0.7), qRgb(255, 255, 255)) << std::hex << at(0.5, 0.7);
  c->OnPaint = paint;
}

TEST_F(PlotFrames, KeptDrawingsFollowTheCorrectionMap) {
  if (!open()) GTEST_SKIP() << "no OpenGL on this display";
  TGLControl* enr = mapping->GLControlEnr;
  enr->rebuild_glyphs();  // from the font as the shown window settled it
  const QImage first = enr->grabFramebuffer();
  // One correction inside the map's range: the ramp's range and the labels
  // stay, the surface and its colours change.
  drv::param_image[0xA7 + 6 * 8 + 3] = 100;
  broadcast(change_bit::image_replaced);
  const QImage kept = enr->grabFramebuffer();
  EXPECT_NE(kept, first);
  // Building the glyph lists again drops every kept drawing: the frame drawn
  // afresh is the frame drawn with what was kept.
  enr->rebuild_glyphs();
  EXPECT_EQ(enr->grabFramebuffer(), kept);
}

// The axes' labels of a control keep one list each, for a steady view or
// for a turning one, never both; a view seen once after a steady one is
// drawn without a list. Whichever way, a view shows the same pixels.
TEST_F(PlotFrames, LabelsKeepOneListPerAxisAndDrawAViewAlikeEveryWay) {
  if (!open()) GTEST_SKIP() << "no OpenGL on this display";
  enum class lists_t { none, steady, turning };
  const auto lists_held = [](TGLControl* c) {
    std::array<lists_t, 3> out{};
    for (int axis = 0; axis < 3; ++axis) {
      const bool steady = c->holds_cached_list(plot_draw::slot_axis_in_view + axis);
      const bool turning = c->holds_cached_list(axis);
      EXPECT_FALSE(steady && turning) << "axis " << axis;
      out[static_cast<std::size_t>(axis)] = steady ? lists_t::steady : turning ? lists_t::turning : lists_t::none;
    }
    return out;
  };
  const auto all = [](lists_t l) { return std::array<lists_t, 3>{l, l, l}; };
  const auto front = mapping->priv.rotators;
  const auto turn = [&] {
    for (auto& r : mapping->priv.rotators) r.rotate(41.3f, 0.3f, 0.2f, 1);
  };
  for (TGLControl* c : controls()) {
    SCOPED_TRACE(c->objectName().toStdString());
    mapping->priv.rotators = front;
    c->rebuild_glyphs();  // from the font as the shown window settled it
    c->grabFramebuffer();
    const QImage front_frame = c->grabFramebuffer();  // the front seen again: the steady list
    EXPECT_EQ(lists_held(c), all(lists_t::steady));
    turn();
    const QImage turned = c->grabFramebuffer();  // a new view after a steady one: no list
    EXPECT_EQ(lists_held(c), all(lists_t::none));
    EXPECT_NE(turned, front_frame);
    mapping->priv.rotators = front;
    EXPECT_EQ(c->grabFramebuffer(), front_frame);  // moved again: the turning list
    EXPECT_EQ(lists_held(c), all(lists_t::turning));
    turn();
    EXPECT_EQ(c->grabFramebuffer(), turned);  // the turning list, made again for the labels this view shows
    EXPECT_EQ(c->grabFramebuffer(), turned);  // steady
    mapping->priv.rotators = front;
    EXPECT_EQ(c->grabFramebuffer(), front_frame);  // no list
    EXPECT_EQ(lists_held(c), all(lists_t::none));
    EXPECT_EQ(c->grabFramebuffer(), front_frame);
    EXPECT_EQ(lists_held(c), all(lists_t::steady));
  }
}

}  // namespace

// The heap's free memory is given back after the first frames a control
// draws once it takes its part of the context (the frames that compile the
// driver's programs), after none of the later ones, and again after the
// first frames once its window, hidden, is shown again; the frames are the
// same either way.
TEST(FirstFrames, GiveMemoryBackAndDrawAlike) {
  app();
  if (!TGLControl::opengl_available()) GTEST_SKIP() << "no OpenGL on this display";
  QWidget window;
  window.resize(200, 150);
  auto* control = new TGLControl(&window, QStringLiteral("control"));
  control->setGeometry(10, 10, 160, 120);
  control->Color = QColor(40, 90, 160);
  control->OnPaint = [](TGLControl*) {
    glColor3f(0.9f, 0.5f, 0.1f);
    glBegin(GL_TRIANGLES);
    glVertex3f(-0.5f, -0.5f, 0);
    glVertex3f(0.5f, -0.5f, 0);
    glVertex3f(0, 0.6f, 0);
    glEnd();
  };
  int frames = 0;  // put on the control
  control->OnPaintGDI = [&](TGLControl*) { ++frames; };
  const auto paint_until = [&](int n) {
    return QTest::qWaitFor([&] {
      control->update();
      return frames >= n;
    }, 20000);
  };
  QImage first;
  for (int showing = 0; showing < 2; ++showing) {
    SCOPED_TRACE(showing);
    const int given = TGLControl::memory_given_back();
    frames = 0;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
    ASSERT_TRUE(paint_until(TGLControl::compiling_frames));
    const int after = TGLControl::memory_given_back();
    EXPECT_EQ(after - given, TGLControl::compiling_frames);
    ASSERT_TRUE(paint_until(frames + 3));
    EXPECT_EQ(TGLControl::memory_given_back(), after);
    const QImage frame = control->grabFramebuffer();
    ASSERT_FALSE(frame.isNull());
    if (showing == 0) first = frame;
    EXPECT_EQ(frame, first);
    window.hide();
    EXPECT_FALSE(control->holds_gl());
  }
}
