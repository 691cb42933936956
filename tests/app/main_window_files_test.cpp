// Parameter files and reset through the main window: saving, loading only
// the changed words, refused files, lost writes, and adapters that go
// during a load.
#include <gtest/gtest.h>

#include <QAction>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <set>

#include "link/blocks.h"
#include "link/param_file.h"
#include "link/param_image.h"
#include "link/params.h"
#include "link/requests.h"
#include "link/serial_io.h"
#include "lang/localization.h"
#include "lang/text_ids.h"
#include "platform/file_dialog.h"
#include "widgets/ab_controls.h"
#include "platform/date_time.h"
#include "tests/app/main_window_fixture.h"

namespace fs = std::filesystem;

using namespace main_window_test;

namespace {

TEST_F(MainWindow, SavesAndLoadsParameterFilesSendingOnlyTheChangedWords) {
  start_sim();
  TMainForm& w = open_window();
  connect_with_f10();
  ASSERT_TRUE(drv::is_online());
  ASSERT_TRUE(QTest::qWaitFor([] { return drv::is_auto_mode(); }, 30000));

  files.answer = (home / "car").string();
  press(QKeyCombination(Qt::CTRL, Qt::Key_S));
  const std::string date = platform::format_date_time("dd mmm yyyy", platform::now_local());
  const fs::path saved = home / ("car." + date + ".vtecu");
  for (const auto& b : boxes.shown) ADD_FAILURE() << b.caption << ": " << b.text;
  ASSERT_EQ(files.requests.size(), 1u);
  ASSERT_TRUE(fs::exists(saved)) << saved;
  ASSERT_EQ(fs::file_size(saved), drv::param_file_size);
  std::vector<std::uint8_t> bytes(drv::param_file_size);
  std::ifstream(saved, std::ios::binary).read(reinterpret_cast<char*>(bytes.data()), bytes.size());
  EXPECT_TRUE(std::equal(drv::param_image.begin(), drv::param_image.end(), bytes.begin() + 12));
  EXPECT_EQ(files.requests.back().initial_dir, platform::app_dirs.parameters_dir());

  // Three words changed in the file; everything else equal to the controller.
  const unsigned changed[] = {0x30, 0x60, 0x150};
  for (unsigned word : changed) bytes[12 + 2 * word] ^= 0x5A;
  const fs::path edited = home / "edited.vtecu";
  std::ofstream(edited, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

  files.answer = edited.string();
  sim->clear_frames();
  press(QKeyCombination(Qt::CTRL, Qt::Key_O));
  const std::vector<frame_t> all = sim->frames();
  const auto petrol = std::find_if(all.begin(), all.end(),
                                   [](const frame_t& f) { return f.bytes[0] == drv::cmd_to_petrol; });
  ASSERT_NE(petrol, all.end());
  std::vector<std::array<std::uint8_t, 4>> sent;
  for (auto it = petrol + 1; it != all.end() && !is_request(*it, 0x05); ++it)
    sent.push_back({it->bytes[0], it->bytes[1], it->bytes[2], it->bytes[3]});
  std::vector<std::array<std::uint8_t, 4>> expected;
  for (unsigned word : changed) {
    const std::uint16_t v = drv::le_word(&bytes[12 + 2 * word]);
    expected.push_back({static_cast<std::uint8_t>(0xD1 + (word >> 8)), static_cast<std::uint8_t>(word),
                        static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
  }
  expected.push_back({0xD1, 0x00, 0x5A, 0xA5});                // the marker word
  expected.push_back({drv::cmd_store, 0x00, 0x00, 0x00});      // the store command
  // The six pages read back: nothing was lost, nothing is sent again.
  for (std::uint8_t page = 0; page < 6; ++page)
    expected.push_back({drv::cmd_request, drv::req_param_page, static_cast<std::uint8_t>(page >> 1),
                        static_cast<std::uint8_t>(page % 2 * 0x80)});
  // The controller answered "automatic" last; it was sent to petrol, so it is
  // sent back to automatic.
  expected.push_back({drv::cmd_to_auto, 0x00, 0x00, 0x00});
  EXPECT_EQ(sent, expected);
  EXPECT_EQ(sim->image(), drv::param_image);
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_TRUE(w.Timer1->isActive());

  // A file of the wrong size is refused without a frame.
  const fs::path truncated = home / "short.vtecu";
  std::ofstream(truncated, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 779);
  files.answer = truncated.string();
  sim->clear_frames();
  w.MenuLoadParameters->trigger();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "Load error");
  for (const frame_t& f : sim->frames()) EXPECT_TRUE(is_request(f, 0x05));
}

// A second save on one day under one name is written under the same dated
// name: the question comes for that name, and No keeps the first file.
TEST_F(MainWindow, SavingAgainUnderTheSameDatedNameAsksFirst) {
  TMainForm& w = open_window();
  files.answer = (home / "car").string();
  const std::string date = platform::format_date_time("dd mmm yyyy", platform::now_local());
  const fs::path saved = home / ("car." + date + ".vtecu");
  w.MenuSaveParameters->trigger();
  ASSERT_TRUE(fs::exists(saved));
  EXPECT_TRUE(boxes.shown.empty());  // nothing there to replace
  EXPECT_FALSE(files.requests.back().confirm_overwrite);  // the typed name is not the one written
  std::ofstream(saved, std::ios::binary | std::ios::trunc) << "first";

  struct case_t {
    std::int32_t answer;
    bool replaced;
  };
  for (const case_t c : {case_t{platform::id_no, false}, case_t{platform::id_yes, true}}) {
    SCOPED_TRACE(c.answer);
    boxes.shown.clear();
    boxes.answers = {c.answer};
    w.MenuSaveParameters->trigger();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].text.find("car." + date + ".vtecu already exists."), std::string::npos)
        << boxes.shown[0].text;
    EXPECT_EQ(boxes.shown[0].style & platform::mb_type_mask, platform::mb_yesno);
    EXPECT_EQ(fs::file_size(saved), c.replaced ? drv::param_file_size : 5u);
  }
  // The question is asked in the fitter's language.
  w.findChild<QAction*>("MenuGerman")->trigger();
  const lang_data_t& german = localization.selected_language();
  const std::string question = QString::fromStdString(german.text_utf8(102114))
                                   .arg(QString::fromStdString(saved.filename().string()))
                                   .toStdString();
  EXPECT_EQ(question.find("already exists"), std::string::npos) << question;
  boxes.shown.clear();
  boxes.answers = {platform::id_no};
  w.MenuSaveParameters->trigger();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, question);
  EXPECT_EQ(boxes.shown[0].caption, german.text_utf8(100102));
  w.findChild<QAction*>("MenuEnglish")->trigger();
}

