#include "answer_models.h"
#include "peak_export.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace velmora::viewer {
namespace {

// Caffeine, C8H10N4O2, M = 194.080376: [M+H]+ at 195.087652 with its 13C
// peak at 196.091007, [M+Na]+ at 217.069596, and a peak nothing explains.
SharedAnswer CaffeineExplanation() {
  auto explanation = std::make_shared<Answer>();
  explanation->spectrumName = QStringLiteral("caffeine, 10 eV");
  explanation->spectrum.title = explanation->spectrumName;
  explanation->spectrum.index = 1;
  explanation->spectrum.peaks = {{195.0879, 1000}, {196.0911, 100}, {217.0699, 500}, {300.12345, 20}};
  AnswerHypothesis first;
  first.rank = 1;
  first.neutralMass = 194.080376;
  first.score = 12.5;
  first.peaksExplained = 3;
  first.ions = {QStringLiteral("[M+H]+"), QStringLiteral("[M+Na]+")};
  first.annotations = {{0, QStringLiteral("[M+H]+"), 1, 0, 195.087652, 1.27, 0.248},
                       {1, QStringLiteral("[M+H]+"), 1, 1, 196.091007, 0.47, 0.093},
                       {2, QStringLiteral("[M+Na]+"), 1, 0, 217.069596, 1.40, 0.304}};
  // A second reading of the same peaks: the 217 peak as the [M+H]+ of a
  // heavier M, which also has a potassium adduct at the 195 peak's place.
  AnswerHypothesis second;
  second.rank = 2;
  second.neutralMass = 216.062350;
  second.score = 3.25;
  second.peaksExplained = 1;
  second.ions = {QStringLiteral("[M+H]+")};
  second.annotations = {{2, QStringLiteral("[M+H]+"), 1, 0, 217.069626, -0.12, -0.026}};
  explanation->hypotheses = {first, second};
  return explanation;
}

TEST(PeakTableTest, EveryPeakHasARowWithWhatTheChosenHypothesisSaysOfIt) {
  PeakTableModel model;
  model.SetExplanation(CaffeineExplanation(), 0);
  ASSERT_EQ(model.rowCount(), 4);
  auto cell = [&](int row, int column) { return model.data(model.index(row, column)).toString(); };
  EXPECT_EQ(cell(0, PeakTableModel::kMz), QStringLiteral("195.087900"));
  EXPECT_EQ(cell(0, PeakTableModel::kIon), QStringLiteral("[M+H]+"));
  EXPECT_EQ(cell(1, PeakTableModel::kIsotope), QStringLiteral("1"));
  EXPECT_EQ(cell(2, PeakTableModel::kRelativeIntensity), QStringLiteral("50.00"));
  EXPECT_EQ(cell(2, PeakTableModel::kErrorPpm), QStringLiteral("1.40"));
  EXPECT_EQ(cell(3, PeakTableModel::kIon), QString());
  EXPECT_EQ(cell(3, PeakTableModel::kRelativeIntensity), QStringLiteral("2.00"));

  model.SetHypothesis(1);
  EXPECT_EQ(cell(0, PeakTableModel::kIon), QString());
  EXPECT_EQ(cell(2, PeakTableModel::kIon), QStringLiteral("[M+H]+"));
  EXPECT_EQ(cell(2, PeakTableModel::kErrorMda), QStringLiteral("-0.03"));
}

TEST(PeakTableTest, APeakThatTwoIonsExplainHasTwoRows) {
  auto explanation = std::make_shared<Answer>(*CaffeineExplanation());
  explanation->hypotheses.front().annotations.push_back(
      {3, QStringLiteral("[2M+H]+"), 1, 0, 300.1230, 1.5, 0.45});
  explanation->hypotheses.front().annotations.push_back(
      {3, QStringLiteral("[M+K+H]2+"), 2, 0, 300.1240, -1.8, -0.55});
  PeakTableModel model;
  model.SetExplanation(explanation, 0);
  ASSERT_EQ(model.rowCount(), 5);
  EXPECT_EQ(model.RowOfPeak(3), 3);
  EXPECT_EQ(model.RowAt(4).peak, 3);
  EXPECT_EQ(model.data(model.index(4, PeakTableModel::kCharge)).toString(), QStringLiteral("2"));
}

TEST(PeakTableTest, ExportHasTheColumnsOfTheCommandLineAndTheRowsInTheOrderGiven) {
  PeakTableModel model;
  model.SetExplanation(CaffeineExplanation(), 0);
  const QString csv = PeakRowsText(model, {2, 0, 3}, Separator::kComma);
  EXPECT_EQ(csv,
            QStringLiteral("spectrum,rank,neutral_mass,score,peak_mz,intensity,ion,charge,isotope,theoretical_mz,"
                           "error_ppm,error_mda,fragment_formula,loss\n"
                           "\"caffeine, 10 eV\",1,194.080376,12.5000,217.069900,500,[M+Na]+,1,0,217.069596,1.40,0.30,,\n"
                           "\"caffeine, 10 eV\",1,194.080376,12.5000,195.087900,1000,[M+H]+,1,0,195.087652,1.27,0.25,,\n"
                           "\"caffeine, 10 eV\",1,194.080376,12.5000,300.123450,20,,,,,,,,\n"));
  const QString tsv = PeakRowsText(model, {1}, Separator::kTab);
  EXPECT_EQ(tsv, QStringLiteral("spectrum\trank\tneutral_mass\tscore\tpeak_mz\tintensity\tion\tcharge\tisotope\t"
                                "theoretical_mz\terror_ppm\terror_mda\tfragment_formula\tloss\n"
                                "caffeine, 10 eV\t1\t194.080376\t12.5000\t196.091100\t100\t[M+H]+\t1\t1\t196.091007\t"
                                "0.47\t0.09\t\t\n"));
}

TEST(PeakTableTest, AWriteThatCannotHappenLeavesTheOldFile) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath(QStringLiteral("peaks.csv"));
  ASSERT_TRUE(WriteTextFile(path, QStringLiteral("old\n")).ok());
  const QString intoMissingFolder = folder.filePath(QStringLiteral("missing/peaks.csv"));
  auto failed = WriteTextFile(intoMissingFolder, QStringLiteral("new\n"));
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.message(), QStringLiteral("Cannot write the file %1: No such file or directory. Its earlier contents "
                                            "are kept.").arg(intoMissingFolder));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("old\n"));
}

