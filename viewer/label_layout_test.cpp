#include "label_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::viewer {
namespace {

struct LayoutCase {
  std::string name;
  std::vector<LabelCandidate> candidates;
  std::vector<int> shown;  // in the order chosen
};
void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

class LabelLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LabelLayoutTest, ShowsTheMoreIntenseOfOverlappingLabels) {
  EXPECT_EQ(ChooseVisibleLabels(GetParam().candidates), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LabelLayoutTest,
    ::testing::Values(
        LayoutCase{"Apart", {{QRectF(0, 0, 40, 10), 5}, {QRectF(100, 0, 40, 10), 9}}, {1, 0}},
        LayoutCase{"OverlapKeepsTheStronger", {{QRectF(0, 0, 40, 10), 5}, {QRectF(30, 0, 40, 10), 9}}, {1}},
        LayoutCase{"OnlyTouching", {{QRectF(0, 0, 40, 10), 5}, {QRectF(40, 0, 40, 10), 9}}, {1, 0}},
        // The middle label loses to the left one; then the right one is free.
        LayoutCase{"ChainFreesTheThird",
                   {{QRectF(0, 0, 40, 10), 10}, {QRectF(30, 0, 40, 10), 5}, {QRectF(60, 0, 40, 10), 1}},
                   {0, 2}},
        LayoutCase{"OneAboveTheOther", {{QRectF(0, 0, 40, 10), 3}, {QRectF(10, 5, 40, 10), 3}}, {0}},
        LayoutCase{"DifferentHeightsApart", {{QRectF(0, 0, 40, 10), 3}, {QRectF(10, 20, 40, 10), 2}}, {0, 1}},
        LayoutCase{"EmptyBoxNeverShown", {{QRectF(), 100}, {QRectF(0, 0, 40, 10), 1}}, {1}},
        LayoutCase{"Nothing", {}, {}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

}  // namespace
}  // namespace velmora::viewer
