// Reading the controller after a connect, with its retries.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "shell/connect_read.h"

namespace {

// Stands in for the controller: each block fails a set number of times and is then delivered.
// Requests are logged before the result is known, so failed ones count as reads.
struct Reader : ::testing::Test {
  std::map<unsigned, int> page_failures;  // failures before a page is delivered
  int error_failures = 0;
  std::vector<std::string> reads;
  int steps = 0;

  controller_reader_t reader() {
    return {[this](unsigned page) {
              reads.push_back("page" + std::to_string(page));
              // A page without an entry starts at 0 and is delivered at once. With 2 the answers
              // are false, false, true, so the third request succeeds.
              return page_failures[page]-- <= 0;
            },
            [this] {
              reads.push_back("errors");
              return error_failures-- <= 0;
            },
            [this] { ++steps; }};
  }
};

TEST_F(Reader, EverythingDeliveredReadsSevenBlocksAndStepsSevenTimes) {
  EXPECT_TRUE(read_controller(reader()));
  EXPECT_EQ(reads, (std::vector<std::string>{"page0", "page1", "page2", "page3", "page4",
                                             "page5", "errors"}));
  EXPECT_EQ(steps, 7);
}

TEST_F(Reader, AMissedBlockIsAskedForTwiceMore) {
  struct case_t {
    unsigned page;  // 6 stands for the error memory
    int failures;
    bool ok;
    std::size_t reads;
    int steps;
  };
  // Three failures on page 2 give 2 + 3 = 5 reads and end the whole read, so later blocks are
  // never requested. Progress moves once per block, not per request, and also for the block that
  // fails: 3 steps here.
  for (const case_t c : {case_t{2, 1, true, 8, 7}, case_t{2, 2, true, 9, 7},
                         case_t{2, 3, false, 5, 3}, case_t{6, 2, true, 9, 7},
                         case_t{6, 3, false, 9, 7}}) {
    SCOPED_TRACE(::testing::Message() << c.page << " " << c.failures);
    page_failures.clear();
    error_failures = 0;
    reads.clear();
    steps = 0;
    if (c.page == 6)
      error_failures = c.failures;
    else
      page_failures[c.page] = c.failures;
    EXPECT_EQ(read_controller(reader()), c.ok);
    EXPECT_EQ(reads.size(), c.reads);
    EXPECT_EQ(steps, c.steps);
  }
}

}  // namespace
