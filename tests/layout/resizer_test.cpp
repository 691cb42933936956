/*
 * Checks the resizer's arithmetic and bookkeeping on fake controls. A typical test reaches an
 * association through root[parent][child], fills its two streams, closes the root, sets the
 * window's client size, calls compute and reads the bounds. Extents travel downward: a window with
 * own_client_size starts from its client area, and the controls below it are worked out from their
 * parent's computed size. The associations are counted handles on shared bodies, and the root's
 * index leads from a control to its body.
 */
#include "layout/resizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "tests/layout/fake_control.h"

namespace {

// The arguments go in as channels 0, 1 and 2: position, extent, font. The keys are the parent's
// design width and height; the one font value is put in both streams so that compute can take the
// smaller result.
void fill(fake_assoc_t& a, int hkey, int l, int w, int f, int vkey, int t, int h) {
  a.streams().h().add(hkey, l, w, f);
  a.streams().v().add(vkey, t, h, f);
}

TEST(ControlResizer, ChildAssociationByKind) {
  struct kind_case_t {
    control_kind_t kind;
    unsigned channels;
    std::vector<int> flagged;
  };
  const kind_case_t cases[] = {
      {control_kind_t::plain, 3, {2}},
      {control_kind_t::led, 4, {2}},
      {control_kind_t::grid, 5, {2, 4}},
  };
  for (const auto& c : cases) {
    fake_resizer_t root;
    fake_control_t parent, child{c.kind};
    fake_assoc_t& a = root[&parent][&child];
    ASSERT_EQ(a.streams().channels(), c.channels);
    for (unsigned i = 0; i < c.channels; ++i) {
      const bool want = std::find(c.flagged.begin(), c.flagged.end(), static_cast<int>(i)) != c.flagged.end();
      // A flagged channel takes the smaller of its two axes' results, which suits a font, as it
      // has one size for both directions.
      EXPECT_EQ(a.streams().min_flag(static_cast<int>(i)) != 0, want) << "channel " << i;
    }
    ASSERT_EQ(root.index.size(), 1u);
    EXPECT_EQ(root.index[0].control, &child);
    EXPECT_EQ(root.index[0].priv, a.body());

    // Asking again changes nothing.
    a.streams().set_min_flag(0, 1);
    // The flag just set on channel 0 is a marker: an association built anew would have lost it.
    fake_assoc_t& again = root[&parent][&child];
    EXPECT_EQ(&again, &a);
    EXPECT_EQ(again.streams().min_flag(0), 1);
    EXPECT_EQ(root.index.size(), 1u);
    EXPECT_EQ(&root[&parent], &root[&parent]);
  }
}

TEST(ControlsAssoc, ReferenceCountsShareTheBody) {
  fake_assoc_t::index_t index;
  fake_assoc_t a(3, &index);
  auto* body = a.body();
  EXPECT_EQ(body->ref_count, 1);
  {
    // Copies are further handles on one body, so a, b and c make 3; leaving the block releases
    // two.
    fake_assoc_t b = a;
    fake_assoc_t c = b;
    EXPECT_EQ(body->ref_count, 3);
    EXPECT_EQ(c.body(), body);
    EXPECT_EQ(&c.streams(), &a.streams());
  }
  EXPECT_EQ(body->ref_count, 1);

  // Assigning releases the old body and shares the new one.
  fake_assoc_t other(3, &index);
  fake_assoc_t keep = other;
  EXPECT_EQ(other.body()->ref_count, 2);
  keep = a;
  EXPECT_EQ(other.body()->ref_count, 1);
  EXPECT_EQ(body->ref_count, 2);
  // Self-assignment must not release first: with a single handle that would free the body still
  // needed.
  keep = keep;
  EXPECT_EQ(body->ref_count, 2);
}

TEST(ControlsAssoc, AControlKeepsItsFirstAssociation) {
  fake_resizer_t root;
  fake_control_t parent, first, second, shared;
  fake_assoc_t& a = root[&parent][&first];
  fake_assoc_t& b = root[&parent][&second];
  fake_assoc_t& chained = a.add(&shared);
  EXPECT_EQ(&chained, &a);
  const auto index_before = root.index;
  // Both controls already belong to a, so b takes neither and the index gains no second entry for
  // them.
  b.add(&shared).add(&first);
  a.add(&shared);
  EXPECT_EQ(root.index.size(), index_before.size());
  EXPECT_EQ(a.body()->controls, (std::vector<fake_control_t*>{&first, &shared}));
  EXPECT_EQ(b.body()->controls, (std::vector<fake_control_t*>{&second}));
  root.close();
  EXPECT_EQ(root.body_of(&shared), a.body());
}

TEST(ControlsAssoc, SharingControlsGetTheSameBounds) {
  fake_resizer_t root;
  std::array<fake_control_t, 4> c{};
  fake_control_t& window = c[0];
  window.client_width = 805;
  window.client_height = 695;
  root[&window].own_client_size = 1;
  fake_assoc_t& a = root[&window][&c[1]];
  fill(a, 805, 99, 112, 16, 695, 1, 85);
  a.add(&c[2]).add(&c[3]);
  root.close();
  for (auto [w, h] : {std::pair{805, 695}, std::pair{1000, 768}, std::pair{640, 400}}) {
    window.client_width = w;
    window.client_height = h;
    root.compute();
    EXPECT_EQ(bounds_of(root, &c[2]), bounds_of(root, &c[1]));
    EXPECT_EQ(bounds_of(root, &c[3]), bounds_of(root, &c[1]));
  }
  // Back at the design size the row's figures return exactly: each compute starts from the rows,
  // not from the last result.
  window.client_width = 805;
  window.client_height = 695;
  root.compute();
  EXPECT_EQ(bounds_of(root, &c[3]), (fake_bounds_t{99, 1, 112, 85}));
}

// The tree window > outer > inner > leaf, with the addresses in the opposite
// order, so that map order alone would compute children before parents.
struct tree_t {
  // An array's elements have rising addresses, so the leaf comes first and the window last. The
  // references below point into this very object; a copy's would still refer to the source's
  // controls.
  std::array<fake_control_t, 4> c{};
  fake_control_t& leaf = c[0];
  fake_control_t& inner = c[1];
  fake_control_t& outer = c[2];
  fake_control_t& window = c[3];
  fake_resizer_t root;

