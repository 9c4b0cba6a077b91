// Velmora's mass traces and elution peaks beside pappso's extracted-ion
// chromatograms and its trace detection (TraceDetectionZivy), on synthetic
// runs of isomer pairs 3-10 s apart on one m/z among other compounds:
//   - splitting: of each isomer pair's ions, how often both apexes are found
//     as two peaks (each within max(half the width, 1.5 s) of its truth,
//     within 5 ppm);
//   - speed: Velmora finds every feature of the run untargeted; pappso is
//     told every true ion's m/z and extracts their chromatograms (a 10 ppm
//     window, the most intense centroid of each scan) and detects their
//     peaks, with its extractor reading the file itself. One core. Its
//     detection is tried with every half window from 0 to 3 scans (smoothing,
//     min-max, max-min); the setting with most pairs split less other
//     peaks (a peak on the pair's m/z near it that is neither apex) is
//     reported, and the one that does best on runs of wide peaks too (3-60 s:
//     extra peaks on one ion's elution count against it).
//
//   features_xic_comparison [--seeds N]

#include "feature.h"
#include "synthetic_runs.h"

#include <pappsomspp/mzrange.h>
#include <pappsomspp/msfile/msfileaccessor.h>
#include <pappsomspp/msrun/xiccoord/xiccoord.h>
#include <pappsomspp/precision.h>
#include <pappsomspp/processing/detection/tracedetectionzivy.h>
#include <pappsomspp/processing/uimonitor/uimonitorvoid.h>
#include <pappsomspp/xicextractor/msrunxicextractorfactory.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

using namespace velmora;
using namespace velmora::features;

namespace {

struct Apex {
  double mz;
  double rt;
};

// Isomer pairs as the quality tool draws them.
SyntheticRun IsomerRun(std::uint64_t seed) {
  RunShape shape;
  SyntheticRunBuilder b(shape, seed);
  AddIsomerPairs(b);
  return b.Build();
}

// Of the isomer ions (the truth's ions that share an m/z and a formula with
// another compound's, eluting within 12 s), the pairs whose both apexes are
// found apart.
struct Split {
  int pairs = 0;
  int split = 0;
  int extra = 0;  // peaks on the pair's m/z between its apexes' reach that are neither
};

bool Near(const Apex& found, const IonTruth& truth) {
  return std::fabs(found.mz - truth.mz) <= 5e-6 * truth.mz &&
         std::fabs(found.rt - truth.rt) <= std::max(0.5 * truth.fwhm, 1.5);
}

Split ScoreSplits(const std::vector<IonTruth>& truth, const std::vector<Apex>& found, double detectable) {
  Split score;
  for (std::size_t i = 0; i < truth.size(); ++i) {
    for (std::size_t j = i + 1; j < truth.size(); ++j) {
      const IonTruth& a = truth[i];
      const IonTruth& b = truth[j];
      if (a.formula != b.formula || a.ion != b.ion || a.compound == b.compound) continue;
      if (std::fabs(a.rt - b.rt) > 12 || a.height < detectable || b.height < detectable) continue;
      ++score.pairs;
      // Two different peaks, one at each apex.
      int atA = -1;
      int atB = -1;
      for (std::size_t f = 0; f < found.size(); ++f) {
        const bool nearA = Near(found[f], a);
        const bool nearB = Near(found[f], b);
        if (nearA && (atA < 0 || !nearB)) atA = static_cast<int>(f);
        if (nearB && static_cast<int>(f) != atA) atB = static_cast<int>(f);
      }
      if (atA >= 0 && atB >= 0 && atA != atB) ++score.split;
      const double from = std::min(a.rt, b.rt) - 2 * a.fwhm;
      const double to = std::max(a.rt, b.rt) + 2 * a.fwhm;
      for (std::size_t f = 0; f < found.size(); ++f) {
        if (std::fabs(found[f].mz - a.mz) > 5e-6 * a.mz || found[f].rt < from || found[f].rt > to) continue;
        if (static_cast<int>(f) != atA && static_cast<int>(f) != atB) ++score.extra;
      }
    }
  }
  return score;
}

// Forty compounds of 3-60 s wide peaks: what a detection does with a wide
// peak and its jitter.
SyntheticRun WideRun(std::uint64_t seed) {
  SyntheticRunBuilder b(RunShape{}, seed);
  for (std::size_t i = 0; i < 40; ++i) b.Add(b.Draw(RunCompounds()[(seed * 7 + i * 3) % RunCompounds().size()], 3, 60, 2e4, 2e7));
  return b.Build();
}

// Of the ions of one elution, the found ones and the peaks beyond one on
// an ion's m/z within its width of its apex.
struct Wide {
  int ions = 0;
  int found = 0;
  int excess = 0;
};

Wide ScoreWide(const std::vector<IonTruth>& truth, const std::vector<Apex>& found, double detectable) {
  Wide score;
  for (const IonTruth& t : truth) {
    if (t.height < detectable) continue;
    ++score.ions;
    int peaks = 0;
    for (const Apex& f : found)
      if (std::fabs(f.mz - t.mz) <= 5e-6 * t.mz && std::fabs(f.rt - t.rt) <= std::max(t.fwhm * (1 + t.tailing), 1.5)) ++peaks;
    if (peaks > 0) ++score.found;
    score.excess += std::max(0, peaks - 1);
  }
  return score;
}

class PeakSink : public pappso::TraceDetectionSinkInterface {
 public:
  explicit PeakSink(double mz, std::vector<Apex>& out) : mz_(mz), out_(out) {}
  void setTracePeak(pappso::TracePeak& peak) override { out_.push_back({mz_, peak.getMaxXicElement().x}); }

