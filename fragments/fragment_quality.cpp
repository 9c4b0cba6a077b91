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
//
// Then synthetic product-ion spectra of the real compounds of
// formula/quality/compounds.tsv (public formulas, CHNOPS, 100-1000 Da) as
// [M+H]+, each with a simulated MS1 envelope as formula_quality draws it: the
// rank of the true formula among the golden-rule candidates (default ranges,
// 5 ppm) by mass and isotopes, and by mass, isotopes and fragments. The
// fragments of a spectrum (fixed seed): 3-6 of the precursor less a chain of
// one to three shipped losses that its atoms allow, 2-4 skeletal fragments
// (random even-electron subformulas of the precursor ion, 25-90 % of its
// mass, that no chain of shipped losses reaches), the 13C peak of each
// fragment above 1.1 % per carbon, and 0-3 noise peaks; intensities 5-100 %
// (noise 1-10 %), every m/z off by a normal 2 ppm.

#include "candidate_fragments.h"
#include "element_ranges.h"
#include "spectrum_reading.h"

#include "isotope_pattern.h"
#include "quality_compounds.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <set>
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

// The lowest valences of CHNOPS: the parity of the ring and double bond
// equivalents is the same for every valence of these elements.
int Valence(const std::string& symbol) {
  if (symbol == "C") return 4;
  if (symbol == "N" || symbol == "P") return 3;
  if (symbol == "O" || symbol == "S") return 2;
  return 1;
}

using Atoms = std::vector<std::pair<std::string, int>>;

Atoms AtomsOf(const chemistry::Formula& formula) {
  Atoms atoms;
  for (const chemistry::ElementCount& e : formula.Counts()) atoms.push_back({e.symbol, e.count});
  return atoms;
}

chemistry::Formula FormulaOf(const Atoms& atoms) {
  chemistry::Formula formula;
  for (const auto& [symbol, count] : atoms)
    if (count > 0) formula.Add(symbol, count);
  return formula;
}

// Twice the ring and double bond equivalents: odd for an even-electron ion.
int TwiceRdbe(const Atoms& atoms) {
  int sum = 2;
  for (const auto& [symbol, count] : atoms) sum += count * (Valence(symbol) - 2);
  return sum;
}

// The ion less the loss, or nothing when it lacks the loss's atoms.
std::optional<Atoms> Less(const Atoms& ion, const chemistry::Formula& loss) {
  Atoms rest = ion;
  for (const chemistry::ElementCount& e : loss.Counts()) {
    auto at = std::find_if(rest.begin(), rest.end(), [&](const auto& a) { return a.first == e.symbol; });
    if (at == rest.end() || at->second < e.count) return std::nullopt;
    at->second -= e.count;
  }
  return rest;
}

// Every subformula that a chain of at most three shipped losses reaches.
std::set<Atoms> ReachedByLosses(const Atoms& ion) {
  std::set<Atoms> reached;
  std::vector<Atoms> frontier{ion};
  for (int step = 0; step < 3; ++step) {
    std::vector<Atoms> next;
    for (const Atoms& from : frontier)
      for (const NeutralLoss& loss : ShippedLosses())
        if (auto rest = Less(from, loss.formula); rest && reached.insert(*rest).second) next.push_back(*rest);
    frontier = std::move(next);
  }
  return reached;
}

