/*
 * Runs ReadFeatureSettings on the untouched defaults, on a full set of typed values and on a table
 * of texts that must be refused. Each refused case changes one field of the default texts, so the
 * expected message can only come from that field. Messages are compared whole, so a new wording in
 * the reader, or in the tolerance parser whose message it passes on, has to be repeated here.
 */
#include "feature_settings.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora::features {
namespace {

TEST(FeatureSettings, DefaultsForHighResolutionData) {
  const auto settings = ReadFeatureSettings({});
  ASSERT_TRUE(settings) << settings.message().toStdString();
  EXPECT_EQ(settings->mode, spectra::Polarity::kUnknown);
  EXPECT_DOUBLE_EQ(settings->tolerance.value, 10);
  EXPECT_EQ(settings->tolerance.unit, chemistry::Tolerance::Unit::kPpm);
  EXPECT_FALSE(settings->rtFrom);
  EXPECT_FALSE(settings->rtTo);
  EXPECT_DOUBLE_EQ(settings->minIntensity, 0);
  EXPECT_EQ(settings->minScans, 5);
  EXPECT_DOUBLE_EQ(settings->minSnr, 3);
  // No typed text sets this one: it is the default of FeatureSettings, which the reader leaves
  // alone.
  EXPECT_EQ(settings->maxGap, 2);
}

TEST(FeatureSettings, ReadTheTypedValues) {
  FeatureSettingsText text;
  text.mode = "negative";
  text.tolerance = "5 mDa";
  text.rt = "2min-12.5min";
  text.minIntensity = "1e4";
  text.minScans = "8";
  text.minSnr = "10";
  const auto settings = ReadFeatureSettings(text);
  ASSERT_TRUE(settings) << settings.message().toStdString();
  EXPECT_EQ(settings->mode, spectra::Polarity::kNegative);
  // 5 mDa is 0.005 Da at m/z 300 as at any other, since the unit is absolute; a ppm tolerance
  // would grow with m/z.
  EXPECT_DOUBLE_EQ(settings->tolerance.AbsoluteAt(300), 0.005);
  // Minutes are turned into seconds: 2 times 60 is 120, and 12.5 times 60 is 750.
  EXPECT_DOUBLE_EQ(*settings->rtFrom, 120);
  EXPECT_DOUBLE_EQ(*settings->rtTo, 750);
  EXPECT_DOUBLE_EQ(settings->minIntensity, 1e4);
  EXPECT_EQ(settings->minScans, 8);
  EXPECT_DOUBLE_EQ(settings->minSnr, 10);
}

struct RefusedCase {
  std::string name;
  FeatureSettingsText text;
  std::string message;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RefusedCase; without it a failure would show the raw bytes of the struct.
void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

// Takes a plain function pointer, to which a lambda converts only while it captures nothing.
FeatureSettingsText With(void (*change)(FeatureSettingsText&)) {
  FeatureSettingsText text;
  change(text);
  return text;
}

class RefusedSettingsTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedSettingsTest, NameTheOptionAndTheText) {
  const auto settings = ReadFeatureSettings(GetParam().text);
  ASSERT_FALSE(settings);
  EXPECT_EQ(settings.message().toStdString(), GetParam().message);
}

// The lambda at the end names each test after its case, so the case names have to be unique and
// made of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(
    Settings, RefusedSettingsTest,
    ::testing::Values(
        RefusedCase{"Mode", With([](auto& t) { t.mode = "neutral"; }), "--mode: \"neutral\" is neither positive nor negative"},
        RefusedCase{"ToleranceWithoutUnit", With([](auto& t) { t.tolerance = "10"; }),
                    "--tolerance: The tolerance \"10\" cannot be used: the unit is missing (ppm, Da or mDa)."},
        RefusedCase{"ZeroTolerance", With([](auto& t) { t.tolerance = "0ppm"; }),
                    "--tolerance: \"0ppm\" allows no error at all; give more than 0"},
        RefusedCase{"RtBackwards", With([](auto& t) { t.rt = "300-200"; }),
                    "--rt: \"300-200\" is not FROM-TO in seconds (or 5.2min-5.6min), FROM not after TO"},
        RefusedCase{"RtOneTime", With([](auto& t) { t.rt = "300"; }),
                    "--rt: \"300\" is not FROM-TO in seconds (or 5.2min-5.6min), FROM not after TO"},
        RefusedCase{"NegativeIntensity", With([](auto& t) { t.minIntensity = "-1"; }),
                    "--min-intensity: \"-1\" is not a number of 0 or more"},
        RefusedCase{"NanIntensity", With([](auto& t) { t.minIntensity = "nan"; }),
                    "--min-intensity: \"nan\" is not a number of 0 or more"},
        RefusedCase{"ZeroScans", With([](auto& t) { t.minScans = "0"; }),
                    "--min-scans: \"0\" is not a whole number from 1 to 100000"},
        RefusedCase{"FractionalScans", With([](auto& t) { t.minScans = "2.5"; }),
                    "--min-scans: \"2.5\" is not a whole number from 1 to 100000"},
        RefusedCase{"Snr", With([](auto& t) { t.minSnr = "three"; }), "--min-snr: \"three\" is not a number of 0 or more"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace velmora::features
