// Font work done ahead on threads of their own while the window thread
// builds the application object and the window: the same work the first
// texts would do, with the same results, only off the window thread.
#pragma once

#include <QString>
#include <QStringList>

#include <thread>

namespace platform {

// Reads the system's font configuration (every font file's entry and every
// rule), the largest part of the first text's cost. Started before the
// application object, as the configuration is the font library's, not Qt's.
class font_config_read_t {
 public:
  font_config_read_t();
  // Both wait for the read: Qt must not begin the same read meanwhile, or
  // both threads would do it whole.
  ~font_config_read_t();
  void wait();

  font_config_read_t(const font_config_read_t&) = delete;
  font_config_read_t& operator=(const font_config_read_t&) = delete;

 private:
  std::thread reader_;
};

// Resolves fonts (given as QFont::toString() descriptions) for the scripts
// of `sample`: Qt keeps the lists of families a family falls back to per
// script for the whole process, and each takes a sort of all the system's
// fonts. Needs the application object, which must outlive this. The font
// substitutes must be in place before: they take part in the lists, and Qt
// reads them without a lock.
class font_resolve_ahead_t {
 public:
  font_resolve_ahead_t(QStringList descriptions, QString sample);
  ~font_resolve_ahead_t();  // waits for the thread

  font_resolve_ahead_t(const font_resolve_ahead_t&) = delete;
  font_resolve_ahead_t& operator=(const font_resolve_ahead_t&) = delete;

 private:
  std::thread resolver_;
};

}  // namespace platform
