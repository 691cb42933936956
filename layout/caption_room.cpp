/*
 * Arithmetic on half-open pixel spans, without stored state: caption_room works out how far a box
 * may reach, and grow_caption then widens the box within that result.
 */
#include "layout/caption_room.h"

#include <algorithm>

caption_span_t grow_caption(caption_span_t box, int need, caption_align_t align, caption_span_t room) {
  const int lack = need - box.width();
  if (lack <= 0) return box;
  const int free_left = std::max(0, box.left - room.left);
  const int free_right = std::max(0, room.right - box.right);
  switch (align) {
    case caption_align_t::left:
      box.right += std::min(lack, free_right);
      break;
    case caption_align_t::right:
      box.left -= std::min(lack, free_left);
      break;
    case caption_align_t::centre: {
      int to_left = std::min(lack / 2, free_left);
      int to_right = std::min(lack - to_left, free_right);
      // Second go at the left takes what the right could not: lacking 10 with 20 free left and 2
      // right, 5 and 2 become 8 and 2.
      to_left = std::min(lack - to_right, free_left);
      box.left -= to_left;
      box.right += to_right;
      break;
    }
  }
  return box;
}

caption_span_t caption_room(caption_span_t box, caption_span_t outer, const caption_span_t* others,
                            int count, int gap) {
  // Never narrower than the box itself, even where it reaches past the parent.
  caption_span_t room{std::min(outer.left, box.left), std::max(outer.right, box.right)};
  for (int i = 0; i < count; ++i) {
    const caption_span_t& o = others[i];
    if (o.width() <= 0) continue;
    if (o.right <= box.left) {
      // Capped at the box's edge, since a neighbour nearer than the gap would otherwise push the
      // room inside the box.
      room.left = std::max(room.left, std::min(box.left, o.right + gap));
    } else if (o.left >= box.right) {
      // Sums of both edges compare the centres without halving; equal centres block the right
      // side.
      room.right = std::min(room.right, std::max(box.right, o.left - gap));
    } else if (o.left + o.right < box.left + box.right) {
      room.left = std::max(room.left, box.left);
    } else {
      room.right = std::min(room.right, box.right);
    }
  }
  return room;
}
