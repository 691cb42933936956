// Threads that draw OpenGL frames beside the GUI thread: the plots of one
// window each have their own context, and software OpenGL does most of a
// frame's work on the thread that issues it, so a window's plots are drawn
// at the same time instead of one after the other.
#pragma once

#include <QObject>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class QThread;

class frame_threads_t : public QObject {
 public:
  // The threads of the application (made on first use, ended with it).
  static frame_threads_t& instance();
  ~frame_threads_t() override;

  // The thread the k-th job of run() goes to; an object that job needs on
  // its own thread (a context) is moved there before run().
  QThread* thread(std::size_t k);
  // Runs jobs[k] on thread(k) and `own` on the calling thread; returns when
  // all of them have ended, also when one throws: the first exception (own's
  // before the jobs') is thrown again then.
  void run(const std::vector<std::function<void()>>& jobs, const std::function<void()>& own);

 private:
  explicit frame_threads_t(QObject* parent);
  struct worker_t;
  std::vector<std::unique_ptr<worker_t>> workers_;
};
