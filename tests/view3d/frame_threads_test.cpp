// The threads that draw a window's frames: whatever a job or the caller's
// own share throws, run() returns only once every job has ended (they use
// the caller's job list), and the error comes back to the caller.
#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/view3d/view3d_fixture.h"
#include "view3d/frame_threads.h"

using namespace view3d_test;

namespace {

// Jobs that take a while and count themselves done.
std::vector<std::function<void()>> slow_jobs(std::size_t n, std::atomic<int>& done) {
  std::vector<std::function<void()>> jobs;
  for (std::size_t k = 0; k < n; ++k)
    jobs.push_back([&done] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      ++done;
    });
  return jobs;
}

TEST(FrameThreads, JobThatThrowsComesBackAfterEveryJobEnded) {
  app();
  frame_threads_t& threads = frame_threads_t::instance();
  std::atomic<int> done = 0;
  std::vector<std::function<void()>> jobs = slow_jobs(2, done);
  jobs.insert(jobs.begin(), [] { throw std::runtime_error("job"); });
  bool own_ran = false;
  EXPECT_THROW(threads.run(jobs, [&] { own_ran = true; }), std::runtime_error);
  EXPECT_TRUE(own_ran);
  EXPECT_EQ(done, 2);
}

TEST(FrameThreads, OwnShareThatThrowsStillWaitsForTheJobs) {
  app();
  frame_threads_t& threads = frame_threads_t::instance();
  std::atomic<int> done = 0;
  const std::vector<std::function<void()>> jobs = slow_jobs(3, done);
  // As when the caller's context cannot be given back.
  EXPECT_THROW(threads.run(jobs, [] { throw std::logic_error("own"); }), std::logic_error);
  EXPECT_EQ(done, 3);
}

TEST(FrameThreads, OwnErrorComesBeforeTheJobsAndTheThreadsGoOn) {
  app();
  frame_threads_t& threads = frame_threads_t::instance();
  const std::vector<std::function<void()>> failing = {[] { throw std::runtime_error("job"); }};
  EXPECT_THROW(threads.run(failing, [] { throw std::logic_error("own"); }), std::logic_error);
  // The error went with the run that had it; the threads take new jobs.
  std::atomic<int> done = 0;
  std::vector<QThread*> ran_on(2, nullptr);
  std::vector<std::function<void()>> jobs;
  for (std::size_t k = 0; k < 2; ++k)
    jobs.push_back([&, k] {
      ran_on[k] = QThread::currentThread();
      ++done;
    });
  EXPECT_NO_THROW(threads.run(jobs, nullptr));
  EXPECT_EQ(done, 2);
  EXPECT_EQ(ran_on[0], threads.thread(0));
  EXPECT_EQ(ran_on[1], threads.thread(1));
}

}  // namespace
