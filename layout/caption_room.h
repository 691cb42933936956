// Where a caption goes when its text is wider than its box: it grows the way
// its alignment points (a left-aligned text to the right, a right-aligned one
// to the left, a centred one both ways alike) into the room its neighbours
// leave, as an auto-sized caption of a hand-made form would; what it still
// lacks then is made up by a smaller font.
#pragma once

#include <cstdint>

enum class caption_align_t : std::uint8_t { left, right, centre };

// A horizontal stretch of pixels: left edge included, right edge excluded.
struct caption_span_t {
  int left = 0;
  int right = 0;
  int width() const { return right - left; }
  bool operator==(const caption_span_t&) const = default;
};

// The box `box` grown towards `need` pixels inside `room` (which holds the
// box; neighbours and the parent's edges bound it). A box as wide as `need`
// or wider stays as it is. A centred box takes from the side with room what
// the other side cannot give, so that as much of the text as the room allows
// shows.
caption_span_t grow_caption(caption_span_t box, int need, caption_align_t align, caption_span_t room);

// The room a caption may grow into along its row: `outer` (the parent's
// inside) narrowed by every neighbour in `others` that shares the row, less
// `gap` pixels kept clear of each. A neighbour that already overlaps the box
// stops growth on the side its centre lies on.
caption_span_t caption_room(caption_span_t box, caption_span_t outer, const caption_span_t* others,
                            int count, int gap);

// The largest of the pixel sizes from `size` down to `least` at which
// `width_at` (text width in pixels at a pixel size) is at most `room`;
// `least` when none is.
template <class F>
int caption_font_size(int size, int least, int room, F&& width_at) {
  for (int px = size; px > least; --px)
    if (width_at(px) <= room) return px;
  return least < size ? least : size;
}
