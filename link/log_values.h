// The values of the CSV log's columns, by column number.
#pragma once

#include <cstdint>

namespace drv {

inline constexpr std::uint32_t log_value_count = 36;

// 0, 1 work times (s); 2-9 petrol and 10-17 gas injection time of cylinders
// 1-8 (ms); 18 rpm; 19 gas and 20 reducer temperature; 21 gas, 22 manifold and
// 23 differential pressure; 24 level, 25 supply and 26 lambda voltage; 27 short
// and 28 long trim; 29 OBD, 30 pressure, 31 differential-pressure, 32 gas- and
// 33 reducer-temperature and 34 total correction; 35 live error count.
// Any other id gives 0.
long double get_log_value(std::uint32_t id);

}  // namespace drv