// Mellein, C10H10O3, M = 178.062994, its [M+H]+ C10H11O3+ at 179.070271 not
// among the peaks; the fragments C10H9O2+ 161.059706 (less H2O) with its 13C
// peak 162.063061 and C8H9+ 105.069877 (less H2O and two CO); C7H7+
// 91.054227 reached by no listed loss. A library names the M.
SharedAnswer MelleinProductIons() {
  auto explanation = std::make_shared<Answer>();
  explanation->spectrumName = QStringLiteral("mellein MS2");
  explanation->spectrum.peaks = {{91.0543, 40}, {105.0699, 300}, {161.0598, 1000}, {162.0631, 100}, {179.070271, 0}};
  explanation->missingPrecursor = 4;
  explanation->compoundsNamed = true;
  AnswerHypothesis hypothesis;
  hypothesis.rank = 1;
  hypothesis.neutralMass = 178.062994;
  hypothesis.score = 4.5;
  hypothesis.peaksExplained = 4;
  hypothesis.ions = {QStringLiteral("[M+H]+")};
  hypothesis.compounds = {QStringLiteral("mellein"), QStringLiteral("ochracin")};
  PeakAnnotation precursor{4, QStringLiteral("[M+H]+"), 1, 0, 179.070271, 0, 0};
  PeakAnnotation tropylium{0, QString(), 1, 0, 91.054227, 0.80, 0.07};
  tropylium.fragment = QStringLiteral("C7H7+");
  PeakAnnotation twoSteps{1, QString(), 1, 0, 105.069877, 0.22, 0.02};
  twoSteps.fragment = QStringLiteral("C8H9+");
  twoSteps.loss = QStringLiteral("H2O+2CO");
  PeakAnnotation water{2, QString(), 1, 0, 161.059706, 0.58, 0.09};
  water.fragment = QStringLiteral("C10H9O2+");
  water.loss = QStringLiteral("H2O");
  PeakAnnotation isotope = water;
  isotope.peak = 3;
  isotope.isotope = 1;
  isotope.theoreticalMz = 162.063061;
  isotope.errorPpm = 0.24;
  isotope.errorMda = 0.04;
  hypothesis.annotations = {precursor, tropylium, twoSteps, water, isotope};
  explanation->hypotheses = {hypothesis};
  return explanation;
}

