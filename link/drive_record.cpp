/*
 * Records snapshots of the live state in drive_samples and plays them back. capture appends the
 * current globals as one sample, and restore copies a chosen sample over those same globals, so
 * replay overwrites live readings. save writes a header of little-endian dwords followed by the
 * raw sample array. load accepts only a file that matches this layout exactly and then replaces
 * the whole list, so a change to the sample struct also changes the file format.
 */
#include "link/drive_record.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <new>
#include <stdexcept>

#include "link/blocks.h"
#include "link/connection.h"
#include "platform/date_time.h"
#include "platform/file_read.h"
#include "platform/file_write.h"

namespace drv {

std::vector<drv_exp::priv_drive_exp_data_t> drive_samples;

namespace drv_exp {

// Samples are written and read as they lie in memory.
static_assert(std::endian::native == std::endian::little, "drive files are little-endian");
static_assert(sizeof(double) == 8);

namespace {

// The start of the parameter image is also kept on its own, so a visualisation-only restore can
// bring back these 8 bytes without touching other parameters.
constexpr unsigned head_bytes = 8;

using header_t = std::array<std::uint8_t, file_header_size>;

std::uint32_t header_word(const header_t& h, unsigned k) { return le_dword(&h[4 * k]); }

void put_header_word(header_t& h, unsigned k, std::uint32_t value) {
  put_le_dword(&h[4 * k], value);
}

// Reads a whole recording of `size` bytes from `fd` and adopts it; false,
// changing nothing, when it is not one.
bool read_recording(int fd, std::uint64_t size) {
  if (size < file_header_size) return false;
  header_t header{};
  if (platform::read_up_to(fd, header.data(), header.size()) != static_cast<ssize_t>(header.size()))
    return false;
  if (header_word(header, 0) != file_format) return false;
  const std::uint32_t n = header_word(header, 3);
  // Every recording holds the sample taken at its start: one without any has
  // nothing to replay and no start time.
  if (n == 0) return false;
  // The count must account for every byte of the file before anything is allocated.
  const std::uint64_t expected = static_cast<std::uint64_t>(n) * sample_size + file_header_size;
  // The product is formed in 64 bits, so a large count cannot wrap. Both a cut-off file and one
  // with extra bytes fail here.
  if (expected != size) return false;

  // Filled locally, so a failed allocation or short read leaves the current recording in place.
  std::vector<priv_drive_exp_data_t> samples;
  try {
    samples.resize(n);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  const std::size_t bytes = static_cast<std::size_t>(n) * sample_size;
  if (bytes != 0 && platform::read_up_to(fd, samples.data(), bytes) != static_cast<ssize_t>(bytes))
    return false;

  // Reached only after every byte was read. The samples and both ident codes are replaced
  // together, and the old samples are freed on return.
  drive_samples.swap(samples);
  ident_hw_code = static_cast<std::uint8_t>(header_word(header, 1));
  ident_sw_version = static_cast<std::uint8_t>(header_word(header, 2));
  return true;
}

}  // namespace

void clear() { drive_samples.clear(); }

std::uint32_t count() { return static_cast<std::uint32_t>(drive_samples.size()); }

void capture() {
  priv_drive_exp_data_t s;
  s.time_stamp = static_cast<double>(platform::now_day_count());
  s.param_image = param_image;
  s.readings = readings;
  s.obd_data = obd_data;
  s.error_memory = error_memory;
  // The table is held as words but stored in the sample as bytes, low byte first; restore reverses
  // this.
  for (unsigned k = 0; k < mapping_table_words; ++k)
    put_le_word(&s.mapping_table[2 * k], mapping_table[k]);
  s.mapping_grid = mapping_grid;
  std::copy_n(param_image.begin(), head_bytes, s.image_head.begin());
  drive_samples.push_back(s);
}

file_result_t save(const std::string& path, std::uint32_t reserved) {
  // The header has 32 bits for the count, so a longer list is refused instead of being saved with
  // a wrapped count.
  if (drive_samples.size() > std::numeric_limits<std::uint32_t>::max()) return file_result_t::failure();
  header_t header{};
  put_header_word(header, 0, file_format);
  put_header_word(header, 1, ident_hw_code);
  put_header_word(header, 2, ident_sw_version);
  put_header_word(header, 3, count());
  put_header_word(header, 4, reserved);

  // A view of the vector's own memory, not a copy, so drive_samples must not change until the
  // write has finished.
  const std::string_view samples(reinterpret_cast<const char*>(drive_samples.data()),
                                 drive_samples.size() * sizeof(priv_drive_exp_data_t));
  return file_result_t::success_if(platform::replace_file(
      path, {std::string_view(reinterpret_cast<const char*>(header.data()), header.size()), samples}));
}

file_result_t load(const std::string& path) {
  std::uint64_t size = 0;
  const int fd = platform::open_regular_file(path, &size);
  if (fd < 0) return file_result_t::failure();
  const bool ok = read_recording(fd, size);
  ::close(fd);
  return file_result_t::success_if(ok);
}

long double time_of(std::uint32_t i) {
  return i < drive_samples.size() ? drive_samples[i].time_stamp : 0;
}

bool restore(std::uint32_t i, bool visualisation_only) {
  if (i >= drive_samples.size()) return false;
  const priv_drive_exp_data_t& s = drive_samples[i];
  readings = s.readings;
  obd_data = s.obd_data;
  error_memory = s.error_memory;
  for (unsigned k = 0; k < mapping_table_words; ++k) mapping_table[k] = le_word(&s.mapping_table[2 * k]);
  mapping_grid = s.mapping_grid;
  std::copy_n(s.image_head.begin(), head_bytes, param_image.begin());
  // A full restore replaces the whole image, but only in memory: no frame is sent from here.
  if (!visualisation_only) param_image = s.param_image;
  return true;
}

}  // namespace drv_exp
}  // namespace drv
