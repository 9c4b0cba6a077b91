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
//     min-max, max-min) and the setting with most pairs split less other
//     peaks (a peak on the pair's m/z near it that is neither apex) is
//     reported.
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

const RunCompound& Find(const char* name) {
  for (const RunCompound& c : RunCompounds())
    if (std::string(c.name) == name) return c;
  return RunCompounds()[0];
}

// Isomer pairs as the quality tool draws them, and 30 other compounds.
SyntheticRun IsomerRun(std::uint64_t seed) {
  RunShape shape;
  SyntheticRunBuilder b(shape, seed);
  const std::vector<std::pair<const char*, const char*>> pairs = {
      {"leucine", "isoleucine"}, {"glucose", "fructose"}, {"citric acid", "isocitric acid"},
      {"codeine", "hydrocodone"}, {"morphine", "hydromorphone"}, {"testosterone", "dehydroepiandrosterone"}};
  auto& random = b.Random();
  for (int round = 0; round < 3; ++round) {
    for (const auto& [first, second] : pairs) {
      const double apart = std::uniform_real_distribution<double>(3, 10)(random);
      ElutingCompound a = b.Draw(Find(first), 1, 2, 5e4, 1e7);
      a.fwhm = apart / std::uniform_real_distribution<double>(1.5, 2.0)(random);
      a.rt = 30 + round * 180 + std::uniform_real_distribution<double>(0, 140)(random);
      ElutingCompound c = b.Draw(Find(second), 1, 2, 5e4, 1e7);
      c.fwhm = a.fwhm;
      c.rt = a.rt + apart;
      c.height = a.height * std::exp(std::uniform_real_distribution<double>(-1.1, 1.1)(random));
      c.ions = a.ions;
      b.Add(a);
      b.Add(c);
    }
  }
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
  Split ours;
  std::vector<Split> bySetting(36);
  std::vector<double> detectSeconds(36, 0);
  std::vector<QString> names(36);
  double oursSeconds = 0, theirsSeconds = 0;
  std::size_t xics = 0;
  for (int s = 0; s < seeds; ++s) {
    const SyntheticRun run = IsomerRun(static_cast<std::uint64_t>(400 + s));
    const QString path = QDir(folder.path()).filePath(QStringLiteral("isomers%1.mzML").arg(s));
    if (!WriteMzMl(path, run.scans)) return 2;
    const double detectable = 5 * RunShape{}.noiseHeight;

    QElapsedTimer timer;
    timer.start();
    const auto found = FindFeatures(path, {});
    oursSeconds += timer.nsecsElapsed() / 1e9;
    if (!found) {
      std::fprintf(stderr, "%s\n", qPrintable(found.message()));
      return 2;
    }
    std::vector<Apex> apexes;
    for (const Feature& f : found->features) apexes.push_back({f.mz, f.rt});
    const Split mine = ScoreSplits(run.truth, apexes, detectable);
    ours.pairs += mine.pairs;
    ours.split += mine.split;
    ours.extra += mine.extra;

    // pappso, told every true ion's m/z.
    std::map<long, double> targets;  // one chromatogram per m/z to 0.1 ppm
    for (const IonTruth& t : run.truth) targets[std::lround(t.mz * 1e4)] = t.mz;
    timer.restart();
    double extractSeconds = 0;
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
      extractSeconds = timer.nsecsElapsed() / 1e9;
      // Every combination of the smoothing, min-max and max-min half
      // windows from 0 to 3 scans, the thresholds at 5 and 3 times the
      // noise; the best is reported.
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
            detectSeconds[setting] += detection.nsecsElapsed() / 1e9;
            const Split other = ScoreSplits(run.truth, peaks, detectable);
            bySetting[setting].pairs += other.pairs;
            bySetting[setting].split += other.split;
            bySetting[setting].extra += other.extra;
            names[setting] = QStringLiteral("%1, %2, %3").arg(smooth).arg(minMax).arg(maxMin);
          }
        }
      }
      xics += coords.size();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "pappso: %s\n", error.what());
      return 2;
    }
    theirsSeconds += extractSeconds;
  }
  std::size_t best = 0;
  for (std::size_t i = 1; i < bySetting.size(); ++i)
    if (bySetting[i].split - bySetting[i].extra > bySetting[best].split - bySetting[best].extra) best = i;
  const Split theirs = bySetting[best];
  theirsSeconds += detectSeconds[best];
  std::printf("| | Isomer ion pairs | Both apexes found apart | Other peaks there | Time per run |\n|---|---|---|---|---|\n");
  std::printf("| Velmora (untargeted, every feature) | %d | %.3f | %d | %.0f ms |\n", ours.pairs,
              ours.pairs ? static_cast<double>(ours.split) / ours.pairs : 0.0, ours.extra, 1000 * oursSeconds / seeds);
  const Split& oneOne = bySetting[4];  // smoothing 0, min-max 2, max-min 2
  std::printf("| pappso, half windows 0, 2, 2 | %d | %.3f | %d | |\n", oneOne.pairs,
              oneOne.pairs ? static_cast<double>(oneOne.split) / oneOne.pairs : 0.0, oneOne.extra);
  std::printf("| pappso XIC + TraceDetectionZivy %s (told %zu m/z a run) | %d | %.3f | %d | %.0f ms |\n",
              qPrintable(names[best]), xics / static_cast<std::size_t>(seeds),
              theirs.pairs, theirs.pairs ? static_cast<double>(theirs.split) / theirs.pairs : 0.0, theirs.extra,
              1000 * theirsSeconds / seeds);
  return 0;
}
