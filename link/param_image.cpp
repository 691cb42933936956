#include "link/param_image.h"

#include "link/connection.h"
#include "link/serial_io.h"
#include "link/pause.h"
#include "link/progress.h"
#include "link/senders.h"

namespace drv {

identity_backup_t identity_backup;

namespace {

constexpr unsigned injector_count_offset = 0x85;
constexpr unsigned serial_1_offset = 0x86, serial_2_offset = 0x88;
constexpr unsigned image_words = param_image_size / 2;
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
  progress_step();
}

namespace {

// All six pages into param_image; false when one stayed unread.
bool read_back_pages() {
  for (unsigned page = 0; page < param_image_size / block_payload_length; ++page) {
    bool ok = false;
    for (unsigned attempt = 0; attempt < bulk_check_page_attempts && !ok && !port_lost; ++attempt)
      ok = read_param_page(page);
    if (!ok) return false;
  }
  return true;
}

unsigned words_differing(const param_image_t& sent) {
  unsigned n = 0;
  for (unsigned i = 0; i < image_words; ++i) n += le_word(&param_image[2 * i]) != le_word(&sent[2 * i]);
  return n;
}

}  // namespace

bulk_check_t check_bulk_write() {
  bulk_check_t result;
  if (!is_online() || port_lost) return result;
  const param_image_t sent = param_image;
  if (!read_back_pages()) return result;
  result.differed = words_differing(sent);
  if (result.differed == 0) {
    result.read = true;
    return result;
  }
  for (unsigned i = 0; i < image_words && !port_lost; ++i) {
    const std::uint16_t value = le_word(&sent[2 * i]);
    if (le_word(&param_image[2 * i]) == value) continue;
    put_le_word(&param_image[2 * i], value);
    write_param_word(static_cast<std::uint16_t>(i));
    pause_ms(bulk_pause_ms);
    ++result.resent;
  }
  if (port_lost) return result;
  send_store(0);
  pause_ms(bulk_pause_ms);
  if (!read_back_pages()) return result;
  result.read = true;
  result.still_differ = words_differing(sent);
  return result;
}

}  // namespace drv
