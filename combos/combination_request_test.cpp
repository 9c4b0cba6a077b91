#include "combination_request.h"

#include "combinations.h"
#include "message_texts.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

struct AcceptedCase {
  std::string name;
  QString text1;
  QString text2;
  std::int32_t n;
  std::int32_t k;
  std::int32_t count;
};
void PrintTo(const AcceptedCase& c, std::ostream* out) { *out << c.name; }

class ReadCombinationRequestAcceptsTest : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(ReadCombinationRequestAcceptsTest, ReadsBothBoxesAndCounts) {
  const AcceptedCase& c = GetParam();
  const auto request = ReadCombinationRequest(c.text1, c.text2, kNumberPool.size(), QLocale::c());
  ASSERT_TRUE(request.ok()) << request.message().toStdString();
  EXPECT_EQ(request->totalNumbers, c.n);
  EXPECT_EQ(request->pickCount, c.k);
  EXPECT_EQ(request->count, c.count);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadCombinationRequestAcceptsTest,
    ::testing::Values(AcceptedCase{"FourTwo", "4", "2", 4, 2, 6},
                      AcceptedCase{"TenFive", "10", "5", 10, 5, 252},
                      AcceptedCase{"TenTen", "10", "10", 10, 10, 1},
                      AcceptedCase{"BlanksAroundTheNumbers", " 10 ", "\t1\r\n", 10, 1, 10},
                      AcceptedCase{"HalfRoundsDownToEven", "4", "2.5", 4, 2, 6},
                      AcceptedCase{"HalfRoundsUpToEven", "10", "3.5", 10, 4, 210},
                      // Allowed through: its listing holds no line.
                      AcceptedCase{"NegativeNWithACount", "-3", "2", -3, 2, 6},
                      AcceptedCase{"NegativeNWithKAtThePoolSize", "-1", "10", -1, 10, 1}),
    [](const ::testing::TestParamInfo<AcceptedCase>& info) { return info.param.name; });

struct RefusedCase {
  std::string name;
  QString text1;
  QString text2;
  QString message;
  // A number that cannot be read is the input's fault; a number the pool
  // cannot serve is refused.
  FailureKind kind = FailureKind::kRefused;
};
void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class ReadCombinationRequestRefusesTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(ReadCombinationRequestRefusesTest, NamesWhatIsWrong) {
  const RefusedCase& c = GetParam();
  const auto request = ReadCombinationRequest(c.text1, c.text2, kNumberPool.size(), QLocale::c());
  ASSERT_FALSE(request.ok());
  EXPECT_EQ(request.message(), c.message);
  EXPECT_EQ(request.failure().kind, c.kind);
}

constexpr FailureKind kUnreadable = FailureKind::kInvalidInput;
const QString kTooMany = QStringLiteral("结果太多，请不要尝试了！");

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadCombinationRequestRefusesTest,
    ::testing::Values(
        RefusedCase{"BoxesAsTheWindowStarts", "Text1", "Text2", NumberFailureMessage("Text1", "Text1"), kUnreadable},
        RefusedCase{"SecondBoxNotANumber", "4", "Text2", NumberFailureMessage("Text2", "Text2"), kUnreadable},
        RefusedCase{"EmptyFirstBox", "", "2", NumberFailureMessage("Text1", ""), kUnreadable},
        RefusedCase{"FirstBoxBeyond32Bits", "3000000000", "2", NumberFailureMessage("Text1", "3000000000"),
                    kUnreadable},
        RefusedCase{"SecondBoxBeyond32Bits", "4", "3000000000", NumberFailureMessage("Text2", "3000000000"),
                    kUnreadable},
        RefusedCase{"NAboveThePool", "11", "3", "Text1: \"11\" asks for 11 numbers, but the pool holds only 10."},
        // Refused before counting, though the count alone would overflow.
        RefusedCase{"NAboveThePoolBeforeTheCount", "34", "16",
                    "Text1: \"34\" asks for 34 numbers, but the pool holds only 10."},
        RefusedCase{"NAboveThePoolBeforeKBelowOne", "11", "0",
                    "Text1: \"11\" asks for 11 numbers, but the pool holds only 10."},
        RefusedCase{"KZero", "10", "0", "Text2: \"0\" gives 0 numbers in each combination; it must be at least 1."},
        RefusedCase{"KNegative", "10", "-3",
                    "Text2: \"-3\" gives -3 numbers in each combination; it must be at least 1."},
        RefusedCase{"KRoundsToZero", "10", "0.5",
                    "Text2: \"0.5\" gives 0 numbers in each combination; it must be at least 1."},
        RefusedCase{"KAboveThePoolWithNegativeN", "-2", "11",
                    "Text2: \"11\" asks for 11 numbers in each combination, but the pool holds only 10."},
        RefusedCase{"KAboveN", "5", "7", kTooMany}, RefusedCase{"ZeroOne", "0", "1", kTooMany},
        RefusedCase{"KAboveNAndThePool", "5", "11", kTooMany},
        RefusedCase{"HugeKAboveN", "0", "2147483647", kTooMany},
        RefusedCase{"NegativeNOverflows", "-100", "10", kTooMany}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

}  // namespace
}  // namespace velmora