  tree_t() {
    root[&window].own_client_size = 1;
    // Each key is the design size of the parent above: inner is 50 wide in its row, so the leaf's
    // rows are keyed by 50.
    fill(root[&window][&outer], 100, 0, 100, 0, 100, 0, 100);
    fill(root[&outer][&inner], 100, 10, 50, 0, 100, 10, 50);
    fill(root[&inner][&leaf], 50, 5, 20, 0, 50, 5, 20);
    root.close();
  }
};

TEST(HierarchicResizer, ParentsAreComputedBeforeTheirChildren) {
  tree_t t;
  EXPECT_EQ(t.root.compute_order(),
            (std::vector<fake_control_t*>{&t.window, &t.outer, &t.inner}));
  struct size_case_t {
    long double w, h;
    fake_bounds_t inner, leaf;
  };
  // For 200 x 400: outer fills the window, inner is 50 x 200 / 100 = 100 wide and 50 x 400 / 100 =
  // 200 high, and the leaf, keyed by 50, gets x = 5 x 100 / 50 = 10 and y = 5 x 200 / 50 = 20.
  const size_case_t cases[] = {
      {100, 100, {10, 10, 50, 50}, {5, 5, 20, 20}},
      {200, 400, {20, 40, 100, 200}, {10, 20, 40, 80}},
      {300, 300, {30, 30, 150, 150}, {15, 15, 60, 60}},
  };
  for (const auto& s : cases) {
    t.window.client_width = s.w;
    t.window.client_height = s.h;
    t.root.compute();  // once: every depth follows at once
    EXPECT_EQ(bounds_of(t.root, &t.inner), s.inner);
    EXPECT_EQ(bounds_of(t.root, &t.leaf), s.leaf);
  }
}

TEST(HierarchicResizer, ChildrenUseTheParentsExtentWithItsFraction) {
  fake_resizer_t root;
  fake_control_t window{control_kind_t::plain, 1000, 100}, panel, child;
  root[&window].own_client_size = 1;
  fill(root[&window][&panel], 805, 75, 730, 0, 100, 0, 100);
  fill(root[&panel][&child], 730, 0, 588, 0, 100, 0, 100);
  root.close();
  root.compute();
  // 730 x 1000 / 805 = 906.83; 588 of it is 730.45, where 906 would give 729.
  EXPECT_EQ(bounds_of(root, &panel).width, 906);
  EXPECT_EQ(bounds_of(root, &child).width, 730);
}

TEST(HierarchicResizer, FontFollowsTheSmallerProportion) {
  fake_resizer_t root;
  // Twice the design width but the design height: the horizontal font alone would be 32, the
  // vertical 16, and both streams must end with 16. The width isn't flagged and still doubles.
  fake_control_t window{control_kind_t::plain, 1610, 695}, label;
  root[&window].own_client_size = 1;
  fill(root[&window][&label], 805, 10, 100, 16, 695, 10, 20);
  root.close();
  root.compute();
  const auto* body = root.body_of(&label);
  EXPECT_EQ(body->streams.h().out()[2], 16);
  EXPECT_EQ(body->streams.v().out()[2], 16);
  EXPECT_EQ(body->streams.h().out()[1], 200);
}

TEST(HierarchicResizer, AControlUnderTwoParentsKeepsItsFirstRegistration) {
  fake_resizer_t root;
  std::array<fake_control_t, 5> c{};
  // p2 has a lower address than p1, so picking by address would favour the second registration.
  // Under it x would be 10 wide and the child 5.
  fake_control_t &window = c[4], &p1 = c[3], &p2 = c[2], &x = c[1], &child = c[0];
  window.client_width = window.client_height = 100;
  root[&window].own_client_size = 1;
  fill(root[&window][&p1], 100, 0, 100, 0, 100, 0, 100);
  fill(root[&window][&p2], 100, 0, 50, 0, 100, 0, 50);
  fill(root[&p1][&x], 100, 0, 80, 0, 100, 0, 80);   // first: 80 x 80
  fill(root[&p2][&x], 50, 0, 10, 0, 50, 0, 10);     // second: 10 x 10
  fill(root[&x][&child], 80, 0, 40, 0, 80, 0, 40);  // half of x
  root.close();
  root.compute();
  EXPECT_EQ(bounds_of(root, &x), (fake_bounds_t{0, 0, 80, 80}));
  EXPECT_EQ(bounds_of(root, &child), (fake_bounds_t{0, 0, 40, 40}));
  // The second association is computed all the same.
  EXPECT_EQ(root[&p2][&x].streams().h().out()[1], 10);
}

TEST(HierarchicResizer, NamedStreamsFollowTheirParentsExtent) {
  fake_resizer_t root;
  fake_control_t window{control_kind_t::plain, 600, 400}, paint_box;
  root[&window].own_client_size = 1;
  fill(root[&window][&paint_box], 300, 0, 300, 0, 200, 0, 200);
  auto& box = root[&paint_box];
  box.get_named("Settings", 3, 1).set_min_flag(2, 1);
  box.named("Settings").h().add(300, 10, 20, 12);
  box.named("Settings").v().add(200, 5, 6, 14);
  // With 0 as the last argument the streams keep their rows but aren't computed: out stays at 0
  // where twice the design would give 2, 4 and 6.
  box.get_named("Template", 3, 0).h().add(300, 1, 2, 3);
  root.close();
  for (int pass = 0; pass < 2; ++pass) root.compute();
  const auto& s = box.named("Settings");
  // The paint box is 600 x 400: twice its design.
  EXPECT_EQ(s.h().out(), (std::vector<long double>{20, 40, 24}));
  EXPECT_EQ(s.v().out(), (std::vector<long double>{10, 12, 24}));
  EXPECT_EQ(box.named("Template").h().out(), (std::vector<long double>{0, 0, 0}));
}

TEST(HierarchicResizer, CloseSortsTheIndexByControl) {
  fake_resizer_t root;
  std::array<fake_control_t, 6> c{};
  root[&c[5]].own_client_size = 1;
  for (int i : {4, 0, 3, 1, 2}) fill(root[&c[5]][&c[i]], 10, 0, 10, 0, 10, 0, 10);
  root.close();
  ASSERT_EQ(root.index.size(), 5u);
  EXPECT_TRUE(std::is_sorted(root.index.begin(), root.index.end()));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(root.index[static_cast<std::size_t>(i)].control, &c[static_cast<std::size_t>(i)]);
}

TEST(HierarchicResizer, ControlsRegisteredAfterCloseAreFound) {
  tree_t t;
  fake_control_t late;
  auto& a = t.root[&t.inner][&late];
  fill(a, 50, 0, 25, 0, 50, 0, 25);
  // The root's close has already run, so the late streams have to be closed one by one.
  a.streams().h().close();
  a.streams().v().close();
  t.window.client_width = t.window.client_height = 200;
  t.root.compute();
  EXPECT_EQ(bounds_of(t.root, &late), (fake_bounds_t{0, 0, 50, 50}));
  EXPECT_TRUE(std::is_sorted(t.root.index.begin(), t.root.index.end()));
}

TEST(HierarchicResizer, AParentNoTablePlacedUsesItsClientArea) {
  fake_resizer_t root;
  fake_control_t loose{control_kind_t::plain, 300, 150}, child;
  // loose is neither a child nor marked own_client_size, so its client area is the extent: 300 /
  // 100 = 3 gives 30 and 60 across, and 150 / 50 = 3 the same down.
  fill(root[&loose][&child], 100, 10, 20, 0, 50, 10, 20);
  root.close();
  root.compute();
  EXPECT_EQ(bounds_of(root, &child), (fake_bounds_t{30, 30, 60, 60}));
}

}  // namespace
