// The adaptation wizard without its window: a state machine driven by three
// buttons and by the live ticks, that sets main enrichment, working pressure
// and main offset by comparing the petrol controller's injection time on
// petrol and on gas. It reaches the controller through adaptation_link_t and
// the page through what it writes into `view`; the page draws that.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "adaptation/adaptation_rules.h"
#include "shell/part_contract.h"
#include "shell/adaptation_requests.h"

// The controller calls the wizard makes. The program's instance calls the
// controller link; tests may stand a fake in for it.
struct adaptation_link_t {
  virtual ~adaptation_link_t() = default;
  virtual bool is_online() = 0;
  virtual std::int16_t reducer_temp() = 0;
  virtual bool is_petrol_mode() = 0;
  virtual bool is_gas_mode() = 0;
  virtual double inj_time(unsigned cylinder, bool petrol) = 0;
  // Asks for petrol; unless `always`, only when the live block shows
  // another mode (the block may lag behind a request for gas just sent).
  virtual void request_petrol(bool always) = 0;
  virtual void request_gas() = 0;
  virtual double main_offset() = 0;
  virtual void set_main_offset(double ms) = 0;
  virtual std::int32_t main_enrichment() = 0;
  virtual void set_main_enrichment(std::int32_t percent) = 0;
  virtual void add_main_enrichment(std::int32_t delta) = 0;
  virtual void set_cylinder_time(double seconds) = 0;
  virtual double diff_pressure() = 0;
  virtual void set_work_pressure(double bar) = 0;
  virtual bool natural_gas() = 0;
  virtual void set_emulation_request(unsigned cylinder, bool on) = 0;
  // Sends the request word when an edit changed it; `always` sends it even
  // when the live block already showed the edited word.
  virtual void send_emulation_request(bool always) = 0;
};

// The controller link itself.
adaptation_link_t& drv_adaptation_link();

// What the page shows.
struct adaptation_view_t {
  int text_state = adaptation::idle;  // whose step text the memo shows
  int progress = 0;
  bool start_shown = true, next_shown = false, stop_shown = false;
  double petrol_ms = 0, gas_ms = 0;  // the two mean labels
  bool nozzle_shown = false;
  float nozzle_value = 0;
  adaptation::nozzle_range_t nozzle_range = adaptation::nozzle_range(false);
  int nozzle_verdict = 0;  // 0 too small, 1 normal, 2 too big
};

struct adaptation_hooks_t {
  std::function<void()> mapping_reload;  // the mapping page re-reads enrichment, offset, pressure
  std::function<void()> params_reload;   // the parameters page re-reads its car set-up group
  std::function<void()> no_connection;   // the "No connection" message box
};

class adaptation_wizard_t {
 public:
  using time_point = std::chrono::steady_clock::time_point;

  adaptation_wizard_t(page_part_t& part, adaptation_link_t& link, adaptation_hooks_t hooks);

  void init();
  // The broadcast bits in the part's change_mask and its own dirty bits.
  void update();
  // Per timer tick; works only on ticks with a live frame or a replay sample.
  void tick(std::uint32_t frame_bits);
  // The only way to change state: the old state's leave action, then the new one's entry.
  void set_state(int next);

  void start_click(std::uint8_t trip_flags);
  void stop_click();
  void next_click();

  int state() const { return state_; }
  // A run is on: STOP would end it (the resting states are not runs).
  bool running() const { return !adaptation::resting(state_); }

  // The wizard's clock: monotonic, so that a change of the computer's date or
  // time neither cuts nor stretches the wait on gas.
  std::function<time_point()> now = [] { return std::chrono::steady_clock::now(); };

  page_part_t& part;
  adaptation_link_t& link;
  adaptation_hooks_t hooks;
  adaptation_view_t view;

  std::vector<double> step_samples;
  double petrol_mean = 0;
  double gas_mean = 0;
  bool leaving_to_failure = false;
  time_point wait_start{};
  std::vector<double> nozzle_samples;

 private:
  void leave_action();
  void entry_action();
  void zero_labels();
  void idle_buttons();
  // Asks petrol with no cylinder held on petrol emulation: where a run that
  // touched the fuel mode ends when it fails or is stopped.
  void back_to_petrol();
  void nozzle_tick();
  void step_petrol_samples();
  void step_wait_for_gas();
  void step_pressure_settle();
  void step_measure_on_gas(const adaptation::measure_rule_t& rule);
  void step_add_cylinder();
  void send_cylinders(int state);

  int state_ = adaptation::idle;
};
