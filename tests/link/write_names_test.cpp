// Every word a change writes has a name, and it is the control the fitter
// changed: each setter of the link runs on the default set while online, and
// each word it wrote, taken as not held by the controller, is named.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "link/curve_maps.h"
#include "link/image_places.h"
#include "link/map_axes.h"
#include "link/obd.h"
#include "link/param_image.h"
#include "link/param_table.h"
#include "link/params.h"
#include "link/work_time.h"
#include "link/write_confirm.h"
#include "tests/link/param_wire.h"

namespace {

using names_t = std::vector<std::string_view>;

// Runs a change on the default set and asks, word by word, which control would be named if the
// controller had not taken that word. A change goes through the real setters, which leave their
// marks in the global record of unconfirmed writes; names_of_writes turns that record into names
// and expect_named judges them. The base is set up first, as the defaults and the online flag must
// replace whatever it leaves.
struct WriteNames : ParamWire {
  void SetUp() override {
    ParamWire::SetUp();
    drv::load_defaults(1);
    drv::online = true;
  }
  void TearDown() override {
    // The record is global, so it is emptied here lest the next test inherit writes it never made.
    drv::forget_unconfirmed_writes();
    ParamWire::TearDown();
  }

  // Runs `change` from the default set; for each word it wrote, the names
  // the box would give if the controller held that word as before (or, for
  // a word written unchanged, held anything else).
  struct written_t {
    // Index of a 16-bit word in the image; its byte offset is twice this.
    unsigned word;
    names_t names;
  };
  // Starts every change from the same state, so cases can't affect one another, and returns one
  // entry per word marked as written, in rising order. A change that marks nothing gives an empty
  // list, which the caller must check for.
  std::vector<written_t> names_of_writes(const std::function<void()>& change) {
    drv::load_defaults(1);
    drv::online = true;
    // Comes after the load, so that only what the change itself writes is left in the record.
    drv::forget_unconfirmed_writes();
    // Must be copied before the change runs, as it stands for what the controller would still hold
    // if a write were lost.
    const drv::param_image_t before = drv::param_image;
    change();
    sent();
    std::vector<written_t> written;
    const drv::unconfirmed_writes_t& u = drv::unconfirmed_writes;
    for (unsigned w = 0; w < drv::image_words; ++w) {
      if (!u.words[w]) continue;
      // Starts from the meant image, so that the one word altered below is the only difference and
      // any name found belongs to it.
      drv::param_image_t held = u.meant;
      const std::uint16_t was = drv::le_word(&before[2 * w]), meant = drv::le_word(&u.meant[2 * w]);
      // A word written back with its old value would show no difference, so its complement is
      // used: 0x0012 becomes 0xFFED, which differs in every bit. The cast is needed because ~
      // works on an int.
      drv::put_le_word(&held[2 * w], was != meant ? was : static_cast<std::uint16_t>(~meant));
      written.push_back({w, drv::places_differing({static_cast<std::uint16_t>(w)}, u.meant, held, u.causes)});
    }
    return written;
  }
  // Passes only if each word written yields exactly one name, the one expected; a second name for
  // a shared word fails as well.
  void expect_named(const std::string& what, std::string_view place, const std::function<void()>& change) {
    const std::vector<written_t> written = names_of_writes(change);
    // Without this check a setter that wrote nothing would pass, since the loop below would have
    // nothing to judge.
    EXPECT_FALSE(written.empty()) << what << " wrote nothing";
    for (const written_t& w : written)
      EXPECT_EQ(w.names, names_t{place}) << what << ", word 0x" << std::hex << 2 * w.word;
  }
};

TEST_F(WriteNames, EveryTableParameterIsNamedByItself) {
  for (std::size_t i = 0; i < drv::param_table.size(); ++i) {
    const auto id = static_cast<drv::param_id>(i);
    const drv::param_desc_t& d = drv::param_table[i];
    // Tries the first and last index of an indexed parameter, where an offset error would reach a
    // neighbour's word. A parameter with a single index is tried once.
    std::vector<int> indexes{d.index_lo};
    if (d.index_hi != d.index_lo) indexes.push_back(d.index_hi);
    for (const int index : indexes) {
      expect_named(std::string(drv::param_names[i]) + " " + std::to_string(index), drv::param_names[i], [&] {
        // Read inside the change, and so after the defaults were loaded again; read outside, it
        // could be a value left by the iteration before.
        const long double now = drv::param_get(id, index);
        // The new value always differs from the current one: a bit field flips between 0 and 1,
        // while anything else goes up by one.
        drv::param_write(id, d.field == drv::field_kind::bits ? (now == 0 ? 1 : 0) : now + 1, index);
      });
    }
  }
}

// Covers the setters that have functions of their own rather than a row in the parameter table,
// with the expected name written out for each.
TEST_F(WriteNames, EveryOtherSetterIsNamedByTheControlChanged) {
  struct case_t {
    const char* what;
    std::string_view place;
    // Called only after the defaults are loaded, so the getters inside see default values and not
    // those present when the table is built.
    std::function<void()> change;
  };
  using namespace drv;
  // Each change is built to alter something whatever the default is. A choice such as "4, or 2 if
  // it is 4 already" can't pick the current value, and a pair of calls setting false and then true
  // has at least one that differs. Such a pair may end on the default again, which is the case the
  // complement in names_of_writes serves. Service and emission are first switched on so that
  // switching them off has something to undo.
  const case_t cases[] = {
      {"rpm type", "rpm_type", [] { set_rpm_type(get_rpm_type() == 4 ? 2 : 4); }},
      {"rpm signal", "rpm_signal", [] { set_rpm_signal(get_rpm_signal() == 2 ? 1 : 2); }},
      {"valvetronic", "valvetronic", [] { set_valvetronic(!get_valvetronic()); }},
      {"injector type", "injector_type", [] { set_injector_type(get_injector_type() == 5 ? 6 : 5); }},
      {"level sensor", "level_sensor", [] { set_level_sensor(get_level_sensor() == 3 ? 4 : 3); }},
      {"brightness", "switch_brightness", [] { set_switch_brightness(get_switch_brightness() == 200 ? 150 : 200); }},
      {"gas start", "gas_start", [] { set_gas_start(false), set_gas_start(true); }},
      {"accelerate enrichment", "accel_rich_on", [] { set_accel_rich_on(false), set_accel_rich_on(true); }},
      {"min rpm switch", "min_rpm_on", [] { set_min_rpm_on(true), set_min_rpm_on(false); }},
      {"max rpm switch", "max_rpm_on", [] { set_max_rpm_on(true), set_max_rpm_on(false); }},
      {"back after min rpm", "return_after_min_rpm", [] { set_return_after_min_rpm(false), set_return_after_min_rpm(true); }},
      {"max inj switch", "max_inj_on", [] { set_max_inj_on(!get_max_inj_on()); }},
      {"max inj", "max_inj", [] { set_max_inj(get_max_inj() == 33 ? 34 : 33); }},
      {"cylinder time", "cylinder_time", [] { set_cylinder_time(get_cylinder_time() + 0.5); }},
      {"heating mode 1", "heat_mode", [] { set_heat_mode(get_heat_mode() == 1 ? 2 : 1); }},
      {"heating mode 3", "heat_mode", [] { set_heat_mode(get_heat_mode() == 3 ? 0 : 3); }},
      {"gas temperature correction switch", "gas_temp_on", [] { set_gas_temp_correction_on(!get_gas_temp_correction_on()); }},
      {"reducer temperature correction switch", "reducer_temp_on",
       [] { set_reducer_temp_correction_on(!get_reducer_temp_correction_on()); }},
      {"gas temperature point", "gas_temp_curve", [] { set_gas_temp_axis(3, get_gas_temp_axis(3) + 1); }},
      {"gas temperature correction", "gas_temp_curve", [] { add_gas_temp_correction(3, 4); }},
      {"reducer temperature correction", "reducer_temp_curve", [] { set_reducer_temp_correction(2, 9); }},
      {"reducer temperature point", "reducer_temp_curve", [] { set_reducer_temp_axis(2, get_reducer_temp_axis(2) - 1); }},
      {"dP enrichment switch", "difp_enrich_on", [] { set_difp_enrich_on(!get_difp_enrich_on()); }},
      {"dP offset switch", "difp_offset_on", [] { set_difp_offset_on(!get_difp_offset_on()); }},
      {"dP min inj switch", "difp_min_inj_on", [] { set_difp_min_inj_on(!get_difp_min_inj_on()); }},
      {"dP enrichment", "difp_enrich_curve", [] { add_difp_enrich(4, 7); }},
      {"dP offset", "difp_offset_curve", [] { add_difp_offset(4, 1.0); }},
      {"dP min inj", "difp_min_inj_curve", [] { set_difp_min_inj(5, 1.5); }},
      {"map cell", "map", [] { add_map_correction(5, 7); }},
      {"advanced map cell", "adv_map", [] { set_adv_map_correction(3, 4, 17); }},
      {"main enrichment", "main_enrichment", [] { add_main_enrichment(3); }},
      {"rpm axis", "rpm_axis", [] { set_rpm_axis(3, get_rpm_axis(3) + 200); }},
      {"injection time axis", "inj_time_axis", [] { set_inj_time_axis(3, static_cast<double>(get_inj_time_axis(3)) + 0.5); }},
      {"manifold vector axis", "manifold_vector", [] { set_manifold_vec_axis(2, static_cast<double>(get_manifold_vec_axis(2)) + 0.1); }},
      {"manifold vector 1", "manifold_vector_1", [] { add_manifold_vec(2, 1, 0.5); }},
      {"manifold vector 2", "manifold_vector_2", [] { add_manifold_vec(2, 2, 0.5); }},
      {"manifold switch 1", "manifold_vector_on_1", [] { set_manifold_vec_on(1, !get_manifold_vec_on(1)); }},
      {"manifold switch 2", "manifold_vector_on_2", [] { set_manifold_vec_on(2, !get_manifold_vec_on(2)); }},
      {"dP vector axis", "difp_vector", [] { set_difp_vec_axis(2, static_cast<double>(get_difp_vec_axis(2)) + 0.1); }},
      {"dP vector 1", "difp_vector_1", [] { add_difp_vec(2, 1, 0.5); }},
      {"dP vector 2", "difp_vector_2", [] { add_difp_vec(2, 2, 0.5); }},
      {"dP vector 3", "difp_vector_3", [] { add_difp_vec(2, 3, 0.5); }},
      {"dP vector switch 1", "difp_vector_on_1", [] { set_difp_vec_on(1, !get_difp_vec_on(1)); }},
      {"dP vector switch 2", "difp_vector_on_2", [] { set_difp_vec_on(2, !get_difp_vec_on(2)); }},
      {"dP vector switch 3", "difp_vector_on_3", [] { set_difp_vec_on(3, !get_difp_vec_on(3)); }},
      {"inj time vector axis", "inj_time_vector", [] { set_inj_time_vec_axis(2, static_cast<double>(get_inj_time_vec_axis(2)) + 0.5); }},
      {"inj time vector 1", "inj_time_vector_1", [] { add_inj_time_vec(2, 1, 5); }},
      {"inj time vector 2", "inj_time_vector_2", [] { add_inj_time_vec(2, 2, 0.5); }},
      {"inj time switch 1", "inj_time_vector_on_1", [] { set_inj_time_vec_on(1, !get_inj_time_vec_on(1)); }},
      {"inj time switch 2", "inj_time_vector_on_2", [] { set_inj_time_vec_on(2, !get_inj_time_vec_on(2)); }},
      {"gas pressure vector axis", "gas_pres_vector", [] { set_gas_pres_vec_axis(2, static_cast<double>(get_gas_pres_vec_axis(2)) + 0.1); }},
      {"gas pressure vector 1", "gas_pres_vector_1", [] { add_gas_pres_vec(2, 1, 0.5); }},
      {"gas pressure vector 2", "gas_pres_vector_2", [] { add_gas_pres_vec(2, 2, 0.5); }},
      {"gas pressure vector 3", "gas_pres_vector_3", [] { add_gas_pres_vec(2, 3, 0.5); }},
      {"gas pressure switch 1", "gas_pres_vector_on_1", [] { set_gas_pres_vec_on(1, !get_gas_pres_vec_on(1)); }},
      {"gas pressure switch 2", "gas_pres_vector_on_2", [] { set_gas_pres_vec_on(2, !get_gas_pres_vec_on(2)); }},
      {"gas pressure switch 3", "gas_pres_vector_on_3", [] { set_gas_pres_vec_on(3, !get_gas_pres_vec_on(3)); }},
      {"OBD link", "obd_on", [] { set_obd_on(!get_obd_on()); }},
      {"OBD correction", "obd_correction", [] { set_obd_correction_mode(get_obd_correction_mode() == 2 ? 1 : 2); }},
      {"OBD reversed", "obd_invert", [] { set_obd_invert(!get_obd_invert()); }},
      {"OBD sustain", "obd_hold", [] { set_obd_hold_value(static_cast<std::uint8_t>(get_obd_hold_value() + 3)); }},
      {"service set", "service", [] { set_service_left(get_service_left() + 3600); }},
      {"service off", "service", [] { set_service_left(3600), set_service_on(false); }},
      {"emission lambda", "emission", [] { set_emission(get_emission() == 1 ? 2 : 1); }},
      {"emission off", "emission", [] { set_emission(2), set_emission(0); }},
  };
  for (const case_t& c : cases) expect_named(c.what, c.place, c.change);
}

// A change the controller lost is named under the control changed even
// when another control's write shares its word, and a bulk write by what
// the words hold.
TEST_F(WriteNames, SharedWordsAreNamedByWhatWasChangedThroughThem) {
  struct case_t {
    const char* what;
    std::function<void()> change;
    unsigned byte;       // the controller holds this byte as before
    names_t names;
  };
  using namespace drv;
  // The first two cases make the same two changes and differ only in the byte lost: 0x21C and
  // 0x21D are halves of word 0x10E, and each must bring up its own control. Byte 0x188 is also
  // tried twice: after a single setter only that control is named, but after a bulk write, which
  // has no one control behind it, both controls found there are.
  const case_t cases[] = {
      {"the dP switch beside a max rpm change", [] { set_max_rpm_on(!get_max_rpm_on()), set_difp_enrich_on(!get_difp_enrich_on()); },
       0x21D, {"difp_enrich_on"}},
      {"both controls of one byte", [] { set_max_rpm_on(!get_max_rpm_on()), set_difp_enrich_on(!get_difp_enrich_on()); },
       0x21C, {"max_rpm_on"}},
      {"sequence on", [] { set_emu_switch_on(static_cast<std::uint16_t>(get_emu_switch_on() + 10)); }, 0x188, {"emu_switch_on"}},
      {"cylinder time's second word", [] { set_cylinder_time(get_cylinder_time() + 0.5); }, 0x1BA, {"cylinder_time"}},
      {"a bulk write", [] { note_whole_image_meant(); }, 0x188, {"cylinder_time", "emu_switch_on"}},
      {"a bulk write of a word no control shows", [] { note_whole_image_meant(); }, 0x1DA, {"rpm_signal"}},
      {"a bulk write of a word no control writes", [] { note_whole_image_meant(); }, 0x2E0, {unshown_place}},
  };
  // Prepares each case as names_of_writes does but spoils one byte instead of a whole word,
  // because the point is to tell apart controls that share a word.
  for (const case_t& c : cases) {
    load_defaults(1);
    online = true;
    forget_unconfirmed_writes();
    const param_image_t before = param_image;
    c.change();
    sent();
    param_image_t held = unconfirmed_writes.meant;
    // Halving drops the lowest bit, so either byte of a pair leads to the same word.
    const unsigned word = c.byte / 2;
    // At this point the byte still holds the meant value. If the change altered it, the old value
    // goes back in; if not, its complement does, so that the byte differs either way while its
    // partner in the word stays as meant.
    held[c.byte] = static_cast<std::uint8_t>(before[c.byte] != held[c.byte] ? before[c.byte] : ~held[c.byte]);
    // Only this word is asked about, so other words the change wrote, such as the rest of a bulk
    // write, add no names. The order of the names counts too.
    EXPECT_EQ(places_differing({static_cast<std::uint16_t>(word)}, unconfirmed_writes.meant, held, unconfirmed_writes.causes),
              c.names)
        << c.what;
  }
}

}  // namespace