// A file that is no parameter set, or no regular file at all, is a load
// error: neither the image nor the controller hears of it.
TEST_F(MainWindow, AFileThatIsNoParameterSetIsALoadError) {
  start_sim();
  TMainForm& w = open_window();
  connect_with_f10();
  ASSERT_TRUE(drv::is_online());
  std::vector<std::uint8_t> random(drv::param_file_size);
  std::uint32_t x = 12345;
  for (auto& b : random) b = static_cast<std::uint8_t>((x = x * 1103515245u + 12345u) >> 16);
  random[0] = 0x7F;  // whatever the rest, the format word is not 1
  const fs::path garbage = home / "garbage.vtecu";
  std::ofstream(garbage, std::ios::binary)
      .write(reinterpret_cast<const char*>(random.data()), static_cast<std::streamsize>(random.size()));
  fs::create_directories(home / "folder.vtecu");
  const drv::param_image_t image = drv::param_image;
  for (const fs::path& p : {garbage, home / "folder.vtecu"}) {
    SCOPED_TRACE(p.string());
    boxes.shown.clear();
    files.answer = p.string();
    sim->clear_frames();
    w.MenuLoadParameters->trigger();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Load error");
    for (const frame_t& f : sim->frames()) EXPECT_TRUE(is_request(f, 0x05));
    EXPECT_EQ(drv::param_image, image);
    EXPECT_EQ(sim->image(), image);
  }
}

