// A controller for the wizard's decisions without a port: it keeps what the
// wizard wrote and asked, and answers from fields the test sets.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "adaptation/adaptation_wizard.h"

struct fake_adaptation_link_t final : adaptation_link_t {
  enum class mode_t { petrol, automatic, gas };
  bool online = true;
  std::int16_t reducer = 60;
  mode_t mode = mode_t::automatic;
  double petrol_ms = 3.0, gas_ms = 3.0;
  double offset_ms = 0, pressure_bar = 1.2, work_pressure_bar = 0, cylinder_time_s = 0;
  std::int32_t enrichment = 0;
  bool cng = false;
  std::uint8_t word = 0;  // emulation request word as the live block shows it
  bool word_dirty = false;
  // Every command that reaches the controller, in order: "petrol", "gas",
  // "word <hex>", "offset", "enrichment", "cylinder time", "pressure".
  std::vector<std::string> sent;

  bool is_online() override { return online; }
  std::int16_t reducer_temp() override { return reducer; }
  bool is_petrol_mode() override { return mode == mode_t::petrol; }
  bool is_gas_mode() override { return mode == mode_t::gas; }
  double inj_time(unsigned, bool petrol) override { return petrol ? petrol_ms : gas_ms; }
  void request_petrol(bool always) override {
    if (always || mode != mode_t::petrol) sent.push_back("petrol");
  }
  void request_gas() override {
    if (mode != mode_t::gas) sent.push_back("gas");
  }
  // Held in hundredths of a millisecond, as the offset spin shows it.
  double main_offset() override { return std::round(offset_ms * 100) / 100; }
  void set_main_offset(double ms) override {
    offset_ms = ms;
    sent.push_back("offset");
  }
  std::int32_t main_enrichment() override { return enrichment; }
  void set_main_enrichment(std::int32_t p) override {
    enrichment = p;
    sent.push_back("enrichment");
  }
  void add_main_enrichment(std::int32_t d) override { set_main_enrichment(enrichment + d); }
  void set_cylinder_time(double s) override {
    cylinder_time_s = s;
    sent.push_back("cylinder time");
  }
  double diff_pressure() override { return pressure_bar; }
  void set_work_pressure(double bar) override {
    work_pressure_bar = bar;
    sent.push_back("pressure");
  }
  bool natural_gas() override { return cng; }
  void set_emulation_request(unsigned c, bool on) override {
    if (c < 1 || c > 8) return;
    const auto bit = static_cast<std::uint8_t>(1u << (c - 1));
    const auto next = static_cast<std::uint8_t>(on ? (word | bit) : (word & ~bit));
    if (next != word) word_dirty = true;
    word = next;
  }
  void send_emulation_request(bool always) override {
    if (!word_dirty && !always) return;
    word_dirty = false;
    char text[16];
    std::snprintf(text, sizeof text, "word %02x", word);
    sent.push_back(text);
  }
  // Index of the last command equal to `what`, -1 when none.
  int last(const std::string& what) const {
    for (int i = static_cast<int>(sent.size()) - 1; i >= 0; --i)
      if (sent[static_cast<std::size_t>(i)] == what) return i;
    return -1;
  }
};
