// The contract that ties the main window's parts and its sub-windows
// together: one change broadcast and one tick broadcast, in a fixed order.
// No Qt here, so the order and the re-entry rules are tested without a window.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

// Status of the current timer tick; words 0 and 1 are 0 between broadcasts,
// words 2 and 3 count handled ticks and only ever grow (wrapping at 2^32).
struct tick_status_t {
  std::uint32_t frame_bits = 0;
  std::uint32_t tick_bits = 0;
  std::uint32_t tick_count = 0;
  std::uint32_t poll_count = 0;
  // The parameter-write count last seen and the tick it was first seen at:
  // writes are read back once the fitter's writes pause.
  std::uint32_t writes_seen = 0;
  std::uint32_t writes_since_tick = 0;
};

namespace frame_bit {
inline constexpr std::uint32_t live = 0x1;    // a live-data answer was stored
inline constexpr std::uint32_t replay = 0x2;  // a replay sample was applied
inline constexpr std::uint32_t none = 0x4;    // neither
}  // namespace frame_bit

namespace tick_bit {
inline constexpr std::uint32_t timer = 0x1;
inline constexpr std::uint32_t poll = 0x2;  // every fourth timer tick
}  // namespace tick_bit

// Bits of the change mask.
namespace change_bit {
inline constexpr std::uint32_t go_unconnected = 0x0001;
inline constexpr std::uint32_t closing = 0x0002;
inline constexpr std::uint32_t connected = 0x0004;
inline constexpr std::uint32_t image_replaced = 0x0008;
inline constexpr std::uint32_t obd_link_changed = 0x0010;
inline constexpr std::uint32_t obd_no_link = 0x0020;
inline constexpr std::uint32_t leaving_tab = 0x0080;
inline constexpr std::uint32_t tab_changed = 0x0100;
inline constexpr std::uint32_t language_changed = 0x0200;
inline constexpr std::uint32_t view_changed = 0x0800;
inline constexpr std::uint32_t recording_ejected = 0x1000;
inline constexpr std::uint32_t recording_loaded = 0x2000;
// A write changed words of the parameter image (any page, any window): what
// shows the image is shown again, without leaving an edit mode and without
// writing. Bit 3 covers it.
inline constexpr std::uint32_t image_written = 0x4000;
// The data source went away / a new one came: both end in a reload (bit 3).
inline constexpr std::uint32_t source_lost = go_unconnected | closing | recording_ejected;
inline constexpr std::uint32_t source_new = connected | recording_loaded;
}  // namespace change_bit

// Drive replay state bits.
namespace trip_flag {
inline constexpr std::uint8_t loaded = 0x1;
inline constexpr std::uint8_t playing = 0x2;
inline constexpr std::uint8_t loop = 0x4;
inline constexpr std::uint8_t viz_only = 0x8;  // replay leaves the parameter image alone
}  // namespace trip_flag

// One area of the main window. init runs once, update on every change
// broadcast (or directly after the part set a bit of its own `dirty`), tick
// on every timer tick.
struct page_part_t {
  std::uint32_t change_mask = 0;
  std::uint32_t dirty = 0;
  std::uint8_t update_depth = 0;

  virtual void init() = 0;
  virtual void update() = 0;
  virtual void tick() = 0;

 protected:
  page_part_t() = default;
  page_part_t(const page_part_t&) = default;
  page_part_t& operator=(const page_part_t&) = default;
  ~page_part_t() = default;
};

// What a sub-window keeps of the contract: its own copies of the mask and of
// the whole tick status.
struct window_state_t {
  std::uint32_t change_mask = 0;
  std::uint32_t dirty = 0;
  tick_status_t tick_status{};
  std::uint8_t update_depth = 0;
};

// A sub-window taking part in both broadcasts. For a Qt window, update()
// hides QWidget::update(); such windows ask for a repaint with
// QWidget::update() or repaint().
class broadcast_window_t {
 public:
  virtual window_state_t& broadcast_state() = 0;
  virtual void update() = 0;
  virtual void tick() = 0;

 protected:
  ~broadcast_window_t() = default;
};

// The re-entry pattern every update follows. A call made while an update of
// the same state runs only counts and makes the running one pass once more.
// The copies are cleared at the end; an exception from a pass still leaves
// update_depth at 0 (and the copies cleared) so that later updates run.
template <class State, class Pass>
void run_update(State& s, Pass&& pass) {
  if (s.update_depth++ != 0) return;
  try {
    do {
      pass();
    } while (--s.update_depth != 0);
  } catch (...) {
    s.update_depth = 0;
    s.change_mask = 0;
    s.dirty = 0;
    throw;
  }
  s.change_mask = 0;
  s.dirty = 0;
}

// The tick brought readings: a live answer or a replayed sample.
inline bool fresh_frame(const tick_status_t& ts) {
  return (ts.frame_bits & (frame_bit::live | frame_bit::replay)) != 0;
}

// A page's share of the live readings. What only changes the page's screen
// is shown while the page is in sight; out of sight the page only notes that
// readings came, and shows the latest ones once as it comes into sight. That
// work depends on the latest readings alone, so the page then shows what one
// in sight all along shows. (What goes on out of sight, such as history,
// logging or what is sent to the controller, is not this.)
struct live_view_t {
  bool behind = false;  // readings came that the screen does not show yet
};

// `fresh`: this tick brought readings; `seen`: the page is in sight. A show
// that throws leaves the view behind, so the next tick or sight shows it.
template <class Show>
void show_live(live_view_t& v, bool fresh, bool seen, Show&& show) {
  if (fresh) v.behind = true;
  if (!seen || !v.behind) return;
  show();
  v.behind = false;
}

// The data parts' convention: a lost or a new data source ends in a reload of
// everything bound to the parameter image (bit 3). Takes the source bits given
// and bit 3 out of `mask`; true when a reload is due.
inline bool take_reload(std::uint32_t& mask, std::uint32_t lost_bits, std::uint32_t new_bits) {
  if (mask & (lost_bits | new_bits)) mask |= change_bit::image_replaced;
  mask &= ~(lost_bits | new_bits);
  const bool reload = (mask & change_bit::image_replaced) != 0;
  mask &= ~change_bit::image_replaced;
  return reload;
}

// A request to a part: ORs `bits` into its dirty and runs its update.
std::function<void(std::uint32_t)> part_hook(page_part_t& part);
// The same for a sub-window; an absent window (null) takes none.
void window_request(broadcast_window_t* w, std::uint32_t bits);

// Everything the two broadcasts address, in broadcast order: the ten parts,
// then the auto-detection dialog, the 15 curve windows, the mapping 3D
// window, the three 3D views and the OBD 3D window.
struct broadcast_targets_t {
  std::span<page_part_t* const> parts;
  std::span<broadcast_window_t* const> windows;
};

void init_all(const broadcast_targets_t& targets);

// Hands `change_mask` (re-read before every target, so bits added by an
// update reach the targets after it) to every update and clears it. When an
// update throws, the mask is cleared all the same and the exception passes on.
void update_all(std::uint32_t& change_mask, const broadcast_targets_t& targets);

// A replay sample applied without visualisation only first broadcasts bit 3;
// then every part ticks on `status` in place and every window on its own copy;
// finally words 0 and 1 of `status` are cleared (also when a tick throws).
void tick_all(std::uint32_t& change_mask, tick_status_t& status, std::uint8_t trip_flags,
              const broadcast_targets_t& targets);
