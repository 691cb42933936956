// The image format plugins loaded ahead on a thread of their own while the
// window thread builds the window. The window's first icon (the menu bar's
// overflow button, made with the menu bar) asks every plugin whether it reads
// its file, and would otherwise load them all on the window thread.
#pragma once

#include <thread>

namespace platform {

// Needs the application object (the plugins are found on its library paths),
// which must outlive this. Qt gives the plugins loaded on this thread to the
// window thread, as it does those a picture decoded on a thread loads.
class image_plugins_ahead_t {
 public:
  image_plugins_ahead_t();
  ~image_plugins_ahead_t();  // waits for the thread

  image_plugins_ahead_t(const image_plugins_ahead_t&) = delete;
  image_plugins_ahead_t& operator=(const image_plugins_ahead_t&) = delete;

 private:
  std::thread loader_;
};

}  // namespace platform
