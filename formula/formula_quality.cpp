// How often the true formula comes first, and within the first five, for
// real compounds (quality/compounds.tsv) measured as [M+H]+ with a simulated
// MS1 envelope: the IsoSpec++ pattern of the ion, peaks of at least 0.5 % of
// the strongest, at most 5; every peak's m/z off by a normal error of
// 2 ppm (standard deviation) and its intensity by a normal 5 %. The default
// CHNOPS ranges and 5 ppm. Three rankings:
//   mass only        no rules, by mass error alone
//   golden rules     the golden rules, by mass error
//   rules + isotopes the golden rules, by mass error and isotope score
// Run: out/release/bin/formula_quality [compounds.tsv] [seed]
// Without a seed, every run measures the fixed seeds and one new seed (from
// the clock, printed so that its envelopes can be drawn again); each
// compound is measured once per seed.

#include "element_ranges.h"
#include "formula_search.h"
#include "ion_species.h"
#include "molecular_formula.h"
#include "quality_compounds.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace velmora::formula {
namespace {

struct Tally {
  int compounds = 0;
  int first = 0;
  int topFive = 0;
  double candidates = 0;
  void Add(int rank, std::size_t count) {
    ++compounds;
    if (rank == 1) ++first;
    if (rank >= 1 && rank <= 5) ++topFive;
    candidates += static_cast<double>(count);
  }
};

int RankOf(const std::vector<FormulaCandidate>& candidates, const QString& formula) {
  for (const FormulaCandidate& candidate : candidates) {
    if (candidate.formula == formula) return candidate.rank;
  }
  return 0;
}

void Print(const char* band, const char* ranking, const Tally& tally) {
  if (tally.compounds == 0) return;
  std::printf("| %s | %s | %d | %.0f %% | %.0f %% | %.1f |\n", band, ranking, tally.compounds,
              100.0 * tally.first / tally.compounds, 100.0 * tally.topFive / tally.compounds,
              tally.candidates / tally.compounds);
}

}  // namespace
}  // namespace velmora::formula

int main(int argc, char** argv) {
  using namespace velmora::formula;
  namespace chemistry = velmora::chemistry;
  const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(VELMORA_FORMULA_QUALITY_SET);
  const std::vector<QualityCompound> compounds = ReadQualityCompounds(path);
  if (compounds.empty()) {
    std::fprintf(stderr, "formula_quality: no compounds read from %s\n", qPrintable(path));
    return 2;
  }
  const Decomposer decomposer = *Decomposer::Create(*ParseElementRanges(QStringView(kDefaultElementRanges)));
  const chemistry::IonSpecies protonated = *chemistry::ParseIonSpecies(u"[M+H]+");
  std::vector<unsigned long long> seeds;
  if (argc > 2) {
    seeds.push_back(std::strtoull(argv[2], nullptr, 10));
  } else {
    seeds = {20071105ULL, 20261231ULL, 11ULL};
    seeds.push_back(static_cast<unsigned long long>(std::chrono::system_clock::now().time_since_epoch().count()));
  }
  std::printf("%zu compounds, seeds", compounds.size());
  for (const unsigned long long seed : seeds) std::printf(" %llu", seed);
  std::printf("\n\n");

  enum { kMassOnly, kGolden, kIsotopes, kRankings };
  Tally tallies[2][kRankings];
  for (const unsigned long long seed : seeds) {
    EnvelopeSimulation measured(seed);
    for (const QualityCompound& compound : compounds) {
      if (compound.mass < 100 || compound.mass > 1000) continue;
      const Envelope envelope = measured.Of(compound.formula + protonated.delta);

      FormulaQuery query;
      query.observed = envelope.front().mz;
      query.ion = protonated;
      query.top = 0;
      const int band = compound.mass < 500 ? 0 : 1;
      query.rules = RuleSet::None();
      const auto massOnly = *FindFormulas(decomposer, query);
      tallies[band][kMassOnly].Add(RankOf(massOnly, compound.hill), massOnly.size());
      query.rules = RuleSet::Golden();
      const auto golden = *FindFormulas(decomposer, query);
      tallies[band][kGolden].Add(RankOf(golden, compound.hill), golden.size());
      query.envelope = envelope;
      const auto scored = *FindFormulas(decomposer, query);
      const int rank = RankOf(scored, compound.hill);
      tallies[band][kIsotopes].Add(rank, scored.size());
      std::fprintf(stderr, "%-28s %-16s %9.4f  mass-only %4d  golden %4d  isotopes %4d\n", qPrintable(compound.name),
                   qPrintable(compound.hill), compound.mass, RankOf(massOnly, compound.hill),
                   RankOf(golden, compound.hill), rank);
    }
  }
  std::printf("| mass | ranking | compounds | rank 1 | top 5 | candidates |\n|---|---|---|---|---|---|\n");
  const char* bands[] = {"100-500 Da", "500-1000 Da"};
  const char* names[] = {"mass only", "golden rules", "rules + isotopes"};
  for (int band = 0; band < 2; ++band) {
    for (int ranking = 0; ranking < kRankings; ++ranking) Print(bands[band], names[ranking], tallies[band][ranking]);
  }
  return 0;
}
