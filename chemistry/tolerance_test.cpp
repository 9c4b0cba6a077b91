/*
 * Checks how tolerance text is read, refused and applied. Accepted texts are compared through
 * AbsoluteAt(500), which puts ppm, Da and mDa on one scale; refused texts are compared by their
 * full message. The remaining tests use a default Tolerance or call the error functions directly,
 * without the parser.
 */
#include "tolerance.h"

#include <gtest/gtest.h>

namespace velmora::chemistry {
namespace {

struct ToleranceCase {
  const char* name;
  const char* text;
  double absoluteAt500;  // worked by hand: 5 ppm of 500 is 0.0025
};
void PrintTo(const ToleranceCase& c, std::ostream* out) { *out << c.name; }

class ToleranceReading : public testing::TestWithParam<ToleranceCase> {};

TEST_P(ToleranceReading, AbsoluteWidth) {
  const auto tolerance = ParseTolerance(QString::fromUtf8(GetParam().text));
  ASSERT_TRUE(tolerance.ok()) << tolerance.message().toStdString();
  // At 500 one ppm is 0.0005, so "10 PPM" must give 0.005, the same width as "0.005Da".
  EXPECT_NEAR(tolerance->AbsoluteAt(500), GetParam().absoluteAt500, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Units, ToleranceReading,
                         testing::Values(ToleranceCase{"Ppm", "5ppm", 0.0025},
                                         ToleranceCase{"PpmWithBlankAndCase", "10 PPM", 0.005},
                                         ToleranceCase{"Dalton", "0.005Da", 0.005},
                                         ToleranceCase{"MilliDalton", "2mDa", 0.002},
                                         ToleranceCase{"HalfDalton", "0.5 da", 0.5}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FaultCase {
  const char* name;
  const char* text;
  const char* message;
};
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class ToleranceFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(ToleranceFaults, Message) {
  const auto tolerance = ParseTolerance(QString::fromUtf8(GetParam().text));
  ASSERT_FALSE(tolerance.ok());
  // Two forms of message are expected: a zero has a sentence of its own, while the other faults
  // name the tolerance and then a reason. Both quote the trimmed text, so " 0.0 mDa " appears
  // without its outer blanks.
  EXPECT_EQ(tolerance.message().toStdString(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ToleranceFaults,
    testing::Values(
        FaultCase{"MissingUnit", "5", "The tolerance \"5\" cannot be used: the unit is missing (ppm, Da or mDa)."},
        FaultCase{"UnknownUnit", "5 ppb", "The tolerance \"5 ppb\" cannot be used: \"ppb\" is not a unit (ppm, Da or mDa)."},
        FaultCase{"NoNumber", "ppm", "The tolerance \"ppm\" cannot be used: it must start with a number of zero or more."},
        FaultCase{"Negative", "-5ppm", "The tolerance \"-5ppm\" cannot be used: it must start with a number of zero or more."},
        FaultCase{"Zero", "0ppm", "\"0ppm\" allows no error at all; give more than 0"},
        FaultCase{"ZeroMilliDalton", " 0.0 mDa ", "\"0.0 mDa\" allows no error at all; give more than 0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ToleranceDefault, FivePpm) {
  const Tolerance tolerance;
  EXPECT_EQ(ToleranceText(tolerance).toStdString(), "5ppm");
  // 5 ppm of 195.087652 is 0.000975: the first distance, 0.000548, is inside and the second,
  // 0.001348, is outside.
  EXPECT_TRUE(tolerance.Accepts(195.0882, 195.087652));   // 2.8 ppm
  EXPECT_FALSE(tolerance.Accepts(195.0890, 195.087652));  // 6.9 ppm
}

TEST(ToleranceErrors, PpmAndMilliDalton) {
  // 0.001 Da at m/z 500 is 2 ppm.
  EXPECT_NEAR(ErrorPpm(500.001, 500.0), 2.0, 1e-9);
  // An observed value below the theoretical one gives a negative error: 499.999 - 500 is -0.001
  // Da, which is -1 mDa.
  EXPECT_NEAR(ErrorMilliDalton(499.999, 500.0), -1.0, 1e-9);
}

}  // namespace
}  // namespace velmora::chemistry
