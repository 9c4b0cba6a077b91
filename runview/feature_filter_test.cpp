/*
 * Checks the filter from its text to its verdicts, and the exact wording of its refusals. The
 * match cases parse a text, run the result over a small fixed list of features and compare the
 * verdicts as one vector. The refusal cases parse texts that must fail and compare the whole
 * message. A new case is one more line in a table, but a new feature in the list needs a further
 * verdict in every match case.
 */
#include "feature_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::runview {
namespace {

// Sets the fields that Matches reads; the others keep the defaults of Feature.
features::Feature MakeFeature(double mz, double rt, const char* ion) {
  features::Feature feature;
  feature.mz = mz;
  feature.rt = rt;
  feature.ion = QString::fromUtf8(ion);
  return feature;
}

// Caffeine's [M+H]+ and [M+Na]+ at 312 s, and an unexplained feature.
const std::vector<features::Feature> kFeatures = {
    MakeFeature(195.0877, 312.0, "[M+H]+"),
    MakeFeature(217.0696, 312.4, "[M+Na]+"),
    MakeFeature(301.1410, 845.2, ""),
};

struct MatchCase {
  const char* name;
  const char* text;
  std::vector<bool> matches;  // of kFeatures, in order
};

// GoogleTest finds PrintTo by the argument's type and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const MatchCase& c, std::ostream* out) { *out << c.name; }

class FeatureFilterMatchTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(FeatureFilterMatchTest, LetsThroughTheFeaturesItDescribes) {
  const MatchCase& c = GetParam();
  auto filter = ParseFeatureFilter(QString::fromUtf8(c.text));
  // The assertion ends the test on a failed parse, before filter-> is used below; the message
  // shows which word was refused.
  ASSERT_TRUE(filter) << filter.message().toStdString();
  std::vector<bool> matches;
  // The verdicts are collected first and compared once, so a failure prints the whole pattern for
  // the features.
  for (const features::Feature& feature : kFeatures) matches.push_back(filter->Matches(feature));
  EXPECT_EQ(matches, c.matches);
}

// "195.08" stands for 195.075 up to 195.085, so 195.0877 is outside although it begins with the
// same digits, while "195.09" reaches from 195.085 to 195.095 and takes it in. The cases with
// included ends use the features' own values as bounds, which would fail if either end were left
// out. "RT:" in capitals shows that the prefix ignores case. The last case pairs an m/z and a time
// that different features meet, so none passes both.
INSTANTIATE_TEST_SUITE_P(
    Texts, FeatureFilterMatchTest,
    ::testing::Values(MatchCase{"Empty", "", {true, true, true}},
                      MatchCase{"Blanks", "  \t ", {true, true, true}},
                      MatchCase{"MzToTwoDecimals", "195.09", {true, false, false}},
                      MatchCase{"MzToTwoDecimalsBelowItsRounding", "195.08", {false, false, false}},
                      MatchCase{"WholeMz", "217", {false, true, false}},
                      MatchCase{"MzRange", "190-220", {true, true, false}},
                      MatchCase{"MzRangeEndsIncluded", "195.0877-217.0696", {true, true, false}},
                      MatchCase{"MzRangeWithPrefix", "mz:300-302", {false, false, true}},
                      MatchCase{"RtRange", "rt:300-320", {true, true, false}},
                      MatchCase{"RtRangeEndsIncluded", "RT:312.4-845.2", {false, true, true}},
                      MatchCase{"IonText", "Na", {false, true, false}},
                      MatchCase{"IonTextCaseIgnored", "[m+h]+", {true, false, false}},
                      MatchCase{"AllWordsMustMatch", "rt:300-320 [M+H]+", {true, false, false}},
                      MatchCase{"NoFeatureMatchesBoth", "217 rt:800-900", {false, false, false}}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
  const char* name;
  const char* text;
  const char* message;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class FeatureFilterRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(FeatureFilterRefusalTest, NamesTheWordThatDoesNotRead) {
  // The text is parsed only; a refusal must come from the parser, before a feature is looked at.
  auto filter = ParseFeatureFilter(QString::fromUtf8(GetParam().text));
  ASSERT_FALSE(filter);
  EXPECT_EQ(filter.message().toStdString(), GetParam().message);
}

// "195-" and "195..1" are made of digits, points and a dash, so they must be refused as numbers
// and not pass as ion texts that match nothing. "rt:320-300" has two good numbers and fails on
// their order alone.
INSTANTIATE_TEST_SUITE_P(
    Texts, FeatureFilterRefusalTest,
    ::testing::Values(
        RefusalCase{"RtWithoutRange", "rt:abc", "Filter: \"rt:abc\" is not a range of seconds such as rt:300-360"},
        RefusalCase{"RtRangeBackwards", "rt:320-300", "Filter: \"rt:320-300\" is not a range of seconds such as rt:300-360"},
        RefusalCase{"MzRangeOpen", "195-", "Filter: \"195-\" is not an m/z range such as 195-196"},
        RefusalCase{"MzTwoPoints", "195..1", "Filter: \"195..1\" is not an m/z such as 195.09"},
        RefusalCase{"MzPrefixWithoutNumber", "mz:na", "Filter: \"mz:na\" is not an m/z such as 195.09"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::runview
