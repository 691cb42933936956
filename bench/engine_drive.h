// The main window ticked by hand with the simulator's engine model as the
// controller: each poll tick puts the model's next frame into the live
// readings, as a poll of the controller would. No port, no timer.
#pragma once

#include <QComboBox>

#include <array>
#include <cstddef>

#include "app/main_form.h"
#include "app/main_form_priv.h"
#include "link/blocks.h"
#include "link/obd.h"
#include "tools/ecu_sim/live_block.h"

struct engine_drive_t {
  ecu_sim::live_block engine{7};
  ecu_sim::live_inputs in;

  engine_drive_t() { in.fuel = ecu_sim::fuel_mode::gas; }

  // As the simulator's restless session: every shown reading changes at
  // every step, and the diagnostic bus is read (the status panel's trims),
  // its bytes streamed in with the frames as the link stores them.
  void make_restless() {
    in.restless = true;
    drv::set_obd_on(true);
    stream_obd_ = true;
  }

  // One 20 ms tick of every part; `live` on a poll's tick.
  void tick(TMainForm& w, bool live) {
    if (live) drv::readings = engine.step(in);
    if (live && stream_obd_) {
      const unsigned at = ecu_sim::get_word(drv::readings.data(), ecu_sim::field::obd_position);
      if (at >= 4 && at <= drv::obd_data.size())
        std::copy_n(drv::readings.begin() + ecu_sim::field::obd_chunk, 4, drv::obd_data.begin() + (at - 4));
    }
    w.priv->tick_status.frame_bits = live ? frame_bit::live : frame_bit::none;
    w.priv->tick_status.tick_bits = tick_bit::timer | (live ? tick_bit::poll : 0);
    ++w.priv->tick_status.tick_count;
    if (live) ++w.priv->tick_status.poll_count;
    w.tick_all();
  }

 private:
  bool stream_obd_ = false;
};

// Four traces of four groups in the readings page's boxes (on), or none, as
// a fitter picks them (and as the saved choices are put back at start).
inline void choose_traces(TMainForm& w, bool on) {
  // The boxes are the readings page's, which is built when first wanted.
  w.build_page(w.TabReadings);
  const std::array<int, 4> items = {3, 1, 8, 9};  // rpm, petrol injection, reducer temp, supply
  for (std::size_t n = 0; n < items.size(); ++n) {
    const int item = on ? items[n] : 0;
    if (w.ComboBoxOsc[n]->currentIndex() == item) continue;
    w.ComboBoxOsc[n]->setCurrentIndex(item);
    w.ComboBoxOscChange(w.ComboBoxOsc[n]);
  }
}