TEST_F(MainWindow, ResetAsksFirstAndWritesTheDefaultsWithTheLearnedSamplesCleared) {
  start_sim();
  TMainForm& w = open_window();
  connect_with_f10();
  ASSERT_TRUE(drv::is_online());
  ASSERT_TRUE(QTest::qWaitFor([] { return drv::is_auto_mode(); }, 30000));
  const drv::param_image_t before = drv::param_image;
  const std::uint32_t serial = drv::get_serial_number();

  boxes.answers = {platform::id_no};
  sim->clear_frames();
  w.MenuResetECU->trigger();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "Reset settings");
  EXPECT_EQ(drv::param_image, before);
  for (const frame_t& f : sim->frames()) EXPECT_TRUE(is_request(f, 0x05));

  boxes.answers = {platform::id_yes};
  sim->clear_frames();
  w.MenuResetECU->trigger();
  const ecu_sim::counters c = sim->stats();
  EXPECT_EQ(c.to_petrol, 1u);
  EXPECT_EQ(c.to_auto, 1u);
  EXPECT_EQ(c.stores, 1u);
  EXPECT_EQ(c.clear_petrol_table + c.clear_gas_table + c.clear_petrol_grid + c.clear_gas_grid, 4u);
  EXPECT_GT(c.word_writes, 10u);
  EXPECT_EQ(sim->image(), drv::param_image);
  EXPECT_EQ(drv::get_serial_number(), serial);  // the controller's identity stays
  EXPECT_EQ(boxes.shown.size(), 2u);
}

TEST_F(MainWindow, ResetOfflineAsksNothingAndSaysThereIsNoConnection) {
  TMainForm& w = open_window();
  w.MenuResetECU->trigger();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "No connection");
  EXPECT_EQ(drv::get_serial_number(), 0u);
}

// Writing a parameter file to an adapter that has gone: the write stops at
// the first refused frame and the fitter is told, instead of a silent "done".
TEST_F(MainWindow, LoadingAFileToAVanishedAdapterStopsAndSaysSo) {
  start_sim();
  TMainForm& w = open_window();
  connect_with_f10();
  ASSERT_TRUE(drv::is_online());
  files.answer = (home / "car").string();
  press(QKeyCombination(Qt::CTRL, Qt::Key_S));
  const std::string date = platform::format_date_time("dd mmm yyyy", platform::now_local());
  const fs::path saved = home / ("car." + date + ".vtecu");
  ASSERT_TRUE(fs::exists(saved));
  // Every word differs, so a write that went on would send all of them.
  std::vector<std::uint8_t> bytes(drv::param_file_size);
  std::ifstream(saved, std::ios::binary).read(reinterpret_cast<char*>(bytes.data()), bytes.size());
  for (std::size_t i = 12; i < bytes.size(); ++i) bytes[i] ^= 0x11;
  const fs::path edited = home / "edited.vtecu";
  std::ofstream(edited, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

  // No tick may notice first: the write itself must.
  w.Timer1->stop();
  sim->unplug();
  ASSERT_TRUE(QTest::qWaitFor([&] { return sim->unplugged(); }, 60000));
  files.answer = edited.string();
  w.MenuLoadParameters->trigger();
  EXPECT_FALSE(drv::is_online());
  EXPECT_FALSE(drv::port_open);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "No connection");
  EXPECT_EQ(drv::param_image[0x8B], 1);
  EXPECT_TRUE(w.Timer1->isActive());
}

// Writes are never answered, so a write frame the controller lost to line
// noise shows only in the pages read back. A load where 1 write in 10 is lost
// sends the lost words once more and ends with the controller equal to the
// file; one where a word is lost again says so, and the pages show what the
// controller holds, not what was sent.
struct noisy_load_t {
  unsigned changed;     // words of the file that differ from the controller
  unsigned lost_first;  // of those and the marker, lost in the bulk write
  unsigned lost_again;  // of the words sent once more, lost again
};
struct NoisyLoad : MainWindow, ::testing::WithParamInterface<noisy_load_t> {};

// With every tenth write lost: 60 words and the marker are 61 writes, 6 of
// them lost, and the 6 sent again (writes 62..67) all arrive. 63 words and
// the marker lose 6 too, and the last of the 6 sent again is write 70.
INSTANTIATE_TEST_SUITE_P(EveryTenthWriteLost, NoisyLoad,
                         ::testing::Values(noisy_load_t{60, 6, 0}, noisy_load_t{63, 6, 1}));

