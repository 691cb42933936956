// Room to grow for a window's backing store while the window is dragged to
// a new size.
//
// Under X, Qt keeps a window's picture in shared memory that it makes anew
// whenever the window grows past it or shrinks to half of it. A drag that
// widens the window a few pixels a step thus maps, faults in and clears a
// fresh picture of the whole window on every step. Sizing the store once a
// little larger than the window (before Qt sizes it back to the window)
// leaves memory that the next steps of the drag reuse.
#pragma once

#include <QSize>

#include <cstdint>
#include <optional>

class QWidget;

class store_headroom_t {
 public:
  // The size to give the store before Qt sizes it to `window`, or none when
  // the memory already held fits: larger than the window by a quarter each
  // way, so that the window may grow by that or shrink to about three
  // quarters of its area before memory is made again.
  std::optional<QSize> grow_to(QSize window);
  // Pixels the memory held is counted for (0 before the first size).
  std::int64_t capacity() const { return capacity_; }
  // How many times the store was given room (for the tests).
  int grown() const { return grown_; }

  // Gives `window`'s backing store the room grow_to asks for; only under X,
  // whose stores keep their memory across sizes that fit.
  void keep(QWidget& window);

 private:
  std::int64_t capacity_ = 0;
  int grown_ = 0;
};
