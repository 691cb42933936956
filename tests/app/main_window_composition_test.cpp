// How the main window's picture reaches the screen: plainly, although the 3D
// windows it owns draw with OpenGL. Qt composes a whole window through OpenGL
// once any widget it owns is an OpenGL widget; then every repaint of the main
// window (each step of a resize among them) would be uploaded as a texture and
// drawn again, in software where no driver helps. The 3D controls therefore
// draw off screen and show their frames as pictures.
#include <QSurface>
#include <QWindow>

#include "tests/app/main_window_fixture.h"
#include "view3d/gl_control.h"

using namespace main_window_test;

TEST_F(MainWindow, TheWindowIsComposedWithoutOpenGLWhileItsMapWindowsDrawWithIt) {
  if (!TGLControl::opengl_available()) GTEST_SKIP() << "no OpenGL on this display";
  TMainForm& w = open_window();
  // A 3D window and its OpenGL controls built under the shown window.
  ASSERT_NE(w.map3d_window(1), nullptr);
  ASSERT_FALSE(w.findChildren<TGLControl*>().isEmpty());
  ASSERT_NE(w.windowHandle(), nullptr);
  EXPECT_EQ(w.windowHandle()->surfaceType(), QSurface::RasterSurface);

  // A 3D window opened from the menu still draws with OpenGL, and opening
  // it does not change how either window is composed.
  w.MenuItemMPG3D->trigger();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Map3DForm.at(1), 60000));
  ASSERT_NE(Map3DForm.at(1)->windowHandle(), nullptr);
  EXPECT_EQ(Map3DForm.at(1)->windowHandle()->surfaceType(), QSurface::RasterSurface);
  EXPECT_EQ(w.windowHandle()->surfaceType(), QSurface::RasterSurface);
  auto* gl = Map3DForm.at(1)->findChild<TGLControl*>();
  ASSERT_NE(gl, nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return gl->GLInitSuccess(); }, 60000));
}