TEST_P(NoisyLoad, LoadingAFileReadsBackAndSendsTheLostWordsAgain) {
  const noisy_load_t c = GetParam();
  {
    start_sim();
    TMainForm& w = open_window();
    connect_with_f10();
    ASSERT_TRUE(drv::is_online());
    ASSERT_TRUE(QTest::qWaitFor([] { return drv::is_auto_mode(); }, 30000));
    boxes.shown.clear();

    // Words 3, 9, 15, ...: never the marker word nor the controller's identity.
    std::vector<std::uint8_t> bytes(drv::param_file_size);
    drv::put_le_dword(bytes.data(), 1);  // the file format
    std::copy(drv::param_image.begin(), drv::param_image.end(), bytes.begin() + drv::param_file_header_size);
    std::vector<unsigned> words;
    for (unsigned k = 0; k < c.changed; ++k) {
      const unsigned word = 6 * k + 3;
      words.push_back(word);
      bytes[drv::param_file_header_size + 2 * word] ^= 0x5A;
    }
    drv::param_image_t file{};
    std::copy(bytes.begin() + drv::param_file_header_size, bytes.end(), file.begin());
    drv::put_le_word(file.data(), drv::bulk_write_marker);
    const fs::path noisy = home / ("noisy" + std::to_string(c.changed) + ".vtecu");
    std::ofstream(noisy, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

    files.answer = noisy.string();
    sim->clear_frames();
    sim->set_write_loss(10);
    w.MenuLoadParameters->trigger();
    sim->set_write_loss(0);
    EXPECT_EQ(sim->stats().lost_writes, c.lost_first + c.lost_again);

    // The frame log: the bulk write with its lost frames missing, the six
    // pages read back, the lost words sent once more, the store command, the
    // pages that held them read again.
    const std::vector<frame_t> all = sim->frames();
    const auto first_store = std::find_if(all.begin(), all.end(),
                                          [](const frame_t& f) { return f.bytes[0] == drv::cmd_store; });
    ASSERT_NE(first_store, all.end());
    std::set<unsigned> arrived;
    for (auto it = all.begin(); it != first_store; ++it)
      if ((it->bytes[0] & 0xF0) == 0xD0) arrived.insert((it->bytes[0] - drv::cmd_write_word) << 8 | it->bytes[1]);
    std::vector<unsigned> lost;
    for (unsigned word : words)
      if (!arrived.count(word)) lost.push_back(word);
    if (!arrived.count(0)) lost.insert(lost.begin(), 0);
    EXPECT_EQ(lost.size(), c.lost_first);
    auto it = first_store + 1;
    for (unsigned page = 0; page < 6; ++page, ++it) {
      ASSERT_NE(it, all.end());
      EXPECT_TRUE(is_request(*it, drv::req_param_page) && (it->bytes[2] << 8 | it->bytes[3]) == static_cast<int>(page * 128)) << page;
    }
    std::vector<unsigned> resent;
    for (; it != all.end() && (it->bytes[0] & 0xF0) == 0xD0; ++it) {
      const unsigned word = (it->bytes[0] - drv::cmd_write_word) << 8 | it->bytes[1];
      resent.push_back(word);
      EXPECT_EQ(it->bytes[2] << 8 | it->bytes[3], drv::le_word(&file[2 * word])) << word;
    }
    EXPECT_EQ(resent.size(), c.lost_first - c.lost_again);
    ASSERT_NE(it, all.end());
    EXPECT_EQ(it->bytes[0], drv::cmd_store);
    ++it;
    // The pages that held the lost words are read again.
    std::set<unsigned> lost_pages, read_again;
    for (unsigned word : lost) lost_pages.insert(word / 64);
    for (; it != all.end() && is_request(*it, drv::req_param_page); ++it)
      read_again.insert((it->bytes[2] << 8 | it->bytes[3]) / 128);
    EXPECT_EQ(read_again, lost_pages);
    ASSERT_NE(it, all.end());
    EXPECT_EQ(it->bytes[0], drv::cmd_to_auto);

    // What the window holds (and would save) is what the controller holds.
    EXPECT_EQ(drv::param_image, sim->image());
    unsigned differ = 0;
    for (unsigned i = 0; i < drv::param_image_size / 2; ++i)
      differ += drv::le_word(&sim->image()[2 * i]) != drv::le_word(&file[2 * i]);
    EXPECT_EQ(differ, c.lost_again);
    if (c.lost_again == 0) {
      EXPECT_TRUE(boxes.shown.empty());
    } else {
      ASSERT_EQ(boxes.shown.size(), 1u);
      EXPECT_EQ(boxes.shown[0].caption, "Parameters not confirmed");
      EXPECT_EQ(boxes.shown[0].style, platform::mb_ok | platform::mb_iconwarning);
    }
    EXPECT_TRUE(w.Timer1->isActive());
  }
}

// The adapter pulled in the middle of a load: "No connection", and after
// reconnecting the pages show what the controller really took.
TEST_F(MainWindow, AnAdapterPulledMidLoadSaysSoAndTheReconnectShowsTheControllersState) {
  start_sim();
  TMainForm& w = open_window();
  connect_with_f10();
  ASSERT_TRUE(drv::is_online());
  std::vector<std::uint8_t> bytes(drv::param_file_size);
  drv::put_le_dword(bytes.data(), 1);  // the file format
  for (std::size_t i = 0; i < drv::param_image_size; ++i)
    bytes[drv::param_file_header_size + i] = static_cast<std::uint8_t>(drv::param_image[i] ^ 0x5A);
  const fs::path full = home / "full.vtecu";
  std::ofstream(full, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  files.answer = full.string();
  // Twenty words into the load: the controller pulls itself out as it takes
  // the twentieth, however late any thread runs.
  sim->unplug_after_writes(20);
  w.MenuLoadParameters->trigger();
  ASSERT_TRUE(sim->unplugged());
  EXPECT_FALSE(drv::is_online());
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "No connection");

  // Plugged in again: the same controller, holding what it took.
  const ecu_sim::param_image taken = sim->image();
  const unsigned words_taken = sim->stats().word_writes;
  EXPECT_GE(words_taken, 20u);
  EXPECT_LT(words_taken, 300u);
  sim.reset();
  start_sim();
  sim->set_image(taken);
  connect_with_f10();
  ASSERT_TRUE(drv::is_online());
  EXPECT_EQ(drv::param_image, taken);
  // The cut load is said; answered No, the controller's values stay.
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[1].caption, "Change not completed");
  // Showing what it holds, half old and half new, writes nothing.
  wait_poll_ticks(w, 3);
  EXPECT_EQ(sim->stats().word_writes + sim->stats().byte_writes, 0u);
  EXPECT_EQ(sim->image(), taken);
}