std::vector<spectra::Peak> SyntheticProductIons(const chemistry::Formula& ionFormula, double precursorMz,
                                                std::mt19937_64& random) {
  const Atoms ion = AtomsOf(ionFormula);
  const double ionMass = chemistry::MonoisotopicMass(ionFormula) - chemistry::kElectronMass;
  std::normal_distribution<double> mzError(0, 2e-6);
  std::uniform_real_distribution<double> unit(0, 1);
  const auto intensity = [&](double low, double high) { return low * std::pow(high / low, unit(random)); };
  std::vector<std::pair<Atoms, double>> fragments;  // atoms and intensity
  const auto take = [&](const Atoms& atoms, double height) {
    const double mz = chemistry::MonoisotopicMass(FormulaOf(atoms)) - chemistry::kElectronMass;
    if (mz < 40 || mz > precursorMz - 1) return false;
    for (const auto& [other, h] : fragments)
      if (std::abs(chemistry::MonoisotopicMass(FormulaOf(other)) - chemistry::kElectronMass - mz) < 0.02) return false;
    fragments.push_back({atoms, height});
    return true;
  };
  // Chains of shipped losses.
  const int chained = 3 + static_cast<int>(unit(random) * 4);
  for (int tries = 0, found = 0; found < chained && tries < 200; ++tries) {
    Atoms atoms = ion;
    const int steps = 1 + static_cast<int>(unit(random) * 3);
    bool lost = false;
    for (int step = 0; step < steps; ++step) {
      const NeutralLoss& loss = ShippedLosses()[static_cast<std::size_t>(unit(random) * ShippedLosses().size())];
      if (auto rest = Less(atoms, loss.formula)) {
        atoms = *rest;
        lost = true;
      }
    }
    if (lost && take(atoms, intensity(5, 100))) ++found;
  }
  // Skeletal fragments that no chain of shipped losses reaches.
  const std::set<Atoms> reached = ReachedByLosses(ion);
  const int skeletal = 2 + static_cast<int>(unit(random) * 3);
  for (int tries = 0, found = 0; found < skeletal && tries < 2000; ++tries) {
    Atoms atoms = ion;
    for (auto& [symbol, count] : atoms) count = static_cast<int>(unit(random) * (count + 1));
    const double mass = chemistry::MonoisotopicMass(FormulaOf(atoms));
    const int twice = TwiceRdbe(atoms);
    if (mass < 0.25 * ionMass || mass > 0.9 * ionMass || twice < 0 || twice % 2 == 0 || reached.count(atoms)) continue;
    if (take(atoms, intensity(5, 100))) ++found;
  }
  std::vector<spectra::Peak> peaks;
  double base = 0;
  for (const auto& [atoms, height] : fragments) base = std::max(base, height);
  for (const auto& [atoms, height] : fragments) {
    const double mz = chemistry::MonoisotopicMass(FormulaOf(atoms)) - chemistry::kElectronMass;
    const double scaled = 100 * height / base;
    peaks.push_back({mz * (1 + mzError(random)), scaled});
    int carbons = 0;
    for (const auto& [symbol, count] : atoms)
      if (symbol == "C") carbons = count;
    const double isotope = scaled * 0.011 * carbons;
    if (isotope > 1) peaks.push_back({(mz + 1.003355) * (1 + mzError(random)), isotope});
  }
  const int noise = static_cast<int>(unit(random) * 4);
  for (int n = 0; n < noise; ++n) peaks.push_back({40 + unit(random) * (precursorMz - 41), intensity(1, 10)});
  peaks.push_back({precursorMz, 30});
  std::sort(peaks.begin(), peaks.end(), [](const spectra::Peak& a, const spectra::Peak& b) { return a.mz < b.mz; });
  return peaks;
}

struct BandTally {
  int compounds = 0;
  int missing = 0;  // the rules leave the true formula out
  int firstWithout = 0;
  int firstWith = 0;
  int fiveWithout = 0;
  int fiveWith = 0;
  double rankWithout = 0;
  double rankWith = 0;
};

