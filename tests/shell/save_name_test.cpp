// Names of saved parameter files.
#include <gtest/gtest.h>

#include "shell/save_name.h"

namespace {

// Runs a table of chosen paths through parameter_save_name with one fixed date and compares the
// whole result, folders included.
TEST(SaveName, DateGoesBeforeTheExtensionOfTheFileNameOnly) {
  struct case_t {
    const char* chosen;
    const char* saved;
  };
  // A .vtecu ending is split off and put back behind the date, while another ending stays: car.txt
  // keeps its .txt.
  const case_t cases[] = {
      {"car", "car.05 Mar 2024.vtecu"},
      {"golf.vtecu", "golf.05 Mar 2024.vtecu"},
      {"car.txt", "car.txt.05 Mar 2024.vtecu"},
      {"/home/fitter/par/car", "/home/fitter/par/car.05 Mar 2024.vtecu"},
      // Dots and the extension in folder names never count.
      {"/home/j.smith/par/car", "/home/j.smith/par/car.05 Mar 2024.vtecu"},
      {"/data/old.vtecu/car", "/data/old.vtecu/car.05 Mar 2024.vtecu"},
      {"/data/v1.2/golf.vtecu", "/data/v1.2/golf.05 Mar 2024.vtecu"},
  };
  for (const case_t& c : cases)
    EXPECT_EQ(parameter_save_name(c.chosen, "05 Mar 2024"), c.saved) << c.chosen;
}

}  // namespace
