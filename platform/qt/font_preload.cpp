#include "platform/qt/font_preload.h"

#include <QFont>
#include <QFontMetrics>

#include <fontconfig/fontconfig.h>

#include <utility>

namespace platform {

font_config_read_t::font_config_read_t() : reader_([] { FcInit(); }) {}

font_config_read_t::~font_config_read_t() { wait(); }

void font_config_read_t::wait() {
  if (reader_.joinable()) reader_.join();
}

font_resolve_ahead_t::font_resolve_ahead_t(QStringList descriptions, QString sample)
    : resolver_([descriptions = std::move(descriptions), sample = std::move(sample)] {
        // Fonts of this thread's own: a QFont shared with the window thread
        // would have its resolved engines written from both.
        for (const QString& d : descriptions) {
          QFont f;
          if (f.fromString(d)) QFontMetrics(f).horizontalAdvance(sample);
        }
      }) {}

font_resolve_ahead_t::~font_resolve_ahead_t() {
  if (resolver_.joinable()) resolver_.join();
}

}  // namespace platform