// Every file dialog lists its files by the language's name for them followed
// by their pattern, once: in each language, the parameter files' save and
// load, the CSV log, the drive recording's save and the replay's open.
TEST_F(MainWindow, FileDialogsNameTheirPatternOnceInEveryLanguage) {
  start_sim();
  TMainForm& w = open_window();
  w.build_pages();
  connect_online();
  struct dialog_t {
    const char* what;
    std::function<void()> open;
    text_id_t name;
    const char* pattern;
  };
  const auto click = [&](const char* button) {
    auto* b = w.findChild<TAbColBitBtn*>(button);
    ASSERT_NE(b, nullptr) << button;
    b->clicked();
  };
  const dialog_t online[] = {
      {"parameters save", [&] { w.MenuSaveParametersClick(); }, txt::file_ecu_data, "*.vtecu"},
      {"parameters load", [&] { w.MenuLoadParametersClick(); }, txt::file_ecu_data, "*.vtecu"},
      {"CSV log", [&] { click("AbColBitBtnLogStart"); }, txt::file_log, "*.csv"},
      {"drive recording", [&] { click("AbColBitBtnRecTripStart"); }, txt::file_drive_recording, "*.vtdr"},
  };
  const dialog_t offline[] = {
      {"replay", [&] { click("AbColBitBtnPlayTripOpen"); }, txt::file_drive_recording, "*.vtdr"}};
  const char* languages[] = {"MenuEnglish",   "MenuCzech",   "MenuCroatia",  "MenuGerman",     "MenuItalian",
                             "MenuPolish",    "MenuRussian", "MenuSlovakia", "MenuSpain",      "MenuPortuguese",
                             "MenuLithuanian", "MenuGreece", "MenuThai",     "MenuUkrainian"};
  files.answer.reset();  // each dialog cancelled
  const auto check = [&](const dialog_t& d, const char* language) {
    files.requests.clear();
    d.open();
    ASSERT_EQ(files.requests.size(), 1u) << language << " " << d.what;
    const std::string name = localization.selected_language().text_utf8(d.name);
    EXPECT_FALSE(name.empty()) << language << " " << d.what;
    EXPECT_EQ(platform::filter_text(files.requests[0].filters), name + " (" + d.pattern + ")")
        << language << " " << d.what;
  };
  for (const char* language : languages) {
    item(language)->trigger();
    for (const dialog_t& d : online) check(d, language);
  }
  // The replay opens offline: online it asks first to disconnect.
  w.MenuDisconnectClick();
  ASSERT_FALSE(drv::is_online());
  for (const char* language : languages) {
    item(language)->trigger();
    for (const dialog_t& d : offline) check(d, language);
  }
  item("MenuEnglish")->trigger();
  EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace
