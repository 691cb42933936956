/*
 * Builds the log as one growing string in memory: start lays down the header, each record appends
 * a line, and stop converts the text and hands it to the writer in a single call. Between those
 * two calls the disk holds only the empty file that start made. When the writer fails, the text
 * stays in memory and save_pending can try again, under the same path or another.
 */
#include "diag/csv_logger.h"

#include <fcntl.h>
#include <unistd.h>

#include "lang/text_ids.h"
#include "platform/code_page.h"
#include "platform/file_write.h"
#include "platform/float_format.h"

namespace diag {

namespace {

// The order here is the field order of every record, and the flags latched at start are matched to
// it by position. Each selector equals its row's index, so a new column belongs at the end, with
// the next number.
constexpr csv_column_def_t columns[] = {
    {0, "PTIME", "#0", "CheckBoxPetTime", txt::value_petrol_time},
    {1, "GTIME", "#0", "CheckBoxGazTime", txt::value_gas_time},
    {2, "INJP1", "#0.00", "CheckBoxIB1", txt::value_petrol_inj_1},
    {3, "INJP2", "#0.00", "CheckBoxIB2", txt::value_petrol_inj_2},
    {4, "INJP3", "#0.00", "CheckBoxIB3", txt::value_petrol_inj_3},
    {5, "INJP4", "#0.00", "CheckBoxIB4", txt::value_petrol_inj_4},
    {6, "INJP5", "#0.00", "CheckBoxIB5", txt::value_petrol_inj_5},
    {7, "INJP6", "#0.00", "CheckBoxIB6", txt::value_petrol_inj_6},
    {8, "INJP7", "#0.00", "CheckBoxIB7", txt::value_petrol_inj_7},
    {9, "INJP8", "#0.00", "CheckBoxIB8", txt::value_petrol_inj_8},
    {10, "INJG1", "#0.00", "CheckBoxG1", txt::value_gas_inj_1},
    {11, "INJG2", "#0.00", "CheckBoxG2", txt::value_gas_inj_2},
    {12, "INJG3", "#0.00", "CheckBoxG3", txt::value_gas_inj_3},
    {13, "INJG4", "#0.00", "CheckBoxG4", txt::value_gas_inj_4},
    {14, "INJG5", "#0.00", "CheckBoxG5", txt::value_gas_inj_5},
    {15, "INJG6", "#0.00", "CheckBoxG6", txt::value_gas_inj_6},
    {16, "INJG7", "#0.00", "CheckBoxG7", txt::value_gas_inj_7},
    {17, "INJG8", "#0.00", "CheckBoxG8", txt::value_gas_inj_8},
    {18, "RPM", "#0", "CheckBoxRpm", txt::value_rpm},
    {19, "TGAS", "#0", "CheckBoxTg", txt::value_gas_temp},
    {20, "TRED", "#0", "CheckBoxTr", txt::value_reducer_temp},
    {21, "PRABS", "#0.00", "CheckBoxPresGhPa", txt::value_abs_pressure},
    {22, "PRCOL", "#0.00", "CheckBoxPresMafhPa", txt::value_vacuum},
    {23, "PRDIF", "#0.00", "CheckBoxDifPresHPa", txt::value_gas_pressure},
    {24, "FLVL", "#0.00", "CheckBoxGazLev", txt::value_gas_level},
    {25, "VDC", "#0.00", "CheckBoxVDC", txt::value_dc_voltage},
    {26, "LAMBD", "#0.00", "CheckBoxLambda1", txt::value_lambda},
    {27, "CSTR", "#0.00", "CheckBoxCorShort", txt::value_short_trim},
    {28, "CLTR", "#0.00", "CheckBoxCorLong", txt::value_long_trim},
    {29, "COBD", "#0.00", "CheckBoxObdCor", txt::value_obd_correction},
    {30, "CPRES", "#0.00", "CheckBoxCorP", txt::value_pressure_corr},
    {31, "CPDIF", "#0.00", "CheckBoxCorDiffP", txt::value_gas_pressure_corr},
    {32, "CTGAS", "#0.00", "CheckBoxCorTg", txt::value_gas_temp_corr},
    {33, "CTRED", "#0.00", "CheckBoxCorTr", txt::value_reducer_temp_corr},
    {34, "CTOT", "#0.00", "CheckBoxCorAll", txt::value_total_corr},
    {35, "ERR", "#0", "CheckBoxErrors", txt::value_error_count},
};

// "\n" goes out as CR LF.
std::string with_crlf(const std::string& text) {
  std::string out;
  // Leaves room for the added CRs: 6400 bytes of text reserve 6516, enough for 116 line ends
  // before the string must grow.
  out.reserve(text.size() + text.size() / 64 + 16);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

bool write_whole(const std::string& path, const std::string& text) {
  return platform::replace_file(path, {text});
}

}  // namespace

std::span<const csv_column_def_t> csv_columns() { return columns; }

// With the title "t" and only RPM enabled, captioned "Speed", this gives "t, [RPM] Speed". No line
// end follows, because each record brings its own in front.
std::string csv_header(const std::string& time_title, const std::vector<csv_header_column_t>& cols) {
  std::string h = time_title;
  for (const csv_header_column_t& c : cols)
    if (c.enabled) h += ", [" + std::string(c.name) + "] " + c.caption;
  return h;
}

void append_csv_record(std::string& out, long double seconds, std::span<const csv_column_def_t> cols,
                       const std::vector<bool>& enabled, const std::function<long double(std::uint32_t)>& value_of) {
  out += '\n';
  out += platform::format_float("#0.000", seconds, '.');
  for (std::size_t i = 0; i < cols.size(); ++i) {
    // A column beyond the end of the flags counts as enabled, so an empty vector writes them all.
    if (i < enabled.size() && !enabled[i]) continue;
    out += ',';
    out += platform::format_float(cols[i].format, value_of(cols[i].selector), '.');
  }
}

csv_logger_t::csv_logger_t(std::function<clock_type::time_point()> now, writer_t writer)
    : now_(std::move(now)), writer_(writer ? std::move(writer) : writer_t(write_whole)) {}

bool csv_logger_t::start(const std::string& path, const std::string& time_title,
                         const std::vector<csv_header_column_t>& cols) {
  path_ = path;
  pending_ = false;
  enabled_.clear();
  // The flags are kept by position, so `cols` must come in the order of the column table or values
  // land under the wrong titles.
  for (const csv_header_column_t& c : cols) enabled_.push_back(c.enabled);
  // Replaces whatever text was held, including records of an earlier log still waiting to be
  // saved.
  text_ = csv_header(time_title, cols);
  // Room for a long drive, so that the log seldom moves while it grows.
  text_.reserve(1u << 20);
  record_count_ = 0;
  last_seconds_ = 0;
  start_ = now_();
  logging_ = true;
  // The file is there (empty) from the start, as the fitter expects.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  // Logging is already on here, so false reports only the file; records still gather.
  if (fd < 0) return false;
  return ::close(fd) == 0;
}

void csv_logger_t::record(const std::function<long double(std::uint32_t)>& value_of) {
  if (!logging_) return;
  // Taken before any value is fetched, so slow reads don't shift this record's time.
  const auto elapsed = std::chrono::duration<long double>(now_() - start_).count();
  last_seconds_ = elapsed;
  append_csv_record(text_, elapsed, columns, enabled_, value_of);
  ++record_count_;
}

bool csv_logger_t::write(const std::string& path) {
  // Code page 0 leaves the text as it is. text_ itself is never converted, so a retry starts from
  // the same records.
  const std::string body = code_page_ ? platform::utf8_to_code_page(text_, code_page_) : text_;
  return writer_(path, with_crlf(body));
}

bool csv_logger_t::stop() {
  if (!logging_) return true;
  // Cleared before the write, so no record is added after a failed stop. A second stop then
  // returns true without writing, while pending() stays true.
  logging_ = false;
  if (write(path_)) {
    text_.clear();
    record_count_ = 0;
    return true;
  }
  pending_ = true;
  return false;
}

bool csv_logger_t::save_pending(const std::string& path) {
  if (!pending_) return true;
  if (!write(path)) return false;
  // The path changes only after a successful write; until then path() names the earlier file.
  path_ = path;
  pending_ = false;
  text_.clear();
  record_count_ = 0;
  return true;
}

}  // namespace diag
