// The CSV data logger without its window: the column table, the header, one
// record per frame with the seconds since the start, and the file written
// whole when logging stops. Numbers always carry '.' as the decimal point and
// ',' between fields, whatever the locale, so a spreadsheet reads them.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace diag {

// One column as the page's table gives it.
struct csv_column_def_t {
  std::uint32_t selector;  // the link's log value
  const char* name;        // short name in the header
  const char* format;      // format of the values
  const char* check_box;   // the column's selector box on the page
  std::uint32_t caption_id;
};
// The 36 columns in file order.
std::span<const csv_column_def_t> csv_columns();

// The header: the time title, then ", [NAME] caption" for each enabled column.
struct csv_header_column_t {
  const char* name;
  std::string caption;
  bool enabled;
};
std::string csv_header(const std::string& time_title, const std::vector<csv_header_column_t>& columns);

// One record: "\n" + seconds ("#0.000"), then "," + value for each enabled
// column, appended to `out`.
void append_csv_record(std::string& out, long double seconds, std::span<const csv_column_def_t> columns,
                       const std::vector<bool>& enabled, const std::function<long double(std::uint32_t)>& value_of);

class csv_logger_t {
 public:
  using clock_type = std::chrono::steady_clock;
  // Writes `text` to `path` whole (CR LF line ends already in it); false on failure.
  using writer_t = std::function<bool(const std::string& path, const std::string& text)>;

  explicit csv_logger_t(std::function<clock_type::time_point()> now = clock_type::now,
                        writer_t writer = {});

  // Starts a log to `path` with the header built from `columns` (latched
  // here). The file is created empty at once; false when it cannot be (the
  // log runs in memory all the same, and stopping tries again).
  bool start(const std::string& path, const std::string& time_title,
             const std::vector<csv_header_column_t>& columns);
  // Appends one record of the enabled columns' values; the seconds since
  // the start come from the monotonic clock.
  void record(const std::function<long double(std::uint32_t)>& value_of);
  // Ends the log and writes its file in one piece. On failure the records are
  // kept (pending()) so that save_pending can try again, to the same or to
  // another file. True when written (or when no log ran).
  bool stop();
  bool save_pending(const std::string& path);

  bool logging() const { return logging_; }
  bool pending() const { return pending_; }
  const std::string& path() const { return path_; }
  const std::string& text() const { return text_; }
  std::uint32_t record_count() const { return record_count_; }
  // Seconds of the last record.
  long double last_seconds() const { return last_seconds_; }
  // The code page the file's text is written in (the language's).
  void set_code_page(unsigned cp) { code_page_ = cp; }

 private:
  bool write(const std::string& path);

  std::function<clock_type::time_point()> now_;
  writer_t writer_;
  bool logging_ = false;
  bool pending_ = false;
  std::string path_;
  std::string text_;
  std::vector<bool> enabled_;
  clock_type::time_point start_{};
  std::uint32_t record_count_ = 0;
  long double last_seconds_ = 0;
  unsigned code_page_ = 0;
};

}  // namespace diag