TEST(PeakTableTest, AProductIonSpectrumsFragmentsHaveTheirFormulaAndLossAndAMissingPrecursorNoIntensity) {
  PeakTableModel model;
  model.SetExplanation(MelleinProductIons(), 0);
  ASSERT_EQ(model.rowCount(), 5);
  auto cell = [&](int row, int column) { return model.data(model.index(row, column)).toString(); };
  EXPECT_EQ(cell(2, PeakTableModel::kFragment), QStringLiteral("C10H9O2+"));
  EXPECT_EQ(cell(2, PeakTableModel::kLoss), QStringLiteral("H2O"));
  EXPECT_EQ(cell(2, PeakTableModel::kIon), QString());
  EXPECT_EQ(cell(0, PeakTableModel::kLoss), QString());
  EXPECT_EQ(cell(4, PeakTableModel::kIon), QStringLiteral("[M+H]+"));
  EXPECT_EQ(cell(4, PeakTableModel::kIntensity), QString());
  EXPECT_EQ(cell(4, PeakTableModel::kRelativeIntensity), QString());
  EXPECT_EQ(cell(2, PeakTableModel::kRelativeIntensity), QStringLiteral("100.00"));

  const QString csv = PeakRowsText(model, {4, 1}, Separator::kComma);
  EXPECT_EQ(csv, QStringLiteral("spectrum,rank,neutral_mass,score,peak_mz,intensity,ion,charge,isotope,theoretical_mz,"
                                "error_ppm,error_mda,fragment_formula,loss,compounds\n"
                                "mellein MS2,1,178.062994,4.5000,179.070271,,[M+H]+,1,0,179.070271,0.00,0.00,,,"
                                "mellein; ochracin\n"
                                "mellein MS2,1,178.062994,4.5000,105.069900,300,,1,0,105.069877,0.22,0.02,C8H9+,H2O+2CO,"
                                "mellein; ochracin\n"));
}

struct LabelCase {
  const char* name;
  const char* ion;
  int isotope;
  const char* fragment;
  const char* loss;
  const char* label;
};
void PrintTo(const LabelCase& row, std::ostream* out) { *out << row.name; }

class AnnotationLabels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(AnnotationLabels, SayTheIonTheLossesOrTheFormula) {
  const LabelCase& row = GetParam();
  PeakAnnotation annotation{0, QString::fromUtf8(row.ion), 1, row.isotope, 100, 0, 0};
  annotation.fragment = QString::fromUtf8(row.fragment);
  annotation.loss = QString::fromUtf8(row.loss);
  EXPECT_EQ(AnnotationLabel(annotation).toStdString(), row.label);
}

INSTANTIATE_TEST_SUITE_P(
    Labels, AnnotationLabels,
    ::testing::Values(LabelCase{"AnIon", "[M+Na]+", 0, "", "", "[M+Na]+"},
                      LabelCase{"AnIsotopeOfAnIon", "[M+H]+", 2, "", "", "+2"},
                      LabelCase{"AFragmentByOneLoss", "", 0, "C10H9O2+", "H2O", "-H2O"},
                      LabelCase{"AFragmentByAChainOfLosses", "", 0, "C9H7+", "2H2O+CO", "-2H2O-CO"},
                      LabelCase{"AFragmentNoListedLossLeadsTo", "", 0, "C7H7+", "", "C7H7+"},
                      LabelCase{"ARadicalFragment", "", 0, "C9H8O3\u2022+", "", "C9H8O3\u2022+"},
                      LabelCase{"AnIsotopeOfAFragment", "", 1, "C10H9O2+", "H2O", "+1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HypothesisTableTest, NamesTheKnownCompoundsOfEachM) {
  HypothesisTableModel model;
  model.SetExplanation(MelleinProductIons());
  EXPECT_EQ(model.data(model.index(0, HypothesisTableModel::kCompounds)).toString(), QStringLiteral("mellein; ochracin"));
  EXPECT_EQ(model.headerData(HypothesisTableModel::kCompounds, Qt::Horizontal).toString(), QStringLiteral("Compounds"));
}

TEST(HypothesisTableTest, ListsTheRankedHypotheses) {
  HypothesisTableModel model;
  model.SetExplanation(CaffeineExplanation());
  ASSERT_EQ(model.rowCount(), 2);
  auto cell = [&](int row, int column) { return model.data(model.index(row, column)).toString(); };
  EXPECT_EQ(cell(0, HypothesisTableModel::kNeutralMass), QStringLiteral("194.080376"));
  EXPECT_EQ(cell(0, HypothesisTableModel::kPeaksExplained), QStringLiteral("3"));
  EXPECT_EQ(cell(0, HypothesisTableModel::kIons), QStringLiteral("[M+H]+, [M+Na]+"));
  EXPECT_EQ(cell(1, HypothesisTableModel::kRank), QStringLiteral("2"));
}

}  // namespace
}  // namespace velmora::viewer
