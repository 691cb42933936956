// The parameter image as a whole: identity fields kept across defaults and
// file loads, the built-in default set and the bulk write of whole sets.
#pragma once

#include <cstdint>

#include "link/blocks.h"

namespace drv {

// Injector count (byte 0x85) and the two serial words (0x86, 0x88) belong
// to the controller, not to a parameter set.
struct identity_backup_t {
  std::uint16_t serial_1 = 0;
  std::uint16_t serial_2 = 0;
  std::uint8_t injector_count = 0;
};
extern identity_backup_t identity_backup;

void save_identity(identity_backup_t& backup, const param_image_t& image = param_image);
void restore_identity(const identity_backup_t& backup, param_image_t& image = param_image);

// Stored in word 0 and sent just before the store command of a bulk write.
inline constexpr std::uint16_t bulk_write_marker = 0x5AA5;

// Builds the default set into staging_image (with the identity of the
// current image). Flag 0 leaves param_image as it was; flag 1 makes the
// defaults the image, clears its identity, the learned samples, the error
// count and the online flag.
void load_defaults(std::uint8_t flag);

// Copies staging_image into param_image word by word; while online sends
// every changed word (all with force), then the marker word and the store
// command, reporting each step to the progress bar (0..386). The whole image
// is then unconfirmed until read back (confirm_writes with store).
void write_all_params(std::uint8_t force);

}  // namespace drv
