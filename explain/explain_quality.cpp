// Measures how often the explanation finds the true neutral mass of
// synthetic spectra of real compounds (see synthetic_spectra.h), at rank 1
// and in the top 3, next to a plain candidate clustering: candidates from
// every peak and ion, 13C peaks one unit apart set aside, clusters by
// sorted mass within the tolerance, ranked by the number of peaks, then
// the summed priors. A hypothesis finds the true M when its mass is within
// twice the tolerance of it: every peak may be off by the full tolerance, and
// an adduct heavier than M carries its m/z error into M enlarged. Prints a
// table for the README.
//
//   explain_quality [compounds.tsv] [spectra per compound] [seed]
//
// Without a seed, every run measures the fixed seeds and one new seed (from
// the clock, printed so its spectra can be made again).
//
// VELMORA_QUALITY_MISSES=1 lists the spectra whose rank 1 is not the true M;
// =2 adds their peaks and hypotheses.

#include "explainer.h"
#include "isotope_envelopes.h"
#include "synthetic_spectra.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

using namespace velmora::explain;
using velmora::spectra::Peak;
using velmora::spectra::Polarity;
namespace chemistry = velmora::chemistry;

namespace {

// Ranks of the true mass among the baseline's clusters (0 when absent).
int BaselineRank(const std::vector<Peak>& peaks, const IonList& ions, const chemistry::Tolerance& tolerance, double trueMass) {
  std::vector<bool> isotope(peaks.size(), false);
  for (std::size_t i = 0; i < peaks.size(); ++i) {
    if (isotope[i]) continue;
    for (std::size_t j = i + 1; j < peaks.size() && peaks[j].mz < peaks[i].mz + 1.1; ++j) {
      const double window = 2 * tolerance.AbsoluteAt(peaks[j].mz);
      if (std::abs(peaks[j].mz - peaks[i].mz - chemistry::kCarbon13Spacing) <= window && peaks[j].intensity < peaks[i].intensity)
        isotope[j] = true;
    }
  }
  struct Candidate {
    double mass;
    std::size_t peak;
    double prior;
  };
  std::vector<Candidate> candidates;
  for (std::size_t k = 0; k < peaks.size(); ++k) {
    if (isotope[k]) continue;
    for (const IonEntry& ion : ions) {
      const double mass = chemistry::NeutralMassOf(peaks[k].mz, ion.species.multimer, ion.deltaMass, ion.species.charge);
      if (mass > 0) candidates.push_back({mass, k, ion.prior});
    }
  }
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) { return a.mass < b.mass; });
  struct Cluster {
    double mass;
    int peaks;
    double priors;
  };
  std::vector<Cluster> clusters;
  for (std::size_t start = 0; start < candidates.size();) {
    const double limit = candidates[start].mass + 2 * tolerance.AbsoluteAt(candidates[start].mass);
    std::size_t end = start;
    std::set<std::size_t> seen;
    double priors = 0;
    double sum = 0;
    while (end < candidates.size() && candidates[end].mass <= limit) {
      if (seen.insert(candidates[end].peak).second) priors += candidates[end].prior;
      sum += candidates[end].mass;
      ++end;
    }
    clusters.push_back({sum / static_cast<double>(end - start), static_cast<int>(seen.size()), priors});
    start = end;
  }
  std::stable_sort(clusters.begin(), clusters.end(), [](const Cluster& a, const Cluster& b) {
    if (a.peaks != b.peaks) return a.peaks > b.peaks;
    return a.priors > b.priors;
  });
  for (std::size_t i = 0; i < clusters.size(); ++i)
    if (std::abs(clusters[i].mass - trueMass) <= 2 * tolerance.AbsoluteAt(trueMass)) return static_cast<int>(i) + 1;
  return 0;
}

int EngineRank(const std::vector<Peak>& peaks, const ExplainRequest& request, double trueMass) {
  const auto explanation = Explain(peaks, request);
  if (!explanation) return 0;
  for (const Hypothesis& hypothesis : explanation->hypotheses)
    if (std::abs(hypothesis.neutralMass - trueMass) <= 2 * request.tolerance.AbsoluteAt(trueMass)) return hypothesis.rank;
  return 0;
}