int RunSynthetic(const QString& path) {
  const std::vector<formula::QualityCompound> compounds = formula::ReadQualityCompounds(path);
  if (compounds.empty()) {
    std::fprintf(stderr, "fragment_quality: no compounds read from %s\n", qPrintable(path));
    return 2;
  }
  const chemistry::Tolerance tolerance{5, chemistry::Tolerance::Unit::kPpm};
  const FragmentSettings settings{tolerance, 3};
  const auto ranges = formula::ParseElementRanges(QStringView(formula::kDefaultElementRanges));
  const auto decomposer = formula::Decomposer::Create(*ranges);
  const auto ion = chemistry::ParseIonSpecies(u"[M+H]+");
  formula::EnvelopeSimulation measured(20261231);
  std::mt19937_64& random = measured.random;
  BandTally bands[2];
  std::printf("\ncompound\tformula\tmass\tcandidates\trank_mass_isotopes\trank_with_fragments\n");
  for (const formula::QualityCompound& compound : compounds) {
    if (compound.mass < 100 || compound.mass > 1000) continue;
    const chemistry::Formula ionFormula = compound.formula + ion->delta;
    const formula::Envelope envelope = measured.Of(ionFormula);
    const double precursorMz = envelope.front().mz;
    const std::vector<spectra::Peak> peaks = SyntheticProductIons(ionFormula, precursorMz, random);

    formula::FormulaQuery query;
    query.observed = precursorMz;
    query.ion = *ion;
    query.tolerance = tolerance;
    query.rules = formula::RuleSet::Golden();
    query.envelope = envelope;
    query.top = 0;
    auto candidates = formula::FindFormulas(*decomposer, query);
    const int without = RankOf(*candidates, compound.hill);
    ScoreByFragments(*candidates, *ranges, {peaks, precursorMz, *ion}, ShippedLosses(), settings, 0);
    const int with = RankOf(*candidates, compound.hill);
    if (with > 1) {
      // What came before the truth, for a look at why.
      for (const formula::FormulaCandidate& c : *candidates) {
        if (c.rank > with) break;
        std::fprintf(stderr, "%s: rank %d %s error %.2f ppm isotopes %.3f fragments %.3f explained %.3f\n",
                     qPrintable(compound.name), c.rank, qPrintable(c.formula), c.errorPpm, c.isotopeScore.value_or(0),
                     c.fragmentScore.value_or(0), c.explainedShare.value_or(0));
      }
    }
    std::printf("%s\t%s\t%.4f\t%zu\t%d\t%d\n", qPrintable(compound.name), qPrintable(compound.hill), compound.mass,
                candidates->size(), without, with);
    BandTally& t = bands[compound.mass < 500 ? 0 : 1];
    ++t.compounds;
    if (without == 0) {
      ++t.missing;
      continue;
    }
    t.firstWithout += without == 1;
    t.firstWith += with == 1;
    t.fiveWithout += without <= 5;
    t.fiveWith += with <= 5;
    t.rankWithout += without;
    t.rankWith += with;
  }
  const char* names[2] = {"100-500 Da", "500-1000 Da"};
  for (int b = 0; b < 2; ++b) {
    const BandTally& t = bands[b];
    const int ranked = t.compounds - t.missing;
    if (ranked == 0) continue;
    std::printf("# %s, %d compounds (%d left out by the rules): rank 1 by mass and isotopes %.0f %%, with fragments "
                "%.0f %%; top 5 %.0f %% and %.0f %%; mean rank %.2f and %.2f\n",
                names[b], t.compounds, t.missing, 100.0 * t.firstWithout / ranked, 100.0 * t.firstWith / ranked,
                100.0 * t.fiveWithout / ranked, 100.0 * t.fiveWith / ranked, t.rankWithout / ranked,
                t.rankWith / ranked);
  }
  return 0;
}

}  // namespace
}  // namespace velmora::fragments

int main(int argc, char** argv) {
  const int records = velmora::fragments::Run(argc > 1 ? QString::fromLocal8Bit(argv[1])
                                                       : QStringLiteral(VELMORA_FRAGMENT_QUALITY_SET));
  if (records != 0) return records;
  return velmora::fragments::RunSynthetic(argc > 2 ? QString::fromLocal8Bit(argv[2])
                                                   : QStringLiteral(VELMORA_FRAGMENT_COMPOUNDS));
}
