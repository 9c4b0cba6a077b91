// How well the fragments of public product-ion records are explained, and
// whether they bring the true formula of the precursor forward: a
// measurement, not a test.
//
// For each MassBank record of fragments/quality (its formula and precursor
// type known): the share of the intensity of the fragment peaks above 1 % of
// the base peak that the true formula explains by a fragment formula or a
// loss within 10 ppm, and the rank of the true formula among the candidates
// of the precursor (default CHNOPS ranges, 10 ppm; with the golden rules and
// with no rule at all, where the candidates are many) by the mass alone and
// with the fragment score.

#include "candidate_fragments.h"
#include "element_ranges.h"
#include "spectrum_reading.h"

#include <QDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace velmora::fragments {
namespace {

class Collect : public spectra::SpectrumHandler {
 public:
  std::vector<spectra::Spectrum> spectra;
  spectra::Flow Take(spectra::Spectrum spectrum) override {
    spectra.push_back(std::move(spectrum));
    return spectra::Flow::kContinue;
  }
};

QString Meta(const spectra::Spectrum& spectrum, const char* key) {
  for (const auto& [k, v] : spectrum.metadata)
    if (k == QLatin1String(key)) return v.trimmed();
  return {};
}

int RankOf(const std::vector<formula::FormulaCandidate>& candidates, const QString& formula) {
  for (const formula::FormulaCandidate& c : candidates)
    if (c.formula == formula) return c.rank;
  return 0;
}

struct Tally {
  int records = 0;
  int firstWithout = 0;
  int firstWith = 0;
  double rankWithout = 0;
  double rankWith = 0;
};

int Run(const QString& folder) {
  const chemistry::Tolerance tolerance{10, chemistry::Tolerance::Unit::kPpm};
  const FragmentSettings settings{tolerance, 3};
  const auto ranges = formula::ParseElementRanges(QStringView(formula::kDefaultElementRanges));
  const auto decomposer = formula::Decomposer::Create(*ranges);
  const auto ion = chemistry::ParseIonSpecies(u"[M+H]+");
  const formula::RuleSet ruleSets[2] = {formula::RuleSet::Golden(), formula::RuleSet::None()};
  const char* ruleNames[2] = {"golden", "none"};
  Tally tallies[2];
  std::printf("record\tformula\tfragment_peaks\texplained\trules\tcandidates\trank_mass_only\trank_with_fragments\n");
  for (const QString& name : QDir(folder).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
    Collect collect;
    const auto read = spectra::ReadSpectra(QDir(folder).filePath(name), collect);
    if (!read || collect.spectra.empty()) {
      std::fprintf(stderr, "%s: %s\n", qPrintable(name), read ? "no record" : qPrintable(read.message()));
      return 2;
    }
    const spectra::Spectrum& record = collect.spectra.front();
    const auto truth = chemistry::ParseFormula(Meta(record, "CH$FORMULA"));
    if (!truth || !record.precursorMz) {
      std::fprintf(stderr, "%s: no formula or precursor\n", qPrintable(name));
      return 2;
    }
    const QString trueFormula = chemistry::HillNotation(*truth);

    // The share explained, over the fragment peaks above 1 % of the base peak.
    double base = 0;
    for (const spectra::Peak& p : record.peaks) base = std::max(base, p.intensity);
    std::vector<spectra::Peak> strong;
    for (const spectra::Peak& p : record.peaks)
      if (p.intensity > base / 100) strong.push_back(p);
    chemistry::Formula atoms = *truth;
    atoms.Add(ion->delta);
    const auto explained =
        ExplainFragments(strong, {atoms, ion->charge, *record.precursorMz}, ShippedLosses(), settings);
    if (!explained) {
      std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(explained.message()));
      return 2;
    }

    for (int r = 0; r < 2; ++r) {
      formula::FormulaQuery query;
      query.observed = *record.precursorMz;
      query.ion = *ion;
      query.tolerance = tolerance;
      query.rules = ruleSets[r];
      query.top = 0;
      auto candidates = formula::FindFormulas(*decomposer, query);
      const int without = RankOf(*candidates, trueFormula);
      ScoreByFragments(*candidates, *ranges, {record.peaks, *record.precursorMz, *ion}, ShippedLosses(), settings, 0);
      const int with = RankOf(*candidates, trueFormula);
      std::printf("%s\t%s\t%zu\t%.1f %%\t%s\t%zu\t%d\t%d\n", qPrintable(record.title), qPrintable(trueFormula),
                  explained->fragmentPeaks, 100 * explained->explainedIntensityShare, ruleNames[r],
                  candidates->size(), without, with);
      Tally& t = tallies[r];
      ++t.records;
      t.firstWithout += without == 1;
      t.firstWith += with == 1;
      t.rankWithout += without;
      t.rankWith += with;
    }
  }
  for (int r = 0; r < 2; ++r) {
    const Tally& t = tallies[r];
    if (t.records == 0) continue;
    std::printf("# rules %s, %d records: rank 1 by mass alone %d, with fragments %d; mean rank %.2f and %.2f\n",
                ruleNames[r], t.records, t.firstWithout, t.firstWith, t.rankWithout / t.records,
                t.rankWith / t.records);
  }
  return 0;
}

}  // namespace
}  // namespace velmora::fragments

int main(int argc, char** argv) {
  return velmora::fragments::Run(argc > 1 ? QString::fromLocal8Bit(argv[1])
                                          : QStringLiteral(VELMORA_FRAGMENT_QUALITY_SET));
}
