#include "viewer_settings.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace velmora::viewer {
namespace {

TEST(ViewerSettingsTest, WhatIsSavedIsLoadedInTheNextRun) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath(QStringLiteral("settings.ini"));
  ViewerSettings saved;
  saved.mode = IonModeChoice::kFromFile;
  saved.tolerance = QStringLiteral("2mDa");
  saved.knownMass = QStringLiteral("C8H10N4O2");
  saved.maxCharge = 2;
  saved.maxMultimer = 1;
  saved.minIntensity = QStringLiteral("0.5");
  saved.ionListText = QStringLiteral("[M+H]+\n[M+Na]+ 0.5\n");
  saved.ionListFile = QStringLiteral("/data/ions.txt");
  saved.libraryFile = QStringLiteral("/data/known compounds.tsv");
  {
    QSettings store(path, QSettings::IniFormat);
    SaveViewerSettings(store, saved);
  }
  QSettings store(path, QSettings::IniFormat);
  const ViewerSettings loaded = LoadViewerSettings(store);
  EXPECT_EQ(loaded.mode, IonModeChoice::kFromFile);
  EXPECT_EQ(loaded.tolerance, QStringLiteral("2mDa"));
  EXPECT_EQ(loaded.knownMass, QStringLiteral("C8H10N4O2"));
  EXPECT_EQ(loaded.maxCharge, 2);
  EXPECT_EQ(loaded.maxMultimer, 1);
  EXPECT_EQ(loaded.minIntensity, QStringLiteral("0.5"));
  EXPECT_EQ(loaded.ionListText, saved.ionListText);
  EXPECT_EQ(loaded.ionListFile, saved.ionListFile);
  EXPECT_EQ(loaded.libraryFile, saved.libraryFile);
}

TEST(ViewerSettingsTest, AFirstRunAndOutOfRangeValuesGetTheDefaults) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QSettings store(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
  ViewerSettings first = LoadViewerSettings(store);
  EXPECT_EQ(first.mode, IonModeChoice::kPositive);
  EXPECT_EQ(first.tolerance, QStringLiteral("5ppm"));
  EXPECT_TRUE(first.knownMass.isEmpty());
  EXPECT_EQ(first.maxCharge, 3);
  EXPECT_TRUE(first.libraryFile.isEmpty());
  store.setValue(QStringLiteral("SpectrumWindow/maxCharge"), 400);
  store.setValue(QStringLiteral("SpectrumWindow/mode"), QStringLiteral("sideways"));
  const ViewerSettings edited = LoadViewerSettings(store);
  EXPECT_EQ(edited.maxCharge, 100);  // the command line's highest
  EXPECT_EQ(edited.mode, IonModeChoice::kPositive);
}

TEST(ViewerSettingsTest, TheLastFolderIsTheOneOfTheLastFileOpened) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QSettings store(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
  RememberLastFolder(store, QStringLiteral("/data/runs/sample.mzML"));
  EXPECT_EQ(LastFolder(store), QStringLiteral("/data/runs"));
}

TEST(ViewerSettingsTest, FromFileTakesTheSpectrumsPolarityAndRefusesWhenItIsUnknown) {
  spectra::Spectrum spectrum;
  spectrum.polarity = spectra::Polarity::kNegative;
  auto negative = ChosenPolarity(IonModeChoice::kFromFile, spectrum, QStringLiteral("run.mgf, spectrum 2"));
  ASSERT_TRUE(negative.ok());
  EXPECT_EQ(*negative, spectra::Polarity::kNegative);
  auto chosen = ChosenPolarity(IonModeChoice::kPositive, spectrum, QStringLiteral("run.mgf, spectrum 2"));
  ASSERT_TRUE(chosen.ok());
  EXPECT_EQ(*chosen, spectra::Polarity::kPositive);
  spectrum.polarity = spectra::Polarity::kUnknown;
  auto unknown = ChosenPolarity(IonModeChoice::kFromFile, spectrum, QStringLiteral("run.mgf, spectrum 2"));
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.message(),
            QStringLiteral("Ion mode: run.mgf, spectrum 2 does not say whether it is positive or negative; choose the mode"));
}

struct IntensityCase {
  std::string name;
  QString text;
  double percent;
};
void PrintTo(const IntensityCase& c, std::ostream* out) { *out << c.name; }

class MinIntensityTest : public ::testing::TestWithParam<IntensityCase> {};

TEST_P(MinIntensityTest, Reads) {
  auto value = ParseMinIntensity(GetParam().text);
  ASSERT_TRUE(value.ok()) << value.message().toStdString();
  EXPECT_DOUBLE_EQ(*value, GetParam().percent);
}

INSTANTIATE_TEST_SUITE_P(Cases, MinIntensityTest,
                         ::testing::Values(IntensityCase{"Empty", QString(), 0}, IntensityCase{"Zero", "0", 0},
                                           IntensityCase{"Fraction", " 0.5 ", 0.5},
                                           IntensityCase{"WithPercentSign", "2.5%", 2.5},
                                           IntensityCase{"All", "100", 100}),
                         [](const auto& info) { return info.param.name; });

class MinIntensityRefusedTest : public ::testing::TestWithParam<IntensityCase> {};

TEST_P(MinIntensityRefusedTest, NamesTheFieldAndTheText) {
  auto value = ParseMinIntensity(GetParam().text);
  ASSERT_FALSE(value.ok());
  EXPECT_EQ(value.message(),
            QStringLiteral("Minimum intensity: \"%1\" is not a percentage from 0 to 100").arg(GetParam().text.trimmed()));
}

INSTANTIATE_TEST_SUITE_P(Cases, MinIntensityRefusedTest,
                         ::testing::Values(IntensityCase{"Negative", "-1", 0}, IntensityCase{"AboveAll", "101", 0},
                                           IntensityCase{"Word", "five", 0}, IntensityCase{"DecimalComma", "0,5", 0},
                                           IntensityCase{"NotANumber", "nan", 0}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace velmora::viewer
