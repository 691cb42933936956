/*
 * Feeds a table of breakpoints for a 3D window into a layout root. init_layout_map3d passes the
 * rows of whichever table the caller chose, in order, to a small feeder that looks the controls up
 * by name and fills their streams, and closes the root after the last row.
 */
#include "layout/map3d_layout.h"

#include <QWidget>

#include "layout/table_feeder.h"

namespace {

// Four equal areas with a gap of 4 between them: 398 + 4 = 402 and 402 + 398 = 800 across, 298 + 4
// = 302 and 302 + 298 = 600 down.
constexpr map3d_layout_row_t mapping_rows[] = {
    {"Mapping3DForm", "PanelAll", {{{800, 0, 800, 12}}}, {{{600, 0, 600, 12}}}},
    {"PanelAll", "GLControlMPG", {{{800, 0, 398, 0}}}, {{{600, 0, 298, 0}}}},
    {"PanelAll", "GLControlMDiff", {{{800, 402, 398, 0}}}, {{{600, 0, 298, 0}}}},
    {"PanelAll", "GLControlEnr", {{{800, 0, 398, 0}}}, {{{600, 302, 298, 0}}}},
    {"PanelAll", "PanelControl", {{{800, 402, 398, 0}}}, {{{600, 302, 298, 0}}}},
    {"PanelControl", "ButtonResetGaz", {{{398, 94, 204, 18}}}, {{{298, 76, 37, 18}}}},
    {"PanelControl", "ButtonResetBenz", {{{398, 94, 204, 18}}}, {{{298, 116, 37, 18}}}},
    {"PanelControl", "ButtonCallculateMap", {{{398, 94, 204, 18}}}, {{{298, 156, 37, 18}}}},
    {"PanelControl", "CheckBoxRotate", {{{398, 248, 145, 16}}}, {{{298, 275, 18, 16}}}},
};

// The enlarged views and the OBD view: panel and control fill the window,
// the check box keeps to the lower right corner and grows slowly.
constexpr map3d_layout_row_t view_rows[] = {
    {"", "PanelAll", {{{400, 0, 400, 0}}}, {{{300, 0, 300, 0}}}},
    {"PanelAll", "GLControl", {{{400, 0, 400, 0}}}, {{{300, 0, 300, 0}}}},
    {"PanelAll", "CheckBoxRotate", {{{400, 255, 145, 16}, {800, 615, 185, 20}}}, {{{300, 282, 18, 16}, {600, 578, 22, 20}}}},
};

class map3d_feeder_t : public table_feeder_base_t {
 public:
  map3d_feeder_t(hierarhic_control_resizer_t& root, QWidget* top, table_feeder_rules_t rules)
      : table_feeder_base_t(root, top, std::move(rules)) {}
  void add(const map3d_layout_row_t& r) {
    // An empty parent name stands for the window itself, so the table need not know the window's
    // object name.
    QWidget* parent = r.parent[0] ? find(r.parent) : top_;
    auto& streams = root_[parent][find(r.control)].streams();
    // An unused second slot is zero-filled and skipped here. The views' CheckBoxRotate fills both:
    // its right edge is 255 + 145 = 400, then 615 + 185 = 800, so it stays at the border while its
    // width grows only from 145 to 185.
    for (const auto& b : r.h)
      if (b[0] > 0) streams.h().add(b[0], b[1], b[2], b[3]);
    for (const auto& b : r.v)
      if (b[0] > 0) streams.v().add(b[0], b[1], b[2], b[3]);
  }
};

}  // namespace

std::span<const map3d_layout_row_t> mapping3d_layout_rows() { return mapping_rows; }
std::span<const map3d_layout_row_t> map3d_view_layout_rows() { return view_rows; }

void init_layout_map3d(hierarhic_control_resizer_t& root, QWidget* form, std::span<const map3d_layout_row_t> rows) {
  map3d_feeder_t feeder(root, form, {"3D window layout", "no window", {}});
  root[form].own_client_size = 1;
  for (const map3d_layout_row_t& r : rows) feeder.add(r);
  root.close();
}
