// Writes have no answer: what reached the controller shows only when its
// pages are read back. Every parameter write sent while online is kept here
// with the value it meant until a read-back has seen it (or seen that the
// controller kept another value), for single edits and bulk writes alike.
// What was meant survives a lost line, so that the next connect to the same
// controller can tell what did not arrive.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string_view>
#include <vector>

#include "link/blocks.h"

namespace drv {

inline constexpr unsigned image_words = param_image_size / 2;

// The places (link/image_places.h) whose changes wrote each word since it
// was last confirmed; an empty name stands for a write of the image as it
// is (a bulk write), whose words are named by what they hold.
using word_causes_t = std::array<std::vector<std::string_view>, image_words>;

// While one lives, the writes sent are made for the place named: a setter
// that also writes other words has them named under the control the fitter
// changed. The outermost counts, so a setter's own setters stay under it.
class write_cause_t {
 public:
  explicit write_cause_t(std::string_view place);
  ~write_cause_t();
  write_cause_t(const write_cause_t&) = delete;
  write_cause_t& operator=(const write_cause_t&) = delete;

 private:
  bool outermost_;
};

// What tells one controller from another: its identify answer and both
// serial words of its image. Controllers alike in some of it (the first
// serial word of a batch) are still others.
struct controller_identity_t {
  std::uint8_t hw_code = 0, sw_version = 0;
  std::uint16_t serial_1 = 0, serial_2 = 0;
  bool operator==(const controller_identity_t&) const = default;
};
// The controller connected now (as read at its connect).
controller_identity_t connected_identity();

// Words written and not yet seen in the controller, with the values meant
// and the controller they were meant for.
struct unconfirmed_writes_t {
  std::bitset<image_words> words;
  param_image_t meant{};
  word_causes_t causes{};
  controller_identity_t controller;
  // A bulk write sent the switch to petrol and not yet the return to automatic.
  bool left_on_petrol = false;
  // The words belong to a bulk write, which ends with the store command.
  bool bulk = false;
};
extern unconfirmed_writes_t unconfirmed_writes;

// The senders note each word they write while online (the value the image
// holds now, and the place of the write_cause_t alive; a write without one
// keeps the causes of a word already noted). A whole set meant as the image
// holds it: every word.
void note_word_written(std::uint16_t word_index);
void note_whole_image_meant();
void note_left_on_petrol(bool left);
bool writes_unconfirmed();
// Forgets everything not yet confirmed (a different controller, or the
// fitter kept the controller's values).
void forget_unconfirmed_writes();

// What a confirmation found.
struct write_check_t {
  // Every page holding an unconfirmed word was read back, and read again
  // after a resend. When false while the port stays open, the words not seen
  // stay unconfirmed and a later confirmation tries again.
  bool read = false;
  unsigned differed = 0;  // words in which the controller differed from what was meant
  unsigned resent = 0;    // of them, sent once more
  // Words the controller still holds otherwise after the resend; the image
  // now holds the controller's values there.
  std::vector<std::uint16_t> still_differ;
  param_image_t meant{};  // what was meant, for naming what differs
  word_causes_t causes{};  // and what it was meant through
};
inline constexpr unsigned confirm_page_attempts = 3;

// While online: reads the pages that hold unconfirmed words into a buffer of
// its own (each page asked up to confirm_page_attempts times; a page that
// stays unread ends the reading), sends each word that differs once more
// (then the store command when `store`), reads those pages again and takes
// the controller's value for a word that still differs. Only words of pages
// read are confirmed or given up; the others stay as sent. Offline, or with
// the port lost, it does nothing and reports read false.
write_check_t confirm_writes(bool store);

// After a connect read: the unconfirmed words in which the controller (as
// now in param_image) differs from what was meant, when it is the controller
// they were meant for. A different controller forgets them and gets none;
// words that did arrive are confirmed.
struct unfinished_change_t {
  std::vector<std::uint16_t> words;
  bool left_on_petrol = false;
  bool any() const { return !words.empty() || left_on_petrol; }
};
unfinished_change_t unfinished_change_after_connect();
// Sends the meant values of an unfinished change (the store command after
// them for a bulk write, and the return to automatic when the controller was
// left on petrol); they stay unconfirmed until the next confirmation.
void send_unfinished_change(const unfinished_change_t& change);

}  // namespace drv