struct Tally {
  int count = 0;
  int first = 0;
  int top3 = 0;
  void Add(int rank) {
    ++count;
    if (rank == 1) ++first;
    if (rank >= 1 && rank <= 3) ++top3;
  }
  double First() const { return count ? 100.0 * first / count : 0; }
  double Top3() const { return count ? 100.0 * top3 / count : 0; }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const QString path = argc > 1 && argv[1][0] != 0 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(VELMORA_EXPLAIN_TESTDATA "/compounds.tsv");
  const int perCompound = argc > 2 ? std::atoi(argv[2]) : 20;
  std::vector<unsigned long long> seeds;
  if (argc > 3) {
    seeds.push_back(std::strtoull(argv[3], nullptr, 10));
  } else {
    seeds = {20261224ULL, 20261231ULL, 7ULL};
    seeds.push_back(static_cast<unsigned long long>(std::chrono::system_clock::now().time_since_epoch().count()));
  }
  const std::vector<Compound> compounds = LoadCompounds(path);
  if (compounds.empty()) {
    std::fprintf(stderr, "no compounds in %s\n", qPrintable(path));
    return 2;
  }
  std::printf("%zu compounds, %d spectra each, seeds", compounds.size(), perCompound);
  for (const unsigned long long seed : seeds) std::printf(" %llu", seed);
  std::printf("\n");
  for (const char* toleranceText : {"10ppm", "5ppm"}) {
    const chemistry::Tolerance tolerance = *chemistry::ParseTolerance(QString::fromLatin1(toleranceText));
    std::map<std::string, Tally> engine;
    std::map<std::string, Tally> baseline;
    for (const unsigned long long seed : seeds) {
    SyntheticSpectra spectra(seed);
    for (const Compound& compound : compounds) {
      for (int i = 0; i < perCompound; ++i) {
        const Polarity polarity =
            std::uniform_real_distribution<double>(0, 1)(spectra.Random()) < 0.3 ? Polarity::kNegative : Polarity::kPositive;
        const SyntheticSpectrum spectrum = spectra.Make(compound, polarity);
        ExplainRequest request;
        request.ions = DefaultIonList(polarity);
        request.tolerance = tolerance;
        request.top = 3;
        const int rank = EngineRank(spectrum.peaks, request, spectrum.trueMass);
        const int plain = BaselineRank(spectrum.peaks, request.ions, tolerance, spectrum.trueMass);
        std::vector<std::string> groups{"all"};
        if (compound.heavyElements) groups.push_back("Cl, Br or S");
        if (compound.halogens >= 2) groups.push_back("two or more Cl, Br");
        if (spectrum.dimerOrMultiplyCharged) groups.push_back("dimer or charge >= 2");
        for (const std::string& group : groups) {
          engine[group].Add(rank);
          baseline[group].Add(plain);
        }
        if (rank != 1 && std::getenv("VELMORA_QUALITY_MISSES")) {
          std::printf("miss %s %s seed %llu rank %d:", qPrintable(compound.name), toleranceText, seed, rank);
          for (const QString& ion : spectrum.ions) std::printf(" %s", qPrintable(ion));
          std::printf(" true %.6f\n", spectrum.trueMass);
          if (std::getenv("VELMORA_QUALITY_MISSES")[0] == '2') {
            for (const Peak& peak : spectrum.peaks) std::printf("   peak %.10f %.3f\n", peak.mz, peak.intensity);
            const auto explanation = Explain(spectrum.peaks, request);
            for (const Hypothesis& h : explanation->hypotheses) {
              std::printf("   hyp %d %.6f %.4f:", h.rank, h.neutralMass, h.score);
              for (const PeakRow& row : h.rows)
                std::printf(" %.4f=%s/%d(%.1fppm)", explanation->peaks[row.peak].mz, qPrintable(request.ions[row.ion].notation), row.isotope, row.errorPpm);
              std::printf("\n");
            }
          }
        }
      }
    }
    }
    for (const auto& [group, tally] : engine)
      std::printf("%-6s %-22s n=%5d  rank1 %6.2f %%  top3 %6.2f %%   baseline rank1 %6.2f %%  top3 %6.2f %%\n",
                  toleranceText, group.c_str(), tally.count, tally.First(), tally.Top3(), baseline[group].First(),
                  baseline[group].Top3());
  }
  return 0;
}
