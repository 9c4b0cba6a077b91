#include "synthetic_runs.h"

#include "spectrum_reading.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace velmora::features {
namespace {

struct IonCase {
  std::string name;
  spectra::Polarity polarity;
  QString formula;
  QString ion;
  double mz;  // published monoisotopic m/z
  int charge;
};

void PrintTo(const IonCase& c, std::ostream* out) { *out << c.name; }

class TruthTest : public ::testing::TestWithParam<IonCase> {};

TEST_P(TruthTest, HoldsThePublishedMz) {
  const IonCase& c = GetParam();
  RunShape shape;
  shape.polarity = c.polarity;
  SyntheticRunBuilder builder(shape, 1);
  ASSERT_TRUE(builder.Add({"compound", c.formula, 100, 6, 1e6, 0, {{c.ion, 1.0}}}));
  const SyntheticRun run = builder.Build();
  ASSERT_EQ(run.truth.size(), 1u);
  EXPECT_NEAR(run.truth[0].mz, c.mz, 1e-6);
  EXPECT_EQ(run.truth[0].charge, c.charge);
  EXPECT_EQ(run.truth[0].ion, c.ion);
  ASSERT_GE(run.truth[0].isotopeMz.size(), 2u);
  EXPECT_NEAR(run.truth[0].isotopeMz[1] - run.truth[0].isotopeMz[0], 1.003355 / std::abs(c.charge), 2e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Ions, TruthTest,
    ::testing::Values(IonCase{"CaffeineProtonated", spectra::Polarity::kPositive, "C8H10N4O2", "[M+H]+", 195.087652, 1},
                      IonCase{"CaffeineSodium", spectra::Polarity::kPositive, "C8H10N4O2", "[M+Na]+", 217.069596, 1},
                      IonCase{"CaffeineDimer", spectra::Polarity::kPositive, "C8H10N4O2", "[2M+H]+", 389.168028, 1},
                      IonCase{"CaffeineDoubly", spectra::Polarity::kPositive, "C8H10N4O2", "[M+2H]2+", 98.047464, 2},
                      IonCase{"GlucoseDeprotonated", spectra::Polarity::kNegative, "C6H12O6", "[M-H]-", 179.056112, -1},
                      IonCase{"GlucoseChloride", spectra::Polarity::kNegative, "C6H12O6", "[M+Cl]-", 215.032789, -1}),
    [](const auto& info) { return info.param.name; });

TEST(SyntheticRuns, ReadBackAsWritten) {
  RunShape shape;
  shape.rtEnd = 20;
  shape.noisePeaks = 20;
  SyntheticRunBuilder builder(shape, 7);
  ASSERT_TRUE(builder.Add({"caffeine", "C8H10N4O2", 10, 4, 1e6, 0, {{"[M+H]+", 1.0}, {"[M+Na]+", 0.3}}}));
  const SyntheticRun run = builder.Build();
  QTemporaryDir folder;
  const QString path = folder.filePath("run.mzML");
  ASSERT_TRUE(WriteMzMl(path, run.scans));
  const auto read = spectra::ReadAllSpectra(path);
  ASSERT_TRUE(read) << read.message().toStdString();
  ASSERT_EQ(read->spectra.size(), run.scans.size());
  for (std::size_t i = 0; i < run.scans.size(); ++i) {
    const spectra::Spectrum& back = read->spectra[i];
    EXPECT_EQ(back.msLevel, 1);
    EXPECT_EQ(back.polarity, spectra::Polarity::kPositive);
    EXPECT_DOUBLE_EQ(*back.retentionTime, *run.scans[i].retentionTime);
    EXPECT_EQ(back.peaks, run.scans[i].peaks) << "scan " << i;
  }
}

TEST(SyntheticRuns, SameSeedSameRun) {
  RunShape shape;
  shape.rtEnd = 30;
  const auto make = [&shape](std::uint64_t seed) {
    SyntheticRunBuilder builder(shape, seed);
    builder.Add(builder.Draw(RunCompounds()[0], 3, 6, 1e5, 1e6));
    return builder.Build();
  };
  const SyntheticRun a = make(5);
  const SyntheticRun b = make(5);
  const SyntheticRun c = make(6);
  ASSERT_EQ(a.scans.size(), b.scans.size());
  for (std::size_t i = 0; i < a.scans.size(); ++i) EXPECT_EQ(a.scans[i].peaks, b.scans[i].peaks);
  EXPECT_NE(a.scans[10].peaks, c.scans[10].peaks);
}

}  // namespace
}  // namespace velmora::features
