// Spectra that once made the explanation wrong, each a literal peak list of
// a real compound. The m/z values are the compounds' published monoisotopic
// masses with the proton, electron and isotope masses of IUPAC; intensity
// ratios of the Cl/Br peaks are the binomial ones (79Br 50.69 %, 37Cl 24.24 %).

#include "explainer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::explain {
namespace {

using spectra::Peak;
using spectra::Polarity;

struct FaultCase {
  const char* name;
  Polarity polarity;
  const char* tolerance;
  std::vector<Peak> peaks;
  double trueMass;              // published monoisotopic mass of M
  double alsoFair = 0;          // another mass rank 1 may have (2M of a dimer-only spectrum)
  double isotopePeak = 0;       // a peak that must be an isotope row of rank 1
  int isotope = 0;              // its k
  double basePeakIon = 0;       // with M known, the peak that keeps its ion...
  const char* basePeakNotation = "";  // ...this one
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

// 2,4,6-Tribromophenol C6H3Br3O 327.773401: [M-H]- 326.766125, the 81Br
// peaks 1.997954 apart at 2.92, 2.84 and 0.92 times the first.
const FaultCase kTribromophenol{"TribromophenolThreeBromines", Polarity::kNegative, "5ppm",
                                {{150.3, 40},
                                 {326.7661, 340},
                                 {327.7695, 22},
                                 {328.7641, 1000},
                                 {329.7674, 65},
                                 {330.7620, 975},
                                 {331.7654, 63},
                                 {332.7600, 316},
                                 {400.2, 30}},
                                327.773401,
                                0,
                                328.7641,
                                2};

// Bromoxynil C7H3Br2NO 274.858138: [M-H]- 273.850861, its 81Br peak 2.08
// times the first (1.95 with 5 % noise on each).
const FaultCase kBromoxynil{"BromoxynilTwoBrominesAboveTwice", Polarity::kNegative, "5ppm",
                            {{120.5, 30},
                             {273.8509, 480},
                             {274.8542, 36},
                             {275.8488, 1000},
                             {276.8522, 78},
                             {277.8468, 450}},
                            274.858138,
                            0,
                            277.8468,
                            4};

// Ambroxol C13H18Br2N2O 375.978587: [M+H]+ 376.985864, [M+Na]+ 398.967808.
const FaultCase kAmbroxol{"AmbroxolTwoBromines", Polarity::kPositive, "5ppm",
                          {{264.0, 50},
                           {376.9859, 470},
                           {377.9892, 68},
                           {378.9838, 1000},
                           {379.9872, 140},
                           {380.9818, 470},
                           {398.9678, 150},
                           {399.9712, 22},
                           {400.9658, 300},
                           {402.9637, 140}},
                          375.978587,
                          0,
                          380.9818,
                          4};

// Perfluorooctanoic acid C8HF15O2 413.973703: [M-H]- 412.966426 with its
// 13C peak at 8.9 %; a noise peak of 1 % where a 2+ isotope would stand
// (412.966426 + 1.003355 / 2).
const FaultCase kPfoa{"PfoaNoisePeakAtHalfASpacing", Polarity::kNegative, "5ppm",
                      {{168.9888, 30}, {218.9856, 40}, {412.9664, 1000}, {413.4681, 10}, {413.9698, 89}},
                      413.973703,
                      0,
                      0,
                      0,
                      412.9664,
                      "[M-H]-"};

// PA 34:1, C37H71O8P 674.488656: [M-H]- 673.481379, a noise peak of 1 %
// at a 3+ spacing (673.481379 + 1.003355 / 3).
const FaultCase kPhosphatidicAcid{"PhosphatidicAcidNoisePeakAtAThirdOfASpacing", Polarity::kNegative, "5ppm",
                                  {{255.2330, 120},
                                   {281.2486, 150},
                                   {673.4814, 1000},
                                   {673.8158, 10},
                                   {674.4847, 410},
                                   {675.4881, 95}},
                                  674.488656,
                                  0,
                                  0,
                                  0,
                                  673.4814,
                                  "[M-H]-"};

// Diazepam C16H13ClN2O 284.071641 seen only as [2M+H]+ 569.150558 and
// [2M+Na]+ 591.132502 at 140k resolution: the 37Cl peak (+1.99705) and the
// 13C2 peak (+2.00671) stand apart. M or 2M (568.143282) are fair answers;
// 2M with a 37Cl (570.140) is not.
const FaultCase kDiazepamDimer{"DiazepamDimersResolvedFineStructure", Polarity::kPositive, "3ppm",
                               {{569.1506, 1000},
                                {570.1539, 355},
                                {571.1476, 640},
                                {571.1573, 60},
                                {572.1510, 227},
                                {573.1447, 102},
                                {591.1325, 450},
                                {592.1359, 160},
                                {593.1296, 288},
                                {593.1392, 27},
                                {594.1329, 102},
                                {595.1266, 46}},
                               284.071641,
                               568.143282,
                               571.1476,
                               2};

// Caffeine C8H10N4O2 194.080376 at 0.1 Da: [M+H]+ 195.087652 and [M+Na]+
// 217.069596 within 2 mDa; four more peaks that a molecule of 137.00
// explains as [M+H]+, [M+NH4]+, [M+Na]+ and [M+K]+, each 80 mDa (450-580
// ppm) off, by turns above and below.
const FaultCase kLowResolution{"LowResolutionManyPeaksAtTheEdge", Polarity::kPositive, "0.1Da",
                               {{138.0873, 600},
                                {154.9539, 150},
                                {160.0692, 120},
                                {175.8830, 80},
                                {195.0890, 1000},
                                {196.0920, 100},
                                {217.0710, 300}},
                               194.080376};

// PC 34:1, C42H82NO8P 759.577806: [M+H]+ 760.585082 seen 4.3 ppm above,
// [M+NH4]+ 777.611632 seen 4.3 ppm below, at 5 ppm: one molecule explains
// both, its mass where their ranges meet.
const FaultCase kTolerancesEdge{"TwoIonsNearTheEdgesOfTheTolerance", Polarity::kPositive, "5ppm",
                                {{184.0733, 3000}, {760.58834, 69204}, {777.60829, 100000}},
                                759.577806};

class Fault : public testing::TestWithParam<FaultCase> {};

Hypothesis First(const Explanation& explanation) {
  EXPECT_FALSE(explanation.hypotheses.empty());
  return explanation.hypotheses.empty() ? Hypothesis{} : explanation.hypotheses[0];
}

TEST_P(Fault, RankOneIsTheTrueMolecule) {
  const FaultCase& c = GetParam();
  ExplainRequest request;
  request.ions = DefaultIonList(c.polarity);
  request.tolerance = *chemistry::ParseTolerance(QString::fromLatin1(c.tolerance));
  const auto explanation = Explain(c.peaks, request);
  ASSERT_TRUE(explanation.ok()) << explanation.message().toStdString();
  const Hypothesis best = First(*explanation);
  const double within = 2 * request.tolerance.AbsoluteAt(c.trueMass);
  const bool fair = std::abs(best.neutralMass - c.trueMass) <= within ||
                    (c.alsoFair > 0 && std::abs(best.neutralMass - c.alsoFair) <= 2 * within);
  EXPECT_TRUE(fair) << "rank 1 is " << best.neutralMass;
  if (c.isotopePeak > 0) {
    bool found = false;
    for (const PeakRow& row : best.rows)
      if (explanation->peaks[row.peak].mz == c.isotopePeak) {
        EXPECT_EQ(row.isotope, c.isotope);
        found = true;
      }
    EXPECT_TRUE(found) << c.isotopePeak << " is no row of rank 1";
  }
}

TEST_P(Fault, AKnownMassKeepsItsIon) {
  const FaultCase& c = GetParam();
  if (c.basePeakIon == 0) GTEST_SKIP() << "no ion to keep";
  ExplainRequest request;
  request.ions = DefaultIonList(c.polarity);
  request.tolerance = *chemistry::ParseTolerance(QString::fromLatin1(c.tolerance));
  request.neutralMass = c.trueMass;
  const auto explanation = Explain(c.peaks, request);
  ASSERT_TRUE(explanation.ok()) << explanation.message().toStdString();
  const Hypothesis best = First(*explanation);
  std::vector<std::string> ions;
  for (const PeakRow& row : best.rows)
    if (explanation->peaks[row.peak].mz == c.basePeakIon && row.isotope == 0)
      ions.push_back(request.ions[row.ion].notation.toStdString());
  EXPECT_EQ(ions, (std::vector<std::string>{c.basePeakNotation}));
}

INSTANTIATE_TEST_SUITE_P(Spectra, Fault,
                         testing::Values(kTribromophenol, kBromoxynil, kAmbroxol, kPfoa, kPhosphatidicAcid,
                                         kDiazepamDimer, kLowResolution, kTolerancesEdge),
                         [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::explain
