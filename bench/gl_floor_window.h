// The floor under the 3D benchmarks: Qt's own OpenGL window, one context of
// legacy OpenGL drawing straight into the window's back buffer and swapping
// it onto the display, with nothing of the program's around it. `scene`
// draws into the window (the context current, the viewport the whole
// window); without one, a lit surface of 16 x 8 cells in three places, with
// its grid lines, stands for the plots.
#pragma once

#include <QCoreApplication>
#include <QOpenGLWindow>

#include <GL/gl.h>

#include <cmath>
#include <functional>

class gl_floor_window_t : public QOpenGLWindow {
 public:
  explicit gl_floor_window_t(QOpenGLContext* share = nullptr)
      : QOpenGLWindow(share, QOpenGLWindow::NoPartialUpdate) {
    QSurfaceFormat f = QSurfaceFormat::defaultFormat();
    f.setProfile(QSurfaceFormat::CompatibilityProfile);
    f.setDepthBufferSize(24);
    setFormat(f);
  }
  std::function<void()> init;
  std::function<void(int width, int height)> scene;
  int frames = 0;

  // One frame drawn and put on the display now, as the window's update
  // request draws it.
  void paint_now() {
    update();
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(this, &request);
  }

 protected:
  void initializeGL() override {
    if (init) init();
  }
  void paintGL() override {
    ++frames;
    const qreal dpr = devicePixelRatio();
    const int w = static_cast<int>(width() * dpr), h = static_cast<int>(height() * dpr);
    glViewport(0, 0, w, h);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (scene)
      scene(w, h);
    else
      stand_in_scene(w, h);
  }

 private:
  static void stand_in_scene(int w, int h) {
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    for (int plot = 0; plot < 3; ++plot) {
      glViewport(plot % 2 * w / 2, plot / 2 * h / 2, w / 2, h / 2);
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      glFrustum(-0.5, 0.5, -0.4, 0.4, 1, 10);
      glMatrixMode(GL_MODELVIEW);
      glLoadIdentity();
      glTranslatef(0, 0, -2.5f);
      glRotatef(-60, 1, 0, 0);
      glRotatef(30.f * static_cast<float>(plot + 1), 0, 0, 1);
      const auto z = [](int i, int j) { return 0.3f * std::sin(i * 0.4f) * std::cos(j * 0.6f); };
      for (int i = 0; i < 16; ++i) {
        glBegin(GL_QUAD_STRIP);
        for (int j = 0; j <= 8; ++j) {
          glColor3f(i / 16.f, 0.4f, 1 - j / 8.f);
          glNormal3f(0, 0, 1);
          glVertex3f(i / 16.f - 0.5f, j / 8.f - 0.5f, z(i, j));
          glVertex3f((i + 1) / 16.f - 0.5f, j / 8.f - 0.5f, z(i + 1, j));
        }
        glEnd();
      }
      glDisable(GL_LIGHTING);
      glColor3f(0, 0, 0);
      for (int i = 0; i <= 16; ++i) {
        glBegin(GL_LINE_STRIP);
        for (int j = 0; j <= 8; ++j) glVertex3f(i / 16.f - 0.5f, j / 8.f - 0.5f, z(i, j) + 0.002f);
        glEnd();
      }
      glEnable(GL_LIGHTING);
    }
  }
};
