#include "conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velmora {
namespace {

struct LeadingCase {
  const char* name;
  const char16_t* text;
  double expected;
};
void PrintTo(const LeadingCase& c, std::ostream* out) { *out << c.name; }

class LeadingNumberTest : public ::testing::TestWithParam<LeadingCase> {};

TEST_P(LeadingNumberTest, ReadsTheNumberAtTheStart) {
  const auto value = LeadingNumber(QStringView(GetParam().text));
  ASSERT_TRUE(value.has_value());
  EXPECT_DOUBLE_EQ(*value, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LeadingNumberTest,
    ::testing::Values(LeadingCase{"BlanksThenTrailingLetters", u"  12.5abc", 12.5},
                      LeadingCase{"BlankInsideDigits", u"1 2", 12},
                      LeadingCase{"TabInsideDigits", u"18\t5", 185},
                      LeadingCase{"LineFeedInsideDigits", u"1\n5", 15},
                      LeadingCase{"SecondPointEnds", u"1.2.3", 1.2},
                      LeadingCase{"SignPointExponent", u"-.5e1", -5},
                      LeadingCase{"CommaEnds", u"1,5", 1},
                      LeadingCase{"ExponentWithoutDigits", u"12E", 12},
                      LeadingCase{"ExponentSignWithoutDigits", u"12e+", 12},
                      LeadingCase{"Empty", u"", 0},
                      LeadingCase{"Letters", u"abc", 0},
                      LeadingCase{"CarriageReturnFirst", u"\r12", 0},
                      LeadingCase{"Hexadecimal", u"&H1F", 31},
                      LeadingCase{"HexadecimalLowerCase", u"&h1f", 31},
                      LeadingCase{"Octal", u"&O17", 15},
                      LeadingCase{"PlusSign", u"+7", 7},
                      LeadingCase{"PointOnly", u".", 0},
                      LeadingCase{"TinyReadsAsZero", u"1e-400", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LeadingNumberFailure, BeyondTheDoubleRange) {
  EXPECT_FALSE(LeadingNumber(u"1e400").has_value());
  EXPECT_FALSE(LeadingNumber(u"-1e309").has_value());
  EXPECT_TRUE(LeadingNumber(u"1e308").has_value());
}

// Exponents too long for a 64-bit whole number are still far out of range, or
// far below it: reading them must neither wrap around nor read as 0.
TEST(LeadingNumberFailure, ExponentBeyondEveryWholeNumber) {
  EXPECT_FALSE(LeadingNumber(u"1e99999999999999999999").has_value());
  EXPECT_FALSE(LeadingNumber(u"-1e99999999999999999999").has_value());
  EXPECT_EQ(LeadingNumber(u".0001e-99999999999999999999"), 0.0);
  EXPECT_FALSE(WholeFromText<std::int32_t>(u"1e99999999999999999999", QLocale::c()).has_value());
  EXPECT_EQ(WholeFromText<std::int32_t>(u".0001e-99999999999999999999", QLocale::c()), 0);
  EXPECT_FALSE(SingleFromText(u"1e99999999999999999999", QLocale::c()).has_value());
}

TEST(RoundHalfEvenTest, HalvesGoToTheEvenNeighbour) {
  EXPECT_EQ(RoundHalfEven<std::int32_t>(0.5), 0);
  EXPECT_EQ(RoundHalfEven<std::int32_t>(1.5), 2);
  EXPECT_EQ(RoundHalfEven<std::int32_t>(2.5), 2);
  EXPECT_EQ(RoundHalfEven<std::int32_t>(-2.5), -2);
  EXPECT_EQ(RoundHalfEven<std::int16_t>(-0.5), 0);
  EXPECT_EQ(RoundHalfEven<double>(3.5), 4.0);
}

TEST(RoundHalfEvenTest, RangeIsTestedAfterRounding) {
  EXPECT_EQ(RoundHalfEven<std::int16_t>(32767.4), 32767);
  EXPECT_FALSE(RoundHalfEven<std::int16_t>(32767.5).has_value());
  EXPECT_EQ(RoundHalfEven<std::int16_t>(-32768.5), -32768);
  EXPECT_FALSE(RoundHalfEven<std::int16_t>(-32769).has_value());
  EXPECT_FALSE(RoundHalfEven<std::int32_t>(2147483648.0).has_value());
  EXPECT_FALSE(RoundHalfEven<std::int32_t>(std::numeric_limits<double>::quiet_NaN()).has_value());
}

struct WholeCase {
  const char* name;
  const char16_t* text;
  std::optional<std::int16_t> expected;
};
void PrintTo(const WholeCase& c, std::ostream* out) { *out << c.name; }

class WholeFromTextTest : public ::testing::TestWithParam<WholeCase> {};

TEST_P(WholeFromTextTest, ReadsTheWholeTextAsOneNumber) {
  EXPECT_EQ(WholeFromText<std::int16_t>(QStringView(GetParam().text), QLocale::c()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WholeFromTextTest,
    ::testing::Values(WholeCase{"LineEndAfter", u"7\r\n", 7}, WholeCase{"BlankAlone", u" ", std::nullopt},
                      WholeCase{"Empty", u"", std::nullopt}, WholeCase{"HalfToEvenDown", u"2.5", 2},
                      WholeCase{"HalfToEvenUp", u"3.5", 4}, WholeCase{"OutOfRange", u"32768", std::nullopt},
                      WholeCase{"TrailingLetters", u"12abc", std::nullopt},
                      WholeCase{"Negative", u"-32768", -32768}, WholeCase{"Exponent", u"1.5E2", 150},
                      WholeCase{"ExponentWithoutDigits", u"1E", std::nullopt},
                      WholeCase{"ThousandsSeparator", u"1,234", 1234},
                      WholeCase{"SeparatorAtEnd", u"12,", std::nullopt},
                      WholeCase{"SignAlone", u"-", std::nullopt}, WholeCase{"BlankInside", u"1 2", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LocaleTest, CommaLocaleReadsCommaAsDecimalSeparator) {
  const QLocale german(QLocale::German, QLocale::Germany);
  EXPECT_EQ(WholeFromText<std::int32_t>(u"2,5", german), 2);
  EXPECT_EQ(WholeFromText<std::int32_t>(u"1.234", german), 1234);
  EXPECT_EQ(SingleFromText(u"100,25", german), 100.25f);
  EXPECT_EQ(PlainNumberText(0.5, german), QStringLiteral("0,5"));
  EXPECT_EQ(NumberText(0.5), QStringLiteral(" .5"));  // always a point
  // The leading number ignores the locale: a comma ends it.
  EXPECT_EQ(LeadingNumber(u"1,5"), 1.0);
}

TEST(SingleFromTextTest, NearestSingleAndRange) {
  EXPECT_EQ(SingleFromText(u"445.99999", QLocale::c()), 446.0f);
  EXPECT_EQ(SingleFromText(u" 50.0\r", QLocale::c()), 50.0f);
  EXPECT_FALSE(SingleFromText(u"1e39", QLocale::c()).has_value());
  EXPECT_FALSE(SingleFromText(u"50.0\t1", QLocale::c()).has_value());
  EXPECT_EQ(SingleFromText(u"1e-50", QLocale::c()), 0.0f);
}

TEST(DoubleFromTextTest, TheSameTextsWithoutTheSingleRounding) {
  EXPECT_EQ(DoubleFromText(u"445.99999", QLocale::c()), 445.99999);
  EXPECT_EQ(DoubleFromText(u" 195.0878\r", QLocale::c()), 195.0878);
  EXPECT_EQ(DoubleFromText(u"195,0878", QLocale(QLocale::German, QLocale::Germany)), 195.0878);
  EXPECT_FALSE(DoubleFromText(u"50.0\t1", QLocale::c()).has_value());
  EXPECT_FALSE(DoubleFromText(u"1e400", QLocale::c()).has_value());
}

TEST(FloorTest, TowardMinusInfinity) {
  EXPECT_EQ(Floor(-8.4), -9.0);
  EXPECT_EQ(Floor(445.6f), 445.0f);
}

TEST(NumberTextTest, PlaceForTheSign) {
  EXPECT_EQ(NumberText(5), QStringLiteral(" 5"));
  EXPECT_EQ(NumberText(-5), QStringLiteral("-5"));
  EXPECT_EQ(NumberText(0), QStringLiteral(" 0"));
  EXPECT_EQ(NumberText(0.5), QStringLiteral(" .5"));
  EXPECT_EQ(NumberText(-0.25), QStringLiteral("-.25"));
  EXPECT_EQ(NumberText(1e20), QStringLiteral(" 1E+20"));
  EXPECT_EQ(NumberText(123456789012345.0), QStringLiteral(" 123456789012345"));
  EXPECT_EQ(NumberText(0.1f), QStringLiteral(" .1"));
  EXPECT_EQ(NumberText(1.5e-7), QStringLiteral(" 1.5E-07"));
}

TEST(PlainNumberTextTest, NoPlaceForTheSign) {
  EXPECT_EQ(PlainNumberText(-1), QStringLiteral("-1"));
  EXPECT_EQ(PlainNumberText(-0.0, QLocale::c()), QStringLiteral("0"));
  EXPECT_EQ(PlainNumberText(446.0, QLocale::c()), QStringLiteral("446"));
  EXPECT_EQ(PlainNumberText(0.5, QLocale::c()), QStringLiteral("0.5"));
  EXPECT_EQ(PlainNumberText(-0.5, QLocale::c()), QStringLiteral("-0.5"));
  EXPECT_EQ(PlainNumberText(2.0f / 3.0f, QLocale::c()), QStringLiteral("0.6666667"));
  EXPECT_EQ(PlainNumberText(-2.5, QLocale::c()), QStringLiteral("-2.5"));
  EXPECT_EQ(PlainNumberText(0.0001, QLocale::c()), QStringLiteral("0.0001"));
}

}  // namespace
}  // namespace velmora
