#include "diag/csv_logger.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/code_page.h"
#include "platform/file_write.h"
#include "platform/float_format.h"

namespace diag {

namespace {

constexpr csv_column_def_t columns[] = {
    {0, "PTIME", "#0", "CheckBoxPetTime", 103160},
    {1, "GTIME", "#0", "CheckBoxGazTime", 103161},
    {2, "INJP1", "#0.00", "CheckBoxIB1", 103144},
    {3, "INJP2", "#0.00", "CheckBoxIB2", 103145},
    {4, "INJP3", "#0.00", "CheckBoxIB3", 103146},
    {5, "INJP4", "#0.00", "CheckBoxIB4", 103147},
    {6, "INJP5", "#0.00", "CheckBoxIB5", 103148},
    {7, "INJP6", "#0.00", "CheckBoxIB6", 103149},
    {8, "INJP7", "#0.00", "CheckBoxIB7", 103150},
    {9, "INJP8", "#0.00", "CheckBoxIB8", 103151},
    {10, "INJG1", "#0.00", "CheckBoxG1", 103152},
    {11, "INJG2", "#0.00", "CheckBoxG2", 103153},
    {12, "INJG3", "#0.00", "CheckBoxG3", 103154},
    {13, "INJG4", "#0.00", "CheckBoxG4", 103155},
    {14, "INJG5", "#0.00", "CheckBoxG5", 103156},
    {15, "INJG6", "#0.00", "CheckBoxG6", 103157},
    {16, "INJG7", "#0.00", "CheckBoxG7", 103158},
    {17, "INJG8", "#0.00", "CheckBoxG8", 103159},
    {18, "RPM", "#0", "CheckBoxRpm", 103162},
    {19, "TGAS", "#0", "CheckBoxTg", 103163},
    {20, "TRED", "#0", "CheckBoxTr", 103164},
    {21, "PRABS", "#0.00", "CheckBoxPresGhPa", 103165},
    {22, "PRCOL", "#0.00", "CheckBoxPresMafhPa", 103166},
    {23, "PRDIF", "#0.00", "CheckBoxDifPresHPa", 103167},
    {24, "FLVL", "#0.00", "CheckBoxGazLev", 103168},
    {25, "VDC", "#0.00", "CheckBoxVDC", 103169},
    {26, "LAMBD", "#0.00", "CheckBoxLambda1", 103170},
    {27, "CSTR", "#0.00", "CheckBoxCorShort", 103171},
    {28, "CLTR", "#0.00", "CheckBoxCorLong", 103172},
    {29, "COBD", "#0.00", "CheckBoxObdCor", 103173},
    {30, "CPRES", "#0.00", "CheckBoxCorP", 103174},
    {31, "CPDIF", "#0.00", "CheckBoxCorDiffP", 103175},
    {32, "CTGAS", "#0.00", "CheckBoxCorTg", 103176},
    {33, "CTRED", "#0.00", "CheckBoxCorTr", 103177},
    {34, "CTOT", "#0.00", "CheckBoxCorAll", 103178},
    {35, "ERR", "#0", "CheckBoxErrors", 103179},
};

// "\n" goes out as CR LF.
std::string with_crlf(const std::string& text) {
  std::string out;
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
  for (const csv_header_column_t& c : cols) enabled_.push_back(c.enabled);
  text_ = csv_header(time_title, cols);
  // Room for a long drive, so that the log seldom moves while it grows.
  text_.reserve(1u << 20);
  record_count_ = 0;
  last_seconds_ = 0;
  start_ = now_();
  logging_ = true;
  // The file is there (empty) from the start, as the fitter expects.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  return ::close(fd) == 0;
}

void csv_logger_t::record(const std::function<long double(std::uint32_t)>& value_of) {
  if (!logging_) return;
  const auto elapsed = std::chrono::duration<long double>(now_() - start_).count();
  last_seconds_ = elapsed;
  append_csv_record(text_, elapsed, columns, enabled_, value_of);
  ++record_count_;
}

bool csv_logger_t::write(const std::string& path) {
  const std::string body = code_page_ ? platform::utf8_to_code_page(text_, code_page_) : text_;
  return writer_(path, with_crlf(body));
}

bool csv_logger_t::stop() {
  if (!logging_) return true;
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
  path_ = path;
  pending_ = false;
  text_.clear();
  record_count_ = 0;
  return true;
}

}  // namespace diag
