// Where a batch of spectra for the workers ends: at 64 spectra or 65,536
// peaks, whichever comes first.

#include "spectrum_batches.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace velmora::cli {
namespace {

struct BatchCase {
  const char* name;
  std::vector<std::size_t> peaks;  // of each spectrum, in order
  std::vector<std::size_t> ends;   // the spectra (counting from 1) that end a batch
};
void PrintTo(const BatchCase& c, std::ostream* out) { *out << c.name; }

class SpectrumBatchSizeTest : public ::testing::TestWithParam<BatchCase> {};

TEST_P(SpectrumBatchSizeTest, EndsABatchAtItsSpectraOrPeaks) {
  const BatchCase& c = GetParam();
  SpectrumBatchSize size;
  std::vector<std::size_t> ends;
  for (std::size_t i = 0; i < c.peaks.size(); ++i)
    if (size.Full(c.peaks[i])) ends.push_back(i + 1);
  EXPECT_EQ(ends, c.ends);
}

INSTANTIATE_TEST_SUITE_P(
    Batches, SpectrumBatchSizeTest,
    ::testing::Values(BatchCase{"SixtyFourSmallSpectra", std::vector<std::size_t>(130, 10), {64, 128}},
                      BatchCase{"OneSpectrumOfAMillionPeaks", {1'000'000, 5, 1'000'000}, {1, 3}},
                      // 40,000 + 25,536 = 65,536: the second fills the batch.
                      BatchCase{"PeaksAddUpToTheMost", {40'000, 25'536, 1, 65'535, 1}, {2, 4}},
                      BatchCase{"SkippedSpectraCountAsSpectra", std::vector<std::size_t>(64, 0), {64}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::cli
