/*
 * Checks the run settings against real INI files in temporary folders, so that no test touches the
 * user's own store or another test's file. The tests cover an empty store, a round trip through
 * two stores on one path, and entries written directly that loading must turn down.
 */
#include "run_settings.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmora::runview {
namespace {

TEST(RunSettingsTest, AFirstSessionGetsTheDefaultsOfTheFeatureFinderAndTheGrouping) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QSettings store(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
  const RunSettingsTexts first = LoadRunSettings(store);
  EXPECT_EQ(first.tolerance, QStringLiteral("10ppm"));
  EXPECT_EQ(first.minIntensity, QStringLiteral("0"));
  EXPECT_EQ(first.mode, viewer::IonModeChoice::kFromFile);
  EXPECT_DOUBLE_EQ(first.correlation, 0.8);
  EXPECT_EQ(first.libraryFile, QString());
}

TEST(RunSettingsTest, WhatIsSavedIsLoadedInTheNextSession) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath(QStringLiteral("settings.ini"));
  // Every value set here differs from its default, so an entry that was lost and came back as the
  // default would fail its comparison.
  RunSettingsTexts saved;
  saved.tolerance = QStringLiteral("3mDa");
  saved.minIntensity = QStringLiteral("1e4");
  saved.mode = viewer::IonModeChoice::kNegative;
  saved.correlation = 0.75;
  saved.libraryFile = QStringLiteral("/data/known compounds.tsv");
  {
    // The inner scope ends this store before the next one opens; its destructor writes pending
    // changes to the file.
    QSettings store(path, QSettings::IniFormat);
    SaveRunSettings(store, saved);
  }
  QSettings store(path, QSettings::IniFormat);
  const RunSettingsTexts loaded = LoadRunSettings(store);
  EXPECT_EQ(loaded.tolerance, saved.tolerance);
  EXPECT_EQ(loaded.minIntensity, saved.minIntensity);
  EXPECT_EQ(loaded.mode, saved.mode);
  EXPECT_DOUBLE_EQ(loaded.correlation, 0.75);
  EXPECT_EQ(loaded.libraryFile, saved.libraryFile);
  // The spectrum window's settings stand apart.
  EXPECT_FALSE(store.contains(QStringLiteral("SpectrumWindow/tolerance")));
}

TEST(RunSettingsTest, AnEditedStoreOutOfRangeGetsTheDefaults) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QSettings store(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
  // 1.5 reads as a number but lies above 1, and "sideways" is none of the three mode words, so
  // each reaches its default by a different check.
  store.setValue(QStringLiteral("RunWindow/correlation"), 1.5);
  store.setValue(QStringLiteral("RunWindow/mode"), QStringLiteral("sideways"));
  const RunSettingsTexts loaded = LoadRunSettings(store);
  EXPECT_DOUBLE_EQ(loaded.correlation, 0.8);
  EXPECT_EQ(loaded.mode, viewer::IonModeChoice::kFromFile);
}

}  // namespace
}  // namespace velmora::runview
