// The wizard's controller calls on the controller link.
#include "adaptation/adaptation_wizard.h"
#include "link/connection.h"
#include "link/curve_maps.h"
#include "link/params.h"
#include "link/readings.h"
#include "link/requests.h"
#include "link/senders.h"

namespace {

// Each override forwards to a drv function of the controller link, so the wizard works through the
// adaptation_link_t interface alone. The struct keeps no data of its own.
struct drv_link_t final : adaptation_link_t {
  bool is_online() override { return drv::is_online(); }
  std::int16_t reducer_temp() override { return drv::get_reducer_temp(); }
  bool is_petrol_mode() override { return drv::is_petrol_mode(); }
  bool is_gas_mode() override { return drv::is_gas_mode(); }
  double inj_time(unsigned cylinder, bool petrol) override {
    return static_cast<double>(drv::get_inj_time(cylinder, petrol));
  }
  // The flag picks between two different drv calls: the wizard passes true when it backs out of a
  // run and false when it enters load_engine.
  void request_petrol(bool always) override {
    if (always)
      drv::send_to_petrol();
    else
      drv::request_petrol(true);
  }
  void request_gas() override { drv::request_gas(true); }
  double main_offset() override { return static_cast<double>(drv::get_main_offset()); }
  void set_main_offset(double ms) override { drv::set_main_offset(ms); }
  std::int32_t main_enrichment() override { return drv::get_main_enrichment(); }
  void set_main_enrichment(std::int32_t percent) override { drv::set_main_enrichment(percent); }
  void add_main_enrichment(std::int32_t delta) override { drv::add_main_enrichment(delta); }
  void set_cylinder_time(double seconds) override { drv::set_cylinder_time(seconds); }
  double diff_pressure() override { return static_cast<double>(drv::get_diff_pressure()); }
  void set_work_pressure(double bar) override { drv::set_work_pressure(bar); }
  bool natural_gas() override { return drv::get_fuel_type(); }
  void set_emulation_request(unsigned cylinder, bool on) override { drv::set_emulation_request(cylinder, on); }
  void send_emulation_request(bool always) override {
    // Raised before the call, so the send finds the flag set whatever the preceding
    // set_emulation_request calls left in it.
    if (always) drv::emulation_request_dirty = true;
    drv::send_emulation_request();
  }
};

}  // namespace

adaptation_link_t& drv_adaptation_link() {
  // Built on the first call and kept until the program ends, so the reference that the page takes
  // as its default argument outlives the page.
  static drv_link_t link;
  return link;
}
