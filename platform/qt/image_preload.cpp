#include "platform/qt/image_preload.h"

#include <QImageReader>

namespace platform {

// Listing the formats that can be read loads every plugin, as the first
// reader that is given no format does.
image_plugins_ahead_t::image_plugins_ahead_t() : loader_([] { (void)QImageReader::supportedImageFormats(); }) {}

image_plugins_ahead_t::~image_plugins_ahead_t() {
  if (loader_.joinable()) loader_.join();
}

}  // namespace platform
