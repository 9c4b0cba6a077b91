#include "element_ranges.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::formula {
namespace {

struct RangeCase {
  const char* name;
  const char16_t* text;
  std::vector<std::tuple<const char*, int, int>> ranges;
};
void PrintTo(const RangeCase& c, std::ostream* out) { *out << c.name; }

class ParsesRanges : public ::testing::TestWithParam<RangeCase> {};

TEST_P(ParsesRanges, InOrderWritten) {
  const RangeCase& c = GetParam();
  const auto ranges = ParseElementRanges(QStringView(c.text));
  ASSERT_TRUE(ranges.ok()) << ranges.message().toStdString();
  ASSERT_EQ(ranges->size(), c.ranges.size());
  for (std::size_t i = 0; i < c.ranges.size(); ++i) {
    EXPECT_EQ((*ranges)[i].element->symbol, std::get<0>(c.ranges[i]));
    EXPECT_EQ((*ranges)[i].minimum, std::get<1>(c.ranges[i]));
    EXPECT_EQ((*ranges)[i].maximum, std::get<2>(c.ranges[i]));
  }
  EXPECT_EQ(ElementRangesText(*ranges), QString::fromUtf16(c.text));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParsesRanges,
    ::testing::Values(
        RangeCase{"Defaults", kDefaultElementRanges,
                  {{"C", 0, 100}, {"H", 0, 200}, {"N", 0, 20}, {"O", 0, 40}, {"P", 0, 5}, {"S", 0, 5}}},
        RangeCase{"Halogens", u"C0-60H0-120N0-10O0-20Cl0-5Br0-3",
                  {{"C", 0, 60}, {"H", 0, 120}, {"N", 0, 10}, {"O", 0, 20}, {"Cl", 0, 5}, {"Br", 0, 3}}},
        RangeCase{"ExactCountAndMetal", u"C1-30H2-50Fe1Na0-1", {{"C", 1, 30}, {"H", 2, 50}, {"Fe", 1, 1}, {"Na", 0, 1}}},
        RangeCase{"AnyOrder", u"O0-3C5", {{"O", 0, 3}, {"C", 5, 5}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct FaultCase {
  const char* name;
  const char16_t* text;
  const char* message;
};
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class RefusesRanges : public ::testing::TestWithParam<FaultCase> {};

TEST_P(RefusesRanges, NamingTheFault) {
  const auto ranges = ParseElementRanges(QStringView(GetParam().text));
  ASSERT_FALSE(ranges.ok());
  EXPECT_EQ(ranges.message().toStdString(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RefusesRanges,
    ::testing::Values(FaultCase{"UnknownElement", u"C0-10Xx0-2", "unknown element \"Xx\""},
                      FaultCase{"SymbolsAreCaseSensitive", u"CL0-2", "element C has no range, write it like C0-10"},
                      FaultCase{"Backwards", u"C0-100H200-0", "range of H written backwards: 200-0"},
                      FaultCase{"NoRange", u"C0-10N", "element N has no range, write it like N0-10"},
                      FaultCase{"NoUpperEnd", u"C0-", "range of C has no upper end"},
                      FaultCase{"Twice", u"C0-10H0-5C1-2", "element C given twice"},
                      FaultCase{"Blank", u"C0-10 H0-5", "expected an element symbol at \" H0-5\""},
                      FaultCase{"Empty", u"", "no elements given"},
                      FaultCase{"TooMany", u"C0-1000000", "count of C above 100000"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::formula
