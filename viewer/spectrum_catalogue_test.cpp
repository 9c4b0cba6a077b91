#include "spectrum_catalogue.h"

#include <QFile>

#include <gtest/gtest.h>

namespace velmora::viewer {
namespace {

QString Fixture(const char* name) { return QStringLiteral(VELMORA_VIEWER_TESTDATA "/") + QString::fromLatin1(name); }

// A small file keeps its peaks; a large one only the descriptions, and a
// chosen spectrum is read again from the file with the same peaks.
TEST(SpectrumCatalogueTest, ALargeFileKeepsOnlyDescriptionsAndReadsTheChosenSpectrumAgain) {
  for (const qint64 keepUpTo : {kKeepPeaksUpTo, qint64{0}}) {
    SCOPED_TRACE(keepUpTo);
    auto catalogue = ReadCatalogue(Fixture("standards.mgf"), {}, {}, keepUpTo);
    ASSERT_TRUE(catalogue.ok()) << catalogue.message().toStdString();
    ASSERT_EQ(catalogue->spectra.size(), 3u);
    EXPECT_EQ(catalogue->peaksKept, keepUpTo > 0);
    EXPECT_EQ(catalogue->spectra[1].title, QStringLiteral("glucose MS1"));
    EXPECT_EQ(catalogue->spectra[1].peaks.empty(), keepUpTo == 0);
    EXPECT_EQ(catalogue->spectra[2].precursorMz, 195.0878);
    auto glucose = CatalogueSpectrum(*catalogue, 1);
    ASSERT_TRUE(glucose.ok()) << glucose.message().toStdString();
    ASSERT_EQ(glucose->peaks.size(), 5u);
    EXPECT_EQ(glucose->peaks[1].mz, 203.0528);
    EXPECT_EQ(glucose->peaks[1].intensity, 1000000);
  }
}

// A spectrum text of Paste MS, opened as a file or pasted: one spectrum under
// the text's name, the peaks as written.
TEST(SpectrumCatalogueTest, ASpectrumTextOfPasteMsFromAFileOrTheClipboard) {
  QFile file(Fixture("caffeine_paste.txt"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromLatin1(file.readAll());
  for (const bool pasted : {false, true}) {
    SCOPED_TRACE(pasted);
    auto catalogue = pasted ? ReadCatalogueFromText(text, QStringLiteral("clipboard"))
                            : ReadCatalogue(Fixture("caffeine_paste.txt"), {}, {});
    ASSERT_TRUE(catalogue.ok()) << catalogue.message().toStdString();
    EXPECT_EQ(catalogue->format, spectra::SpectrumFormat::kClipboardText);
    ASSERT_EQ(catalogue->spectra.size(), 1u);
    auto spectrum = CatalogueSpectrum(*catalogue, 0);
    ASSERT_TRUE(spectrum.ok()) << spectrum.message().toStdString();
    EXPECT_EQ(spectrum->title, QStringLiteral("caffeine.raw"));
    ASSERT_EQ(spectrum->peaks.size(), 6u);
    EXPECT_EQ(spectrum->peaks[1].mz, 195.0878);
    EXPECT_EQ(spectrum->peaks[5].intensity, 50);
  }
}

TEST(SpectrumCatalogueTest, AStopRequestEndsTheReadingWithoutACatalogue) {
  auto stopped = ReadCatalogue(Fixture("standards.mgf"), [] { return true; }, {});
  ASSERT_FALSE(stopped.ok());
  EXPECT_EQ(stopped.failure().kind, FailureKind::kRefused);
  EXPECT_EQ(stopped.message(), Fixture("standards.mgf") + QStringLiteral(": reading stopped"));
}

TEST(SpectrumCatalogueTest, TheSumOfARetentionTimeRangeTakesItsMs1ScansOnly) {
  auto catalogue = ReadCatalogue(Fixture("standards.mgf"), {}, {});
  ASSERT_TRUE(catalogue.ok());
  // Both MS1 scans (95.1 s and 312.4 s), not the product-ion scan at 313 s.
  auto both = CatalogueSum(*catalogue, 0, 400);
  ASSERT_TRUE(both.ok()) << both.message().toStdString();
  EXPECT_EQ(both->title, QStringLiteral("MS1 sum 0.0-400.0 s"));
  EXPECT_EQ(both->peaks.size(), 12u);
  auto none = CatalogueSum(*catalogue, 400, 500);
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.failure().kind, FailureKind::kRefused);
}

}  // namespace
}  // namespace velmora::viewer
