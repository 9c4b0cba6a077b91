/*
 * Checks how the option texts become group settings and how the ion list is picked. Empty texts
 * must give the defaults and typed ones their values, while a refused text must give a message
 * checked word for word. The refusals are rows of one table run through a single parameterised
 * test, so a new refusal needs only a new row.
 */
#include "group_settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace velmora::groups {
namespace {

TEST(GroupSettings, EmptyTextsKeepTheDefaults) {
  const auto request = ReadGroupSettings({});
  ASSERT_TRUE(request) << request.message().toStdString();
  EXPECT_DOUBLE_EQ(request->settings.coelution.minCorrelation, 0.8);
  EXPECT_DOUBLE_EQ(request->settings.coelution.maxApexDistance, 3);
  EXPECT_DOUBLE_EQ(request->settings.tolerance.AbsoluteAt(200), 0.001);  // 5 ppm
  EXPECT_EQ(request->formulas, 1);
}

TEST(GroupSettings, ReadsTheTypedValues) {
  // The blanks around 0.9 must not matter. A tolerance in mDa is the same at every m/z, so 2 mDa
  // stays 0.002 at m/z 200.
  const auto request = ReadGroupSettings({u" 0.9 "_qs, u"2mDa"_qs, u"5"_qs});
  ASSERT_TRUE(request) << request.message().toStdString();
  EXPECT_DOUBLE_EQ(request->settings.coelution.minCorrelation, 0.9);
  EXPECT_DOUBLE_EQ(request->settings.tolerance.AbsoluteAt(200), 0.002);
  EXPECT_EQ(request->formulas, 5);
}

struct RefusedCase {
  const char* name;
  GroupSettingsText text;
  const char* message;
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its raw
// bytes.
void PrintTo(const RefusedCase& row, std::ostream* out) { *out << row.name; }

class RefusedGroupSettingsTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedGroupSettingsTest, NameTheOptionAndTheText) {
  const auto request = ReadGroupSettings(GetParam().text);
  ASSERT_FALSE(request);
  EXPECT_EQ(request.message().toStdString(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedGroupSettingsTest,
    ::testing::Values(
        RefusedCase{"CorrelationAboveOne", {u"1.5"_qs, {}, {}}, "--correlation: \"1.5\" is not a number from 0 to 1"},
        RefusedCase{"CorrelationNoNumber", {u"high"_qs, {}, {}}, "--correlation: \"high\" is not a number from 0 to 1"},
        RefusedCase{"ToleranceZero", {{}, u"0ppm"_qs, {}}, "--group-tolerance: \"0ppm\" allows no error at all; give more than 0"},
        RefusedCase{"FormulasNegative", {{}, {}, u"-1"_qs}, "--formulas: \"-1\" is not a whole number from 0 to 1000"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GroupIonList, TheShippedListOrAFileOfTheMode) {
  EXPECT_EQ(GroupIonList({}, spectra::Polarity::kNegative)->front().notation, u"[M-H]-"_qs);
  QTemporaryDir folder;
  const QString path = folder.filePath(u"ions.txt"_qs);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[M+H]+ 1\n[M+Na]+ 0.5\n");
  // Closing flushes the buffered lines to disk, so that the list is read from a complete file.
  file.close();
  const auto list = GroupIonList(path, spectra::Polarity::kPositive);
  ASSERT_TRUE(list) << list.message().toStdString();
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[1].notation, u"[M+Na]+"_qs);
  // A path that does not exist is an error, not a silent return to the shipped list.
  EXPECT_FALSE(GroupIonList(folder.filePath(u"none.txt"_qs), spectra::Polarity::kPositive));
}

}  // namespace
}  // namespace velmora::groups
