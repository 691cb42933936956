/*
 * Arranges text labels on a bitmap so that colliding ones move apart sideways. Labels are
 * collected first; layout then sorts them by x, brings them within the height and groups them into
 * clusters, each kept as one bounding rectangle. All steps work in place on the shared label list.
 */
#include "readings/string_adder.h"

void string_adder_t::add_measured(const std::string& text, std::int32_t x, std::int32_t y, std::int32_t width,
                                  std::int32_t height, std::uint32_t colour, std::uint32_t owner) {
  priv_t l;
  l.text = text;
  l.colour = colour;
  l.rect = priv_rect_t{x, y, width, height};
  l.owner = owner;
  labels.push_back(std::move(l));
}

void string_adder_t::layout(std::int32_t bitmap_height, std::int32_t top) {
  sort();
  clamp(bitmap_height, top);
  build_clusters();
}

void string_adder_t::sort() {
  // Stable, so labels with the same x keep the order in which they were added.
  std::stable_sort(labels.begin(), labels.end(), [](const priv_t& a, const priv_t& b) { return a.rect.x < b.rect.x; });
}

void string_adder_t::clamp(std::int32_t bitmap_height, std::int32_t top) {
  for (priv_t& l : labels) {
    if (l.rect.y < top) l.rect.y = top;
    // Checked last, so the bottom edge wins: a label taller than the space ends up above top.
    if (l.rect.y + l.rect.height > bitmap_height) l.rect.y = bitmap_height - l.rect.height;
  }
}

void string_adder_t::build_clusters() {
  for (std::size_t i = 0; i < labels.size(); ++i) {
    priv_t& l = labels[i];
    bool taken = false;
    for (std::size_t c = 0; c < clusters.size() && !taken; ++c) {
      if (!overlaps(clusters[c], l.rect)) continue;
      // The cluster's box may include empty space, so the label must also hit an actual member. It
      // then moves past the whole box, and the box grows only afterwards, to cover the new
      // position.
      for (std::size_t q = 0; q < i; ++q) {
        if (labels[q].cluster == static_cast<std::int32_t>(c) && overlaps(labels[q].rect, l.rect)) {
          push_right(clusters[c], l.rect);
          grow(clusters[c], l.rect);
          l.cluster = static_cast<std::int32_t>(c);
          taken = true;
          break;
        }
      }
    }
    if (!taken) {
      l.cluster = static_cast<std::int32_t>(clusters.size());
      clusters.push_back(l.rect);
    }
  }
}

bool string_adder_t::overlaps(const priv_rect_t& a, const priv_rect_t& b) {
  const std::int32_t w = std::max(a.x + a.width, b.x + b.width) - std::min(a.x, b.x);
  const std::int32_t h = std::max(a.y + a.height, b.y + b.height) - std::min(a.y, b.y);
  // Two rectangles overlap if their common span is shorter than both sizes together. Spans 0 to 10
  // and 10 to 15 give 15 < 15, so touching edges do not count.
  return w < a.width + b.width && h < a.height + b.height;
}

void string_adder_t::grow(priv_rect_t& cluster, const priv_rect_t& r) {
  const std::int32_t left = std::min(cluster.x, r.x);
  const std::int32_t top = std::min(cluster.y, r.y);
  const std::int32_t right = std::max(cluster.x + cluster.width, r.x + r.width);
  const std::int32_t bottom = std::max(cluster.y + cluster.height, r.y + r.height);
  cluster = priv_rect_t{left, top, right - left, bottom - top};
}

void string_adder_t::push_right(const priv_rect_t& cluster, priv_rect_t& r) {
  if (overlaps(cluster, r)) r.x = cluster.x + cluster.width;
}
