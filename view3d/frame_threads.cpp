#include "view3d/frame_threads.h"

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <utility>

namespace {
frame_threads_t* the_threads = nullptr;
}

// One thread waiting for a job at a time. What a job throws is kept for
// run() to pass on: an exception leaving a thread would end the program.
struct frame_threads_t::worker_t : QThread {
  std::mutex m;
  std::condition_variable cv;
  const std::function<void()>* job = nullptr;
  std::exception_ptr error;
  bool busy = false;
  bool stop = false;

  void run() override {
    std::unique_lock lock(m);
    for (;;) {
      cv.wait(lock, [&] { return stop || job; });
      if (!job) return;
      const std::function<void()>* j = job;
      lock.unlock();
      std::exception_ptr e;
      try {
        (*j)();
      } catch (...) {
        e = std::current_exception();
      }
      lock.lock();
      error = e;
      job = nullptr;
      busy = false;
      cv.notify_all();
    }
  }
  void start_job(const std::function<void()>& j) {
    std::lock_guard lock(m);
    job = &j;
    busy = true;
    cv.notify_all();
  }
  // What the job threw, if anything.
  std::exception_ptr wait_job() {
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return !busy; });
    return std::exchange(error, nullptr);
  }
  void end() {
    {
      std::lock_guard lock(m);
      stop = true;
      cv.notify_all();
    }
    wait();
  }
};

frame_threads_t& frame_threads_t::instance() {
  // Owned by the application, so that its threads end before Qt does.
  if (!the_threads) the_threads = new frame_threads_t(QCoreApplication::instance());
  return *the_threads;
}

frame_threads_t::frame_threads_t(QObject* parent) : QObject(parent) {}

frame_threads_t::~frame_threads_t() {
  for (auto& w : workers_) w->end();
  if (the_threads == this) the_threads = nullptr;
}

QThread* frame_threads_t::thread(std::size_t k) {
  while (workers_.size() <= k) {
    workers_.push_back(std::make_unique<worker_t>());
    workers_.back()->setObjectName(QStringLiteral("frame %1").arg(workers_.size()));
    workers_.back()->start();
  }
  return workers_[k].get();
}

void frame_threads_t::run(const std::vector<std::function<void()>>& jobs, const std::function<void()>& own) {
  // The workers use the caller's jobs: whatever is thrown here, every job
  // started has ended before run() returns, and the first error is thrown then.
  std::exception_ptr error;
  std::size_t started = 0;
  try {
    for (; started < jobs.size(); ++started) {
      thread(started);
      workers_[started]->start_job(jobs[started]);
    }
    if (own) own();
  } catch (...) {
    error = std::current_exception();
  }
  for (std::size_t k = 0; k < started; ++k) {
    std::exception_ptr e = workers_[k]->wait_job();
    if (!error) error = e;
  }
  if (error) std::rethrow_exception(error);
}
