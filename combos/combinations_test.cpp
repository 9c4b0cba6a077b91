#include "combinations.h"

#include "program_folder.h"
#include "text_files.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

namespace velmora {
namespace {

// ---------------------------------------------------------------------------
// CountCombinations

struct CountCase {
  std::string name;
  std::int32_t n;
  std::int32_t k;
  std::int32_t expected;
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << "(" << c.n << ", " << c.k << ")"; }

// Pascal's triangle in 64 bits: the true counts, for the rows where the
// cancelling product must agree with them.
std::vector<std::vector<std::int64_t>> PascalTriangle(int rows) {
  std::vector<std::vector<std::int64_t>> triangle(static_cast<std::size_t>(rows) + 1);
  for (int n = 0; n <= rows; ++n) {
    auto& row = triangle[static_cast<std::size_t>(n)];
    row.assign(static_cast<std::size_t>(n) + 1, 1);
    for (int k = 1; k < n; ++k) {
      const auto& above = triangle[static_cast<std::size_t>(n) - 1];
      row[static_cast<std::size_t>(k)] = above[static_cast<std::size_t>(k) - 1] + above[static_cast<std::size_t>(k)];
    }
  }
  return triangle;
}

std::vector<CountCase> CountCases() {
  std::vector<CountCase> cases = {
      // A divisor that never divides exactly keeps its factor in the result.
      {"ThirteenEightKeepsTheUndividedFour", 13, 8, 5148},
      {"ThirtyThreeSixteenFits", 33, 16, 1166803110},
      {"ThirtyFourSixteenOverflows", 34, 16, 0},
      {"ZeroZeroIsOne", 0, 0, 1},
      {"KZeroIsOne", 10, 0, 1},
      {"NegativeKIsOne", 10, -3, 1},
      {"NegativeNCountsAsTheProductDoes", -3, 2, 6},
      {"NegativeOneThreeIsMinusOne", -1, 3, -1},
      {"KAboveNPassesThroughZero", 5, 7, 0},
      {"ZeroOneIsZero", 0, 1, 0},
      {"HugeKAboveNIsZeroAtOnce", 5, INT_MAX, 0},
      {"LargestNOneIsN", INT_MAX, 1, INT_MAX},
      {"LargestNTwoOverflows", INT_MAX, 2, 0},
      {"SmallestNOneOverflowsInNMinusK", INT_MIN, 1, 0},
      {"NearSmallestNOneIsN", INT_MIN + 1, 1, INT_MIN + 1},
      {"NegativeNWithManyFactorsOverflows", -100, 10, 0},
  };
  const auto triangle = PascalTriangle(12);
  for (int n = 0; n <= 12; ++n) {
    for (int k = 0; k <= n; ++k) {
      cases.push_back({"Binomial_" + std::to_string(n) + "_" + std::to_string(k), n, k,
                       static_cast<std::int32_t>(triangle[static_cast<std::size_t>(n)][static_cast<std::size_t>(k)])});
    }
  }
  return cases;
}

class CountCombinationsTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(CountCombinationsTest, GivesTheCancellingProduct) {
  const CountCase& c = GetParam();
  EXPECT_EQ(CountCombinations(c.n, c.k), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CountCombinationsTest, ::testing::ValuesIn(CountCases()),
                         [](const ::testing::TestParamInfo<CountCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// CombinationListing

// Every k-combination of positions 1..n in ascending tuple order, built from
// bit masks and sorted: an enumeration that shares nothing with the listing.
std::vector<std::vector<int>> PositionTuples(int n, int k) {
  std::vector<std::vector<int>> tuples;
  for (unsigned mask = 0; mask < (1u << n); ++mask) {
    if (std::popcount(mask) != k) continue;
    std::vector<int> tuple;
    for (int p = 1; p <= n; ++p)
      if (mask & (1u << (p - 1))) tuple.push_back(p);
    tuples.push_back(tuple);
  }
  std::sort(tuples.begin(), tuples.end());
  return tuples;
}

QString LineOf(const std::vector<int>& tuple, std::span<const std::int16_t> pool) {
  QStringList values;
  for (int p : tuple) values.append(QString::number(pool[static_cast<std::size_t>(p) - 1]));
  return values.join(u'\t') + QStringLiteral("\r\n");
}

struct Recorded {
  QStringList lines;
  std::vector<std::int32_t> batches;
  std::int32_t linesWritten = 0;
};

// Runs a listing over the pool; onLine, when set, runs after each line with
// the lines so far and may set the stop flag.
Recorded RunListing(std::span<const std::int16_t> pool, std::int32_t n, std::int32_t k, bool stopOnEntry = false,
                    std::function<void(Recorded&, bool&)> onLine = {},
                    std::function<void(Recorded&, bool&)> onBatch = {}) {
  Recorded recorded;
  bool stop = stopOnEntry;
  CombinationListing listing(
      pool, n, k, stop,
      [&](QStringView line) {
        recorded.lines.append(line.toString());
        if (onLine) onLine(recorded, stop);
      },
      [&](std::int32_t linesWritten) {
        recorded.batches.push_back(linesWritten);
        if (onBatch) onBatch(recorded, stop);
      });
  listing.ListCombinations(1, 1);
  recorded.linesWritten = listing.LinesWritten();
  return recorded;
}

TEST(CombinationListingTest, FourTwoWritesTheSixLinesByteForByte) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("1.txt"));
  ResultFileWriter file(path);
  ASSERT_TRUE(file.Open().ok());
  bool stop = false;
  CombinationListing listing(kNumberPool, 4, 2, stop, [&file](QStringView line) { file.Write(line); }, {});
  listing.ListCombinations(1, 1);
  ASSERT_TRUE(file.Commit().ok());

  QFile written(path);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), QByteArray("2\t7\r\n2\t10\r\n2\t13\r\n7\t10\r\n7\t13\r\n10\t13\r\n"));
  EXPECT_EQ(listing.LinesWritten(), 6);
}

struct ListingCase {
  std::string name;
  std::int32_t n;
  std::int32_t k;
  std::int32_t lines;
};
void PrintTo(const ListingCase& c, std::ostream* out) { *out << c.name; }

class CombinationListingLinesTest : public ::testing::TestWithParam<ListingCase> {};

TEST_P(CombinationListingLinesTest, ListsEveryCombinationInAscendingOrder) {
  const ListingCase& c = GetParam();
  const Recorded recorded = RunListing(kNumberPool, c.n, c.k);
  ASSERT_EQ(recorded.linesWritten, c.lines);
  ASSERT_EQ(recorded.lines.size(), c.lines);
  const auto tuples = PositionTuples(c.n, c.k);
  ASSERT_EQ(static_cast<qsizetype>(tuples.size()), recorded.lines.size());
  for (std::size_t i = 0; i < tuples.size(); ++i)
    EXPECT_EQ(recorded.lines[static_cast<qsizetype>(i)], LineOf(tuples[i], kNumberPool)) << "line " << i + 1;
  // The pool of ten never reaches a batch point.
  EXPECT_TRUE(recorded.batches.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, CombinationListingLinesTest,
                         ::testing::Values(ListingCase{"FourTwo", 4, 2, 6}, ListingCase{"TenFive", 10, 5, 252},
                                           ListingCase{"TenTen", 10, 10, 1}, ListingCase{"TenOne", 10, 1, 10},
                                           ListingCase{"TenNine", 10, 9, 10}, ListingCase{"ThreeThree", 3, 3, 1}),
                         [](const ::testing::TestParamInfo<ListingCase>& info) { return info.param.name; });

TEST(CombinationListingTest, TenTenIsOneLineOfTheWholePool) {
  const Recorded recorded = RunListing(kNumberPool, 10, 10);
  EXPECT_EQ(recorded.lines, QStringList{QStringLiteral("2\t7\t10\t13\t14\t17\t19\t20\t29\t30\r\n")});
}

// Inputs that leave the listing nothing to write: it returns without a line.
struct EmptyCase {
  std::string name;
  std::int32_t n;
  std::int32_t k;
};
void PrintTo(const EmptyCase& c, std::ostream* out) { *out << c.name; }

class CombinationListingEmptyTest : public ::testing::TestWithParam<EmptyCase> {};

TEST_P(CombinationListingEmptyTest, WritesNoLine) {
  const EmptyCase& c = GetParam();
  const Recorded recorded = RunListing(kNumberPool, c.n, c.k);
  EXPECT_TRUE(recorded.lines.isEmpty());
  EXPECT_EQ(recorded.linesWritten, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, CombinationListingEmptyTest,
                         ::testing::Values(EmptyCase{"NegativeN", -3, 2}, EmptyCase{"VeryNegativeN", INT_MIN, 10},
                                           EmptyCase{"KAboveN", 3, 5}, EmptyCase{"NBeyondThePool", 11, 2},
                                           EmptyCase{"KZero", 4, 0}, EmptyCase{"KNegative", 4, -2}),
                         [](const ::testing::TestParamInfo<EmptyCase>& info) { return info.param.name; });

TEST(CombinationListingStopTest, FlagSetOnEntryWritesNothing) {
  const Recorded recorded = RunListing(kNumberPool, 10, 5, /*stopOnEntry=*/true);
  EXPECT_TRUE(recorded.lines.isEmpty());
  EXPECT_EQ(recorded.linesWritten, 0);
}

// The flag is tested only on entry: a stop during the first line lets the
// innermost loop finish its positions, and every later call returns at once.
struct StopCase {
  std::string name;
  std::int32_t n;
  std::int32_t k;
  QStringList lines;
};
void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class CombinationListingStopAfterFirstLineTest : public ::testing::TestWithParam<StopCase> {};

TEST_P(CombinationListingStopAfterFirstLineTest, InnermostLoopRunsOut) {
  const StopCase& c = GetParam();
  const Recorded recorded = RunListing(kNumberPool, c.n, c.k, false, [](Recorded&, bool& stop) { stop = true; });
  EXPECT_EQ(recorded.lines, c.lines);
  EXPECT_EQ(recorded.linesWritten, c.lines.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CombinationListingStopAfterFirstLineTest,
    ::testing::Values(
        StopCase{"FourTwo", 4, 2, {"2\t7\r\n", "2\t10\r\n", "2\t13\r\n"}},
        StopCase{"FiveThree", 5, 3, {"2\t7\t10\r\n", "2\t7\t13\r\n", "2\t7\t14\r\n"}},
        StopCase{"TenOne", 10, 1,
                 {"2\r\n", "7\r\n", "10\r\n", "13\r\n", "14\r\n", "17\r\n", "19\r\n", "20\r\n", "29\r\n", "30\r\n"}},
        StopCase{"TenTen", 10, 10, {"2\t7\t10\t13\t14\t17\t19\t20\t29\t30\r\n"}}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return info.param.name; });

// A pool of sixteen numbers reaches the batch point: 16 choose 8 is 12870.
std::vector<std::int16_t> SixteenNumbers() {
  std::vector<std::int16_t> pool(16);
  std::iota(pool.begin(), pool.end(), std::int16_t{1});
  return pool;
}

TEST(CombinationListingBatchTest, CallsBackAtEvery8192ndLineWithTheLinesSoFar) {
  const auto pool = SixteenNumbers();
  std::vector<qsizetype> linesAtBatch;
  const Recorded recorded =
      RunListing(pool, 16, 8, false, {}, [&](Recorded& r, bool&) { linesAtBatch.push_back(r.lines.size()); });
  EXPECT_EQ(recorded.linesWritten, 12870);
  EXPECT_EQ(recorded.batches, std::vector<std::int32_t>{kLinesPerBatch});
  EXPECT_EQ(linesAtBatch, std::vector<qsizetype>{kLinesPerBatch});
}

TEST(CombinationListingBatchTest, StopFromTheBatchCallbackEndsTheInnermostLoop) {
  const auto pool = SixteenNumbers();
  const Recorded recorded = RunListing(pool, 16, 8, false, {}, [](Recorded&, bool& stop) { stop = true; });

  // After line 8192 the innermost loop writes the positions after its last
  // one, up to n, and nothing follows.
  const auto tuples = PositionTuples(16, 8);
  const std::vector<int>& atBatch = tuples[kLinesPerBatch - 1];
  const std::int32_t rest = 16 - atBatch.back();
  ASSERT_EQ(recorded.linesWritten, kLinesPerBatch + rest);
  for (std::int32_t i = 0; i < recorded.linesWritten; ++i)
    EXPECT_EQ(recorded.lines[i], LineOf(tuples[static_cast<std::size_t>(i)], pool)) << "line " << i + 1;
}

}  // namespace
}  // namespace velmora