 private:
  double mz_;
  std::vector<Apex>& out_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  int seeds = 3;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--seeds") seeds = std::max(1, std::atoi(argv[i + 1]));
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(0, &one);
  sched_setaffinity(0, sizeof one, &one);

  QTemporaryDir folder;
  constexpr int kSettings = 36;
  Split ours;
  Wide oursWide;
  std::vector<Split> bySetting(kSettings);
  std::vector<Wide> wideBySetting(kSettings);
  std::vector<double> detectSeconds(kSettings, 0);
  std::vector<QString> names(kSettings);
  double oursSeconds = 0, theirsSeconds = 0;
  std::size_t xics = 0;
  const double detectable = 5 * RunShape{}.noiseHeight;
  for (int s = 0; s < 2 * seeds; ++s) {
    const bool isomers = s < seeds;
    const SyntheticRun run = isomers ? IsomerRun(static_cast<std::uint64_t>(400 + s)) : WideRun(static_cast<std::uint64_t>(500 + s));
    const QString path = QDir(folder.path()).filePath(QStringLiteral("run%1.mzML").arg(s));
    if (!WriteMzMl(path, run.scans)) return 2;

    QElapsedTimer timer;
    timer.start();
    const auto found = FindFeatures(path, {});
    if (isomers) oursSeconds += timer.nsecsElapsed() / 1e9;
    if (!found) {
      std::fprintf(stderr, "%s\n", qPrintable(found.message()));
      return 2;
    }
    std::vector<Apex> apexes;
    for (const Feature& f : found->features) apexes.push_back({f.mz, f.rt});
    if (isomers) {
      const Split mine = ScoreSplits(run.truth, apexes, detectable);
      ours.pairs += mine.pairs;
      ours.split += mine.split;
      ours.extra += mine.extra;
    } else {
      const Wide mine = ScoreWide(run.truth, apexes, detectable);
      oursWide.ions += mine.ions;
      oursWide.found += mine.found;
      oursWide.excess += mine.excess;
    }

    // pappso, told every true ion's m/z.
    std::map<long, double> targets;  // one chromatogram per m/z to 0.1 ppm
    for (const IonTruth& t : run.truth) targets[std::lround(t.mz * 1e4)] = t.mz;
    timer.restart();
    try {
      pappso::MsFileAccessor accessor(path, QStringLiteral("run"));
      pappso::MsRunReaderSPtr reader = accessor.msRunReaderSp(accessor.getMsRunIds().front());
      pappso::MsRunXicExtractorFactory::getInstance().setTmpDir(folder.path());
      pappso::MsRunXicExtractorFactory::getInstance().setMsRunXicExtractorFactoryType(
          pappso::MsRunXicExtractorFactoryType::diskbuffer);
      auto extractor = pappso::MsRunXicExtractorFactory::getInstance().buildMsRunXicExtractorSp(reader);
      extractor->setXicExtractMethod(pappso::XicExtractMethod::max);
      std::vector<pappso::XicCoordSPtr> coords;
      for (const auto& [key, mz] : targets) {
        pappso::XicCoord base;
        base.mzRange = pappso::MzRange(mz, pappso::PrecisionFactory::getPpmInstance(10));
        coords.push_back(base.initializeAndClone());
      }
      pappso::UiMonitorVoid monitor;
      extractor->extractXicCoordSPtrList(monitor, coords);
      if (isomers) {
        theirsSeconds += timer.nsecsElapsed() / 1e9;
        xics += coords.size();
      }
      // Every combination of the smoothing (0-3), min-max and max-min (1-3)
      // half windows, the thresholds at 5 and 3 times the noise.
      int setting = 0;
      for (unsigned smooth = 0; smooth <= 3; ++smooth) {
        for (unsigned minMax = 1; minMax <= 3; ++minMax) {
          for (unsigned maxMin = 1; maxMin <= 3; ++maxMin, ++setting) {
            const pappso::TraceDetectionZivy zivy(smooth, minMax, maxMin, 5 * RunShape{}.noiseHeight,
                                                  3 * RunShape{}.noiseHeight);
            std::vector<Apex> peaks;
            QElapsedTimer detection;
            detection.start();
            for (const pappso::XicCoordSPtr& coord : coords) {
              PeakSink sink(coord->mzRange.getMz(), peaks);
              if (coord->xicSptr && !coord->xicSptr->empty()) zivy.detect(*coord->xicSptr, sink, false);
            }
            names[setting] = QStringLiteral("%1, %2, %3").arg(smooth).arg(minMax).arg(maxMin);
            if (isomers) {
              detectSeconds[setting] += detection.nsecsElapsed() / 1e9;
              const Split other = ScoreSplits(run.truth, peaks, detectable);
              bySetting[setting].pairs += other.pairs;
              bySetting[setting].split += other.split;
              bySetting[setting].extra += other.extra;
            } else {
              const Wide other = ScoreWide(run.truth, peaks, detectable);
              wideBySetting[setting].ions += other.ions;
              wideBySetting[setting].found += other.found;
              wideBySetting[setting].excess += other.excess;
            }
          }
        }
      }
    } catch (const std::exception& error) {
      std::fprintf(stderr, "pappso: %s\n", error.what());
      return 2;
    }
  }
  // The settings that split most isomers (less other peaks there), and that
  // do best on both kinds of run (pairs split less every other peak).
  std::size_t bestSplit = 0;
  std::size_t bestBoth = 0;
  const auto splitScore = [&](std::size_t i) { return bySetting[i].split - bySetting[i].extra; };
  const auto bothScore = [&](std::size_t i) {
    return splitScore(i) - wideBySetting[i].excess - (wideBySetting[i].ions - wideBySetting[i].found);
  };
  for (std::size_t i = 1; i < bySetting.size(); ++i) {
    if (splitScore(i) > splitScore(bestSplit)) bestSplit = i;
    if (bothScore(i) > bothScore(bestBoth)) bestBoth = i;
  }
  const auto share = [](int part, int whole) { return whole ? static_cast<double>(part) / whole : 0.0; };
  std::printf("Runs of isomer pairs 3-10 s apart (%d) and of 40 compounds 3-60 s wide (%d), 1,201 scans each.\n\n", seeds,
              seeds);
  std::printf("| | Isomer pairs split | Other peaks near the pairs | Wide ions found | Extra peaks on wide ions | "
              "Time per isomer run |\n|---|---|---|---|---|---|\n");
  std::printf("| Velmora, untargeted | %.3f of %d | %d | %.3f of %d | %d | %.0f ms |\n", share(ours.split, ours.pairs),
              ours.pairs, ours.extra, share(oursWide.found, oursWide.ions), oursWide.ions, oursWide.excess,
              1000 * oursSeconds / seeds);
  for (const std::size_t i : {bestSplit, bestBoth}) {
    std::printf("| pappso, told %zu m/z a run; half windows %s | %.3f of %d | %d | %.3f of %d | %d | %.0f ms |\n",
                xics / static_cast<std::size_t>(seeds), qPrintable(names[i]), share(bySetting[i].split, bySetting[i].pairs),
                bySetting[i].pairs, bySetting[i].extra, share(wideBySetting[i].found, wideBySetting[i].ions),
                wideBySetting[i].ions, wideBySetting[i].excess, 1000 * (theirsSeconds + detectSeconds[i]) / seeds);
  }
  return 0;
}
