#include "link/param_image.h"

#include "link/connection.h"
#include "link/serial_io.h"
#include "link/pause.h"
#include "link/progress.h"
#include "link/senders.h"
#include "link/write_confirm.h"

namespace drv {

identity_backup_t identity_backup;

namespace {

constexpr unsigned injector_count_offset = 0x85;
constexpr unsigned serial_1_offset = 0x86, serial_2_offset = 0x88;
constexpr unsigned bulk_pause_ms = 20;

}  // namespace

void save_identity(identity_backup_t& backup, const param_image_t& image) {
  backup.serial_1 = le_word(&image[serial_1_offset]);
  backup.serial_2 = le_word(&image[serial_2_offset]);
  backup.injector_count = image[injector_count_offset];
}

void restore_identity(const identity_backup_t& backup, param_image_t& image) {
  put_le_word(&image[serial_1_offset], backup.serial_1);
  put_le_word(&image[serial_2_offset], backup.serial_2);
  image[injector_count_offset] = backup.injector_count;
}

void write_all_params(std::uint8_t force) {
  // The whole set is meant, sent or not: a word the image already held is
  // confirmed by the read-back too.
  const bool sending = is_online() && !port_lost;
  progress_start(0, image_words + 2);
  for (unsigned i = 0; i < image_words; ++i) {
    std::uint8_t* word = &param_image[2 * i];
    const std::uint16_t value = le_word(&staging_image[2 * i]);
    const bool send = force != 0 || le_word(word) != value;
    put_le_word(word, value);
    // A vanished port ends the sending at once; the image is still filled.
    if (send && is_online() && !port_lost) {
      write_param_word(static_cast<std::uint16_t>(i));
      pause_ms(bulk_pause_ms);
    }
    progress_step();
  }
  put_le_word(&param_image[0], bulk_write_marker);
  if (is_online() && !port_lost) {
    pause_ms(bulk_pause_ms);
    write_param_word(0);
    pause_ms(bulk_pause_ms);
  }
  progress_step();
  if (is_online() && !port_lost) {
    send_store(0);
    pause_ms(bulk_pause_ms);
  }
  if (sending) note_whole_image_meant();
  progress_step();
}

}  // namespace drv
