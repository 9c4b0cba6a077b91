#include "ordered_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora {
namespace {

// Uneven work, so that later inputs often finish before earlier ones.
int Work(int input) {
  volatile int spin = 0;
  for (int i = 0; i < (input % 7) * 20000; ++i) spin = spin + 1;
  return input * input;
}

class OrderedWorkTest : public ::testing::TestWithParam<int> {};

TEST_P(OrderedWorkTest, WritesEveryOutputInInputOrderWithFewInFlight) {
  const int workers = GetParam();
  std::atomic<int> submitted = 0;
  int written = 0;
  std::atomic<int> mostInFlight = 0;
  std::vector<int> outputs;
  {
    OrderedWork<int, int> work(
        workers,
        [&](int input) {
          const int inFlight = submitted.load() - written;
          if (inFlight > mostInFlight) mostInFlight = inFlight;
          return Work(input);
        },
        [&](int output) {
          outputs.push_back(output);
          ++written;
        });
    for (int i = 0; i < 500; ++i) {
      ++submitted;
      work.Submit(i);
    }
    work.Finish();
  }
  ASSERT_EQ(outputs.size(), 500u);
  for (int i = 0; i < 500; ++i) EXPECT_EQ(outputs[static_cast<std::size_t>(i)], i * i) << i;
  // The caller waits rather than run ahead of the workers.
  EXPECT_LE(mostInFlight.load(), static_cast<int>(OrderedWork<int, int>::kInFlightPerWorker) * std::max(workers, 1) + 1);
}

INSTANTIATE_TEST_SUITE_P(Workers, OrderedWorkTest, ::testing::Values(1, 2, 4, 8),
                         [](const auto& info) { return std::to_string(info.param) + "_workers"; });

// A work that throws throws on the caller's thread, after the outputs before
// it were written, and never after one that came later.
TEST(OrderedWorkFailureTest, AThrowComesBackInInputOrder) {
  for (const int workers : {1, 4}) {
    std::vector<int> outputs;
    const auto run = [&] {
      OrderedWork<int, int> work(
          workers,
          [](int input) {
            if (input == 37) throw std::runtime_error("no memory");
            return Work(input);
          },
          [&](int output) { outputs.push_back(output); });
      for (int i = 0; i < 100; ++i) work.Submit(i);
      work.Finish();
    };
    EXPECT_THROW(run(), std::runtime_error);
    ASSERT_EQ(outputs.size(), 37u) << workers;
    EXPECT_EQ(outputs.back(), 36 * 36) << workers;
  }
}

}  // namespace
}  // namespace velmora
