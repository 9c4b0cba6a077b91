#include "search_progress.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

struct RemainingCase {
  const char* name;
  double fraction;
  qint64 elapsedMilliseconds;
  const char* text;
};
void PrintTo(const RemainingCase& c, std::ostream* out) { *out << c.name; }

// Done share f after t: t * (1 - f) / f to go.
const RemainingCase kRemainingCases[] = {
    {"NothingDoneYet", 0, 5000, "time left unknown"},
    {"NoTimeYet", 0.5, 0, "time left unknown"},
    {"HalfwayAfterTenSeconds", 0.5, 10000, "about 10 s left"},
    {"EightyNineSecondsStayInSeconds", 0.1, 9889, "about 89 s left"},
    {"TwoMinutes", 0.2, 30000, "about 2 min left"},           // 120 s
    {"NinetyMinutesInHours", 0.25, 30 * 60000, "about 2 h left"},  // 90 min
    {"TwoDays", 0.5, 48 * 3600000LL, "about 2 days left"},
    {"AlmostDone", 0.999, 100, "less than a second left"},
    {"AllDone", 1, 100, "less than a second left"},
    {"WideRowsBarelyBegun", 1e-12, 1000, "more than a million days left"},
};

class RemainingTime : public ::testing::TestWithParam<RemainingCase> {};

TEST_P(RemainingTime, EstimatesFromThePaceSoFar) {
  EXPECT_EQ(RemainingTimeText(GetParam().fraction, GetParam().elapsedMilliseconds), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, RemainingTime, ::testing::ValuesIn(kRemainingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SearchProgressTextTest, ShareFitsAndTimeLeft) {
  EXPECT_EQ(SearchProgressText(SearchProgress{0.1239, 5123, 7}, 30000), QStringLiteral("12.3%, 5123 fits, about 4 min left"));  // 212 s
  // Truncated: only a finished search shows 100%.
  EXPECT_EQ(SearchProgressText(SearchProgress{0.99999, 0, 0}, 1000), QStringLiteral("99.9%, 0 fits, less than a second left"));
}

}  // namespace
}  // namespace velmora
