// The main window's private data: a header shared by every area of the
// window and the ten page parts, in their fixed order of init, update and tick.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/main_form.h"
#include "advanced/adv_page.h"
#include "shell/part_contract.h"
#include "diag/diag_page.h"
#include "layout/main_layout.h"
#include "adaptation/adaptation_page.h"
#include "platform/ini_file.h"
#include "platform/instance_guard.h"
#include "mapping/mapping_page.h"
#include "params/params_page.h"
#include "readings/readings_page.h"
#include "readings/status_panel.h"
#include "widgets/store_headroom.h"

class TMap2DForm;
class TMap3DForm;

struct TMainForm::priv_t {
  explicit priv_t(TMainForm& f);

  // Header.
  std::uint32_t change_mask = 0;
  std::unique_ptr<platform::ini_file_t> settings_file;
  std::uint32_t view_mode = 0;  // 0 basic, 1 advanced, 2 developer
  std::uint8_t trip_flags = 0;
  std::uint32_t trip_index = 0;
  std::uint32_t trip_count = 0;
  std::string trip_file_name;
  tick_status_t tick_status;

  // A part reaches the window, its controls and the header through `form`.
  struct part_t : page_part_t {
    explicit part_t(TMainForm& f) : form(f) {}
    TMainForm& form;
    priv_t& priv() { return *form.priv; }
  };

  // The window as a whole: connection state, caption, screens, page switching.
  struct main_form_t final : part_t {
    using part_t::part_t;
    void init() override;
    void update() override;
    void tick() override;

    static constexpr std::uint32_t dirty_screen = 0x1;
    static constexpr std::uint32_t dirty_logging = 0x2;
    static constexpr std::uint32_t dirty_recording = 0x4;
    static constexpr std::uint32_t dirty_caption = 0x8;

    bool activated = false;
    bool welcome_mode = false;
    std::map<QAction*, std::string> menu_to_language;
    std::map<std::string, QAction*> language_to_menu;
    QWidget* current_panel = nullptr;
    platform::instance_guard_t instance_mutex;
    bool sizing = false;
    bool resize_pending = false;
    // A page or sheet came into sight: computed and laid out once more in
    // the next turn of the event loop, before it paints.
    bool shown_relayout_queued = false;
    // The window's layout root: frame, screens and the deferred relayout.
    main_layout_t layout;
    // Room for the window's picture to grow into while it is dragged.
    store_headroom_t store_headroom;
    std::uint8_t logging = 0;
    std::string log_file_name;
    std::uint8_t recording = 0;
    std::string record_file_name;
    std::uint8_t obd_state = 0;
    // By mode and by view; null until built.
    std::vector<TMap2DForm*> map2d_forms;
    // A grid or button -> the modes of the curve windows it opens.
    std::multimap<QWidget*, int> map2d_bindings;
    std::vector<TMap3DForm*> map3d_forms;

   private:
    void go_unconnected();
    void read_connected_controller();
    void switch_screen();
    void follow_view_level();
    std::string caption() const;
  };

  struct left_panel_t final : part_t {
    using part_t::part_t;
    void init() override;
    void update() override;
    void tick() override {}
  };

  // A page built when first wanted: when it is first shown, or when a data
  // source comes (connected, or a drive recording loaded), as from then on
  // the ticks bring what the pages gather. Until then its part takes the
  // broadcasts and lets them go: the window's `build_page` catches a page up
  // with what one built at start would show.
  struct lazy_page_t : part_t {
    using part_t::part_t;
    virtual bool built() const = 0;
    // Builds the page's controls under its panel.
    virtual void build() = 0;
    // Enters the page's layout table.
    virtual void lay_out(main_layout_t& layout) = 0;
    // The page's texts in the present language.
    virtual void apply_texts() = 0;
    // Lets a broadcast or a request to the unbuilt page go.
    void drop() {
      run_update(*this, [] {});
    }
    // The page came into sight: it shows the latest readings now, before it
    // is painted.
    virtual void catch_up() = 0;
    // The panel the page is built under; null until built.
    QWidget* panel = nullptr;
  };
  // A part whose page object build() makes: broadcasts reach the page once
  // it is there and are let go until then; a tick finds nothing to show.
  // A tick's screen work waits while the page is out of sight (show_live).
  template <class Page>
  struct page_part_t : lazy_page_t {
    using lazy_page_t::lazy_page_t;
    bool built() const override { return page != nullptr; }
    void update() override {
      if (!page) {
        drop();
        return;
      }
      // A source that goes leaves the last readings standing, or clears
      // them: either way after they were shown, as on a page in sight.
      if (change_mask & change_bit::source_lost) show_readings(false, true);
      page->update();
    }
    void tick() override {
      if (!page) return;
      const tick_status_t& ts = priv().tick_status;
      page->gather(ts);
      show_readings(fresh_frame(ts), panel->isVisible());
    }
    void catch_up() override {
      if (page) show_readings(false, panel->isVisible());
    }
    std::unique_ptr<Page> page;

