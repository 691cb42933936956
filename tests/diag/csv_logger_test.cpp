/*
 * Tests the CSV logger's column table, its exact text, and what becomes of the records when a save
 * fails. The fixture supplies a temporary folder, a clock moved by hand and a full set of enabled
 * columns. A test starts a log, advances the clock, records values and usually stops, then
 * compares the file or the text caught by a writer of its own.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>

#include "diag/csv_logger.h"
#include "platform/float_format.h"

namespace {

namespace fs = std::filesystem;
using clock_type = diag::csv_logger_t::clock_type;

// A hand-set monotonic clock.
struct fake_clock_t {
  clock_type::time_point now{};
  void advance_ms(int ms) { now += std::chrono::milliseconds(ms); }
};

// A locale whose numbers are written with a decimal comma, as in much of Europe.
struct comma_numpunct : std::numpunct<char> {
  // With this facet a stream writes 1235 as 1.235 and 0.08 as 0,08, so output that follows the
  // locale shows up in the comparison.
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

struct CsvLogger : ::testing::Test {
  // The process id keeps test processes running side by side out of each other's folder, which
  // TearDown deletes whole.
  fs::path dir = fs::temp_directory_path() / ("talvor_csv_" + std::to_string(::getpid()));
  fake_clock_t clock;
  std::vector<diag::csv_header_column_t> columns;

  void SetUp() override {
    fs::create_directories(dir);
    for (const diag::csv_column_def_t& c : diag::csv_columns())
      columns.push_back({c.name, "caption " + std::to_string(c.selector), true});
  }
  void TearDown() override { fs::remove_all(dir); }

  // The clock is read through `this` at each call, so advance_ms also acts on a logger already
  // made. The logger must not outlive the fixture.
  diag::csv_logger_t logger(diag::csv_logger_t::writer_t w = {}) {
    return diag::csv_logger_t([this] { return clock.now; }, std::move(w));
  }

  // Binary mode keeps CR LF as written on platforms that would translate it.
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// Selector 4 gives 1238.5 and selector 5 gives -0.625, expected as -0.63. Selector 1 gives -0.125,
// which a whole-number column is expected to show as 0 without a sign.
long double value_of(std::uint32_t selector) {
  // Whole, half-way and negative values in turn.
  switch (selector % 4) {
    case 0: return 1234.5L + selector;
    case 1: return -0.125L * selector;
    case 2: return 2.005L;
    default: return 0;
  }
}

// Selector and position must agree, since other tests pick a column by its selector, such as
// columns[18] for RPM.
TEST_F(CsvLogger, ColumnTableInFileOrder) {
  const auto cols = diag::csv_columns();
  ASSERT_EQ(cols.size(), 36u);
  for (std::size_t i = 0; i < cols.size(); ++i) EXPECT_EQ(cols[i].selector, i);
  EXPECT_STREQ(cols[2].name, "INJP1");
  EXPECT_STREQ(cols[17].name, "INJG8");
  EXPECT_STREQ(cols[35].name, "ERR");
}

TEST_F(CsvLogger, HeaderAndRecordsUseCommaAndPointWhateverTheLocale) {
  // Under a comma-decimal locale, program-wide and in the C++ library.
  const std::locale old = std::locale::global(std::locale(std::locale::classic(), new comma_numpunct));
  platform::set_decimal_separator(',');
  const fs::path path = dir / "trip.csv";
  auto log = logger();
  ASSERT_TRUE(log.start(path.string(), "time [s]", columns));
  EXPECT_TRUE(fs::exists(path));  // there, empty, from the start
  clock.advance_ms(80);
  log.record(value_of);
  clock.advance_ms(1000);
  log.record(value_of);
  ASSERT_TRUE(log.stop());
  platform::set_decimal_separator('.');
  std::locale::global(old);

  const std::string text = read(path);
  // With no line end at all this compares npos with npos + 1, which is 0, and fails as well.
  ASSERT_EQ(text.find('\n', 0), text.find("\r\n") + 1) << "lines end in CR LF";
  std::vector<std::string> lines;
  std::size_t at = 0;
  // The text after the last CR LF is pushed too, so a trailing line break would give a fourth,
  // empty line.
  while (true) {
    const std::size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 2;
  }
  ASSERT_EQ(lines.size(), 3u) << "no line break after the last record";
  EXPECT_TRUE(lines[0].starts_with("time [s], [PTIME] caption 0, [GTIME] caption 1, [INJP1] caption 2, ")) << lines[0];
  EXPECT_TRUE(lines[0].ends_with(", [ERR] caption 35")) << lines[0];
  // Record: seconds, then PTIME (#0) = 1234.5 -> 1235, GTIME (#0) -0.125 -> -0,
  // INJP1 (#0.00) 2.005 -> 2.01, INJP2 0.00, INJP3 1238.50 ...
  EXPECT_TRUE(lines[1].starts_with("0.080,1235,0,2.01,0.00,1238.50,-0.63,2.01,0.00,")) << lines[1];
  EXPECT_TRUE(lines[2].starts_with("1.080,1235,")) << lines[2];
  for (const std::string& l : {lines[1], lines[2]}) {
    // Seconds and 36 columns make 37 fields and 36 commas; a decimal comma would raise the count.
    EXPECT_EQ(std::count(l.begin(), l.end(), ','), 36) << l;
    EXPECT_EQ(l.find(' '), std::string::npos) << l;
  }
}

TEST_F(CsvLogger, UncheckedColumnsAreLeftOutOfHeaderAndRecords) {
  for (auto& c : columns) c.enabled = false;
  columns[18].enabled = true;  // RPM
  const fs::path path = dir / "rpm.csv";
  auto log = logger();
  ASSERT_TRUE(log.start(path.string(), "time [s]", columns));
  clock.advance_ms(1500);
  // The 99 would show up if a disabled column were written.
  log.record([](std::uint32_t s) { return s == 18 ? 812.4L : 99.0L; });
  ASSERT_TRUE(log.stop());
  EXPECT_EQ(read(path), "time [s], [RPM] caption 18\r\n1.500,812");
}

TEST_F(CsvLogger, StoppedBeforeAnyRecordHoldsTheHeaderAlone) {
  for (auto& c : columns) c.enabled = c.name == std::string("VDC");
  const fs::path path = dir / "empty.csv";
  auto log = logger();
  log.start(path.string(), "time [s]", columns);
  ASSERT_TRUE(log.stop());
  // The line break comes before a record, not after the header, so a log without records ends in
  // the caption.
  EXPECT_EQ(read(path), "time [s], [VDC] caption 25");
}

TEST_F(CsvLogger, AFailedSaveKeepsTheRecordsForAnotherTry) {
  int writes = 0;
  bool fail = true;
  std::string written;
  // Captures by reference, so clearing `fail` later lets the same logger succeed. The three writes
  // are the one from stop and two from save_pending.
  auto log = logger([&](const std::string&, const std::string& text) {
    ++writes;
    if (fail) return false;
    written = text;
    return true;
  });
  for (auto& c : columns) c.enabled = c.name == std::string("RPM");
  log.start((dir / "a.csv").string(), "t", columns);
  clock.advance_ms(250);
  log.record([](std::uint32_t) { return 900.0L; });
  EXPECT_FALSE(log.stop());
  EXPECT_FALSE(log.logging());
  EXPECT_TRUE(log.pending());
  EXPECT_EQ(log.record_count(), 1u);
  EXPECT_FALSE(log.save_pending((dir / "b.csv").string()));
  EXPECT_TRUE(log.pending());
  fail = false;
  EXPECT_TRUE(log.save_pending((dir / "c.csv").string()));
  EXPECT_FALSE(log.pending());
  EXPECT_EQ(written, "t, [RPM] caption 18\r\n0.250,900");
  EXPECT_EQ(writes, 3);
}

TEST_F(CsvLogger, AFileThatCannotBeMadeIsReportedAtTheStart) {
  auto log = logger();
  EXPECT_FALSE(log.start((dir / "no such folder" / "x.csv").string(), "t", columns));
  EXPECT_TRUE(log.logging());  // the log runs in memory all the same
  // Recording goes on after the failed start, and stop fails on the same path, so the records stay
  // pending until a path that works is given.
  log.record(value_of);
  EXPECT_FALSE(log.stop());
  EXPECT_TRUE(log.pending());
  EXPECT_TRUE(log.save_pending((dir / "x.csv").string()));
  EXPECT_TRUE(fs::exists(dir / "x.csv"));
}

TEST_F(CsvLogger, SecondsComeFromTheMonotonicClock) {
  auto log = logger([](const std::string&, const std::string&) { return true; });
  log.start((dir / "m.csv").string(), "t", columns);
  // 1 h 2 min 3.004 s, expected as plain seconds: 3723.004. The text is read while the log is
  // still running.
  clock.advance_ms(3723004);
  log.record(value_of);
  EXPECT_NEAR(static_cast<double>(log.last_seconds()), 3723.004, 1e-9);
  EXPECT_EQ(log.text().substr(log.text().find('\n') + 1, 9), "3723.004,");
}

}  // namespace
