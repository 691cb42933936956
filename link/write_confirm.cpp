/*
 * Tracks each image word written while online, with the value meant and the places it was changed
 * through, until a read-back settles it. Everything is kept in unconfirmed_writes, which outlives
 * a lost port. confirm_writes compares the pages concerned, resends what differs and in the end
 * accepts the controller's value. After a reconnect, unfinished_change_after_connect must run
 * before send_unfinished_change, which takes the meant values from the same shared record.
 */
#include "link/write_confirm.h"

#include <algorithm>
#include <array>

#include "link/connection.h"
#include "link/param_image.h"
#include "link/pause.h"
#include "link/senders.h"
#include "link/serial_io.h"

namespace drv {

unconfirmed_writes_t unconfirmed_writes;

namespace {

// Only a view is kept, here and in the causes of each word, so the text of a place name must
// outlive both, as a string literal does.
std::string_view cause_now;
bool cause_alive = false;

constexpr unsigned page_count = param_image_size / block_payload_length;
constexpr unsigned words_per_page = block_payload_length / 2;
constexpr unsigned resend_pause_ms = 20;

using page_set_t = std::bitset<page_count>;

void note_identity() { unconfirmed_writes.controller = connected_identity(); }

std::uint16_t word_of(const param_image_t& image, unsigned i) { return le_word(&image[2 * i]); }

// One marked word is enough to have its whole page read: with 128-byte pages, word 70 marks page
// 1.
page_set_t pages_of(const std::bitset<image_words>& words) {
  page_set_t pages;
  for (unsigned i = 0; i < image_words; ++i)
    if (words[i]) pages.set(i / words_per_page);
  return pages;
}

// Reads the pages into `buffer`, each up to confirm_page_attempts times;
// returns the pages read. A page that stays unread ends the reading: the
// controller is not answering now, and each attempt costs a quiet line.
page_set_t read_pages(const page_set_t& wanted, param_image_t& buffer) {
  page_set_t read;
  for (unsigned page = 0; page < page_count; ++page) {
    if (!wanted[page]) continue;
    bool ok = false;
    for (unsigned attempt = 0; attempt < confirm_page_attempts && !ok && !port_lost; ++attempt)
      ok = read_block(static_cast<std::uint16_t>(page * block_payload_length),
                      buffer.data() + page * block_payload_length);
    if (!ok) break;
    read.set(page);
  }
  return read;
}

bool in(const page_set_t& pages, unsigned word) { return pages[word / words_per_page]; }

}  // namespace

write_cause_t::write_cause_t(std::string_view place) : outermost_(!cause_alive) {
  if (!outermost_) return;
  cause_alive = true;
  cause_now = place;
}

write_cause_t::~write_cause_t() {
  // An inner cause must leave the outer one standing, since the outer setter may still have words
  // to write.
  if (outermost_) cause_alive = false;
}

// The serial words come from param_image, so the answer is right only once the image of this
// controller has been read.
controller_identity_t connected_identity() {
  identity_backup_t serial;
  save_identity(serial, param_image);
  return {ident_hw_code, ident_sw_version, serial.serial_1, serial.serial_2};
}

void note_word_written(std::uint16_t word_index) {
  if (!is_online()) return;
  const unsigned i = word_index % image_words;
  // The first word of an empty record ties it to the connected controller and starts it as single
  // edits; later words join what is there, bulk or not.
  if (unconfirmed_writes.words.none()) {
    note_identity();
    unconfirmed_writes.bulk = false;
  }
  std::vector<std::string_view>& causes = unconfirmed_writes.causes[i];
  // A resend, or a write of no known control, keeps what the word was meant through.
  if (!unconfirmed_writes.words[i]) causes.clear();
  // A word first written without a cause gets one empty name. A word already noted under "service"
  // keeps just that name when it is resent without a cause.
  const std::string_view cause = cause_alive ? cause_now : std::string_view();
  if ((cause_alive || causes.empty()) && std::find(causes.begin(), causes.end(), cause) == causes.end())
    causes.push_back(cause);
  unconfirmed_writes.words.set(i);
  put_le_word(&unconfirmed_writes.meant[2 * i], word_of(param_image, i));
}

void note_whole_image_meant() {
  if (!is_online()) return;
  note_identity();
  unconfirmed_writes.words.set();
  unconfirmed_writes.meant = param_image;
  for (auto& causes : unconfirmed_writes.causes) causes.assign(1, std::string_view());
  unconfirmed_writes.bulk = true;
}

void note_left_on_petrol(bool left) {
  if (!is_online()) return;
  // With words pending, the record already names its controller, so the identity is noted only
  // when there are none.
  if (left && unconfirmed_writes.words.none()) note_identity();
  unconfirmed_writes.left_on_petrol = left;
}

bool writes_unconfirmed() { return unconfirmed_writes.words.any(); }

void forget_unconfirmed_writes() { unconfirmed_writes = {}; }

write_check_t confirm_writes(bool store) {
  write_check_t result;
  if (!is_online() || port_lost) return result;
  unconfirmed_writes_t& u = unconfirmed_writes;
  const page_set_t wanted = pages_of(u.words);
  param_image_t controller{};
  const page_set_t read = read_pages(wanted, controller);

  // Words seen as meant are confirmed; the others go once more.
  std::bitset<image_words> resent;
  for (unsigned i = 0; i < image_words && !port_lost; ++i) {
    // A word on a page that could not be read stays unconfirmed, since nothing is known about it.
    if (!u.words[i] || !in(read, i)) continue;
    const std::uint16_t meant = word_of(u.meant, i);
    if (word_of(controller, i) == meant) {
      u.words.reset(i);
      continue;
    }
    ++result.differed;
    // The image is what is sent: a later edit of the word is already its own write.
    put_le_word(&param_image[2 * i], meant);
    write_param_word(static_cast<std::uint16_t>(i));
    pause_ms(resend_pause_ms);
    resent.set(i);
    ++result.resent;
  }
  // The early return leaves read false and meant and causes unfilled; differed and resent keep
  // their counts so far.
  if (port_lost) return result;
  if (resent.any() && store) {
    send_store(0);
    pause_ms(resend_pause_ms);
  }
  const page_set_t again = read_pages(pages_of(resent), controller);
  for (unsigned i = 0; i < image_words; ++i) {
    if (!resent[i] || !in(again, i)) continue;
    // The word is settled whether or not the resend took, otherwise each later confirmation would
    // send it again. If 500 was meant and the controller still holds 480, the image becomes 480
    // and the word is reported in still_differ.
    u.words.reset(i);
    const std::uint16_t held = word_of(controller, i);
    if (held == word_of(u.meant, i)) continue;
    put_le_word(&param_image[2 * i], held);
    result.still_differ.push_back(static_cast<std::uint16_t>(i));
  }
  result.meant = u.meant;
  result.causes = u.causes;
  // With nothing to confirm, both comparisons are between empty sets and read is true.
  result.read = read == wanted && again == pages_of(resent) && !port_lost;
  return result;
}

// Must be called after the connect has filled param_image and before anything edits it, because
// both the identity and the comparison are taken from there.
unfinished_change_t unfinished_change_after_connect() {
  unfinished_change_t change;
  unconfirmed_writes_t& u = unconfirmed_writes;
  if (connected_identity() != u.controller) {
    forget_unconfirmed_writes();
    return change;
  }
  for (unsigned i = 0; i < image_words; ++i) {
    if (!u.words[i]) continue;
    if (word_of(param_image, i) == word_of(u.meant, i))
      u.words.reset(i);
    else
      change.words.push_back(static_cast<std::uint16_t>(i));
  }
  change.left_on_petrol = u.left_on_petrol;
  return change;
}

void send_unfinished_change(const unfinished_change_t& change) {
  for (const std::uint16_t i : change.words) {
    if (port_lost) return;
    put_le_word(&param_image[2 * i], word_of(unconfirmed_writes.meant, i));
    // These words are still marked, so noting them again clears neither their causes nor the bulk
    // flag tested below.
    write_param_word(i);
    pause_ms(resend_pause_ms);
  }
  if (unconfirmed_writes.bulk && !change.words.empty() && !port_lost) {
    send_store(0);
    pause_ms(resend_pause_ms);
  }
  // The return to automatic comes after the words and the store command. If the port is lost while
  // sending it, the flag stays set for the next connect.
  if (change.left_on_petrol && !port_lost) {
    send_to_auto();
    if (!port_lost) unconfirmed_writes.left_on_petrol = false;
  }
}

}  // namespace drv