   private:
    void show_readings(bool fresh, bool seen) {
      show_live(live, fresh, seen, [this] { page->show_live(); });
    }
    live_view_t live;
  };

  // The data parts: each owns its page and passes the broadcasts through to
  // it.
  // The status panel along the bottom; the panel object holds its controls.
  struct down_panel_t final : part_t {
    using part_t::part_t;
    void init() override;
    void update() override;
    void tick() override;
    // Builds the panel's controls into the frame's PanelDown.
    void build();
    std::unique_ptr<status_panel_t> panel;
  };
  struct tab_readings_t final : page_part_t<readings_page_t> {
    using page_part_t::page_part_t;
    void init() override;
    // Builds the page's controls under TabReadings.
    void build() override;
    void lay_out(main_layout_t& layout) override;
    void apply_texts() override;
    // The oscilloscope's traces as the settings give them; the selectors
    // show them once the page is built.
    void set_traces(const std::array<int, 4>& traces);
    // What the selectors show, or the traces they will show when built.
    std::array<int, 4> traces() const;

   private:
    void show_traces();
    std::array<int, 4> traces_{};
  };
  struct tab_parameters_t final : page_part_t<params_page_t> {
    using page_part_t::page_part_t;
    void init() override;
    // Builds the page's controls under TabParameters.
    void build() override;
    void lay_out(main_layout_t& layout) override;
    void apply_texts() override;
  };
  struct tab_adjustment_t final : page_part_t<mapping_page_t> {
    using page_part_t::page_part_t;
    void init() override;
    // Builds the mapping page's controls under TabAdjustment.
    void build() override;
    void lay_out(main_layout_t& layout) override;
    void apply_texts() override;
  };
  struct tab_diagnostic_t final : page_part_t<diag_page_t> {
    using page_part_t::page_part_t;
    void init() override;
    // Builds the page's controls under TabDiagnostic and gives the window
    // its two replay boxes.
    void build() override;
    void lay_out(main_layout_t& layout) override;
    void apply_texts() override;
  };
  struct tab_adaptation_t final : page_part_t<adaptation_page_t> {
    using page_part_t::page_part_t;
    void init() override;
    // Builds the wizard's page under TabAdaptation.
    void build() override;
    void lay_out(main_layout_t& layout) override;
    void apply_texts() override;
  };
  struct tab_welcome_t final : part_t {
    using part_t::part_t;
    void init() override;
    void update() override;
    void tick() override {}
    static constexpr std::uint32_t dirty_check_box = 0x1;
    bool check_box_events = false;
  };
  struct tab_advanced_t final : page_part_t<adv_page_t> {
    using page_part_t::page_part_t;
    void init() override;
    // Grid of the advanced page -> the button that opens its curve window.
    std::map<QWidget*, QWidget*> grid_graph_buttons;
    // Builds the page's controls under TabAdvanced.
    void build() override;
    void lay_out(main_layout_t& layout) override;
    void apply_texts() override;
  };

  // The pages built when first wanted, and the panel each is shown on.
  std::array<std::pair<lazy_page_t*, QWidget*>, 6> lazy_pages();

  main_form_t main_form;
  left_panel_t left_panel;
  down_panel_t down_panel;
  tab_readings_t tab_readings;
  tab_parameters_t tab_parameters;
  tab_adjustment_t tab_adjustment;
  tab_diagnostic_t tab_diagnostic;
  tab_adaptation_t tab_adaptation;
  tab_welcome_t tab_welcome;
  tab_advanced_t tab_advanced;
};
