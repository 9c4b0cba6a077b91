// The quality of the LC-MS features on synthetic runs of real compounds
// with known truth, side by side with OpenMS FeatureFinderMetabo on the same
// files: recall (true ion traces found) and precision (features that are
// true ions) per kind of run, for fixed seeds and one new seed each time.
//
//   features_quality [--seed N] [--no-peer] [--keep FOLDER] [--runs 1,4] [--list]
//
// --list names each missed ion and each feature that is no ion.
//
// A true ion trace is an ion put in whose monoisotopic apex stands at least
// five times the median noise height; a feature is a true ion when its m/z
// lies within 5 ppm (plus the run's drift) of an ion put in and its apex
// within half the ion's width (at least 1.5 s) of the ion's. Each ion is
// matched once: a second feature on it counts against the precision.

#include "feature.h"
#include "synthetic_runs.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <random>
#include <set>

using namespace velmora;
using namespace velmora::features;

namespace {

// Measures feature finding against made-up runs whose ions are known. For each kind of run and
// each seed, main fills a builder, writes the run to an mzML file, and has Ours and, unless
// switched off, Peer read that same file. Both reduce their results to Found, so that ScoreRun can
// judge them by one rule, matching them with the ions put in. The resulting counts are summed per
// kind of run and over the whole table, and a ratio is formed only when a row is printed.
struct Found {
  double mz = 0;
  double rt = 0;
  double intensity = 0;
  int isotopes = 1;
};

// Set by main while it reads the arguments, before the first ScoreRun, which reads it to decide
// whether to name misses and false features.
bool listing = false;

// What the truth says of an m/z and time that no ion matched: an isotope
// peak of an ion, an ion off its apex, or nothing.
QString Explain(const std::vector<IonTruth>& truth, const Found& f) {
  // The first ion in truth order that fits is reported, not the nearest. The limits are wider than
  // in ScoreRun: 10 ppm, and three widths stretched by the tailing, so an ion of 10 s with tailing
  // 2 reaches 90 s to either side. A result of +0 means the ion's own monoisotopic peak, met off
  // its apex or already matched by another feature.
  for (const IonTruth& t : truth) {
    for (std::size_t k = 0; k < t.isotopeMz.size(); ++k) {
      if (std::fabs(f.mz - t.isotopeMz[k]) / t.isotopeMz[k] * 1e6 <= 10 && std::fabs(f.rt - t.rt) <= 3 * t.fwhm * (1 + t.tailing))
        return QStringLiteral("+%1 of %2 %3 (rt %4, fwhm %5, height %6)")
            .arg(k)
            .arg(t.compound, t.ion)
            .arg(t.rt, 0, 'f', 1)
            .arg(t.fwhm, 0, 'f', 1)
            .arg(t.height * t.isotopeRelative[k], 0, 'g', 3);
    }
  }
  return QStringLiteral("nothing");
}

struct Score {
  int truth = 0;      // true ion traces
  int recalled = 0;
  int features = 0;
  int correct = 0;    // features that are true ions
  // With no true ions the recall is 1, which also avoids a division by zero; Precision does the
  // same for no features.
  double Recall() const { return truth ? static_cast<double>(recalled) / truth : 1; }
  double Precision() const { return features ? static_cast<double>(correct) / features : 1; }
  // Adds counts rather than averaging ratios, so large runs weigh more: 90 of 100 and 1 of 10 give
  // 91 of 110, or 0.827, not the mean 0.5.
  void Add(const Score& other) {
    truth += other.truth;
    recalled += other.recalled;
    features += other.features;
    correct += other.correct;
  }
};

// Lists every feature and ion pair that lies within both windows, then lets the closest pairs
// claim each other first. A feature or an ion is used at most once, so correct can exceed neither
// the features nor the ions.
Score ScoreRun(const std::vector<IonTruth>& truth, const std::vector<Found>& found, const RunShape& shape) {
  const double detectable = 5 * shape.noiseHeight;
  struct Pair {
    double distance;
    std::size_t feature;
    std::size_t ion;
  };
  std::vector<Pair> pairs;
  for (std::size_t f = 0; f < found.size(); ++f) {
    for (std::size_t t = 0; t < truth.size(); ++t) {
      const double ppm = std::fabs(found[f].mz - truth[t].mz) / truth[t].mz * 1e6;
      // The floor of 1.5 s matters for ions narrower than 3 s: a width of 2 s would allow only 1
      // s, while a width of 20 s allows 10 s.
      const double rtWindow = std::max(0.5 * truth[t].fwhm, 1.5);
      const double apart = std::fabs(found[f].rt - truth[t].rt);
      // The sign of the drift does not matter: 3 or -3 ppm both widen the window from 5 to 8 ppm.
      const double mzWindow = 5 + std::fabs(shape.driftPpm);
      // Each term is a fraction of its own window, so ppm and seconds can be added and the sum
      // lies between 0 and 2. With 2 ppm of 5 and 3 s of 10 the distance is 0.4 + 0.3 = 0.7.
      if (ppm <= mzWindow && apart <= rtWindow) pairs.push_back({ppm / mzWindow + apart / rtWindow, f, t});
    }
  }
  std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.distance < b.distance; });
  std::vector<bool> featureUsed(found.size(), false);
  std::vector<bool> ionUsed(truth.size(), false);
  Score score;
  for (const Pair& pair : pairs) {
    // A closer pair has already claimed this feature or this ion.
    if (featureUsed[pair.feature] || ionUsed[pair.ion]) continue;
    featureUsed[pair.feature] = true;
    ionUsed[pair.ion] = true;
    ++score.correct;
  }
  score.features = static_cast<int>(found.size());
  for (std::size_t t = 0; t < truth.size(); ++t) {
    // A weak ion is neither expected nor counted as missed, yet a feature matched to it above
    // still counts as correct. With a noise height of 1000, an ion of 4000 can help the precision
    // but does not touch the recall.
    if (truth[t].height < detectable) continue;
    ++score.truth;
    if (ionUsed[t]) ++score.recalled;
    else if (listing)
      std::printf("  missed %s %s m/z %.5f rt %.1f fwhm %.1f height %.3g\n", qPrintable(truth[t].compound),
                  qPrintable(truth[t].ion), truth[t].mz, truth[t].rt, truth[t].fwhm, truth[t].height);
  }
  if (listing) {
    for (std::size_t f = 0; f < found.size(); ++f) {
      if (featureUsed[f]) continue;
      std::printf("  false m/z %.5f rt %.1f height %.3g isotopes %d: %s\n", found[f].mz, found[f].rt, found[f].intensity,
                  found[f].isotopes, qPrintable(Explain(truth, found[f])));
    }
  }
  return score;
}

// One kind of run.
struct Scenario {
  const char* name;
  bool hard;
  RunShape shape;
  // Adds the compounds to the builder before Build is called. It gets the shape as well, so that
  // heights can be set relative to the noise.
  std::function<void(SyntheticRunBuilder&, const RunShape&)> fill;
};

// Both ends of the distribution are included, hence the size less one; the list must not be empty.
// Repeated calls may return the same compound, unlike the shuffled order in Plain.
const RunCompound& Pick(std::mt19937_64& random) {
  const auto& compounds = RunCompounds();
  return compounds[std::uniform_int_distribution<std::size_t>(0, compounds.size() - 1)(random)];
}

// Draws distinct compounds by walking a shuffled index list, and stops at the end of the list when
// count is larger. The shuffle uses the builder's own generator, so the seed fixes the choice.
void Plain(SyntheticRunBuilder& builder, int count, double fwhmLow, double fwhmHigh, double heightLow, double heightHigh,
           double tailingHigh = 0) {
  std::vector<std::size_t> order(RunCompounds().size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), builder.Random());
  for (int i = 0; i < count && i < static_cast<int>(order.size()); ++i) {
    ElutingCompound c = builder.Draw(RunCompounds()[order[static_cast<std::size_t>(i)]], fwhmLow, fwhmHigh, heightLow, heightHigh);
    // Drawn only when asked for, so runs without tailing take no extra number from the generator.
    // It must be set before the compound is added.
    if (tailingHigh > 0) c.tailing = std::uniform_real_distribution<double>(0, tailingHigh)(builder.Random());
    builder.Add(c);
  }
}

// The position in this list, from 1, is the number that --runs takes and also enters the seed in
// main. Inserting or reordering entries therefore changes the data of the later runs; new kinds
// belong at the end.
std::vector<Scenario> Scenarios() {
  RunShape base;
  base.rtEnd = 600;
  std::vector<Scenario> all;
  all.push_back({"centroid, Gaussian 3-60 s", false, base,
                 [](SyntheticRunBuilder& b, const RunShape&) { Plain(b, 40, 3, 60, 2e4, 2e7); }});
  all.push_back({"tailing 3-30 s", true, base,
                 [](SyntheticRunBuilder& b, const RunShape&) { Plain(b, 40, 3, 30, 2e4, 2e7, 2.0); }});
  all.push_back({"co-eluting (40 in 60 s)", true, base, [](SyntheticRunBuilder& b, const RunShape&) {
                   std::vector<std::size_t> order(RunCompounds().size());
                   for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
                   std::shuffle(order.begin(), order.end(), b.Random());
                   for (int i = 0; i < 40; ++i) {
                     ElutingCompound c = b.Draw(RunCompounds()[order[static_cast<std::size_t>(i)]], 4, 12, 2e4, 2e7);
                     // Replaces the drawn time. Forty apexes in 60 s lie 1.5 s apart on average,
                     // less than the narrowest width of 4 s, so peaks overlap in time.
                     c.rt = std::uniform_real_distribution<double>(270, 330)(b.Random());
                     b.Add(c);
                   }
                 }});
  all.push_back({"isomers 3-10 s apart", true, base,
                 [](SyntheticRunBuilder& b, const RunShape&) { AddIsomerPairs(b); }});
  all.push_back({"unrelated ions 2-8 ppm apart", true, base, [](SyntheticRunBuilder& b, const RunShape&) {
                   auto& random = b.Random();
                   for (int i = 0; i < 20; ++i) {
                     ElutingCompound a = b.Draw(Pick(random), 4, 12, 5e4, 1e7);
                     // Copied before either is added, so both share the formula and the width and
                     // differ only in name, mass shift, time and height.
                     ElutingCompound c = a;
                     c.name += " (shifted)";
                     c.mzShiftPpm = std::uniform_real_distribution<double>(2, 8)(random);
                     // The second apex follows 1.5 to 3 widths later: for a width of 10 s, 15 to
                     // 30 s. The two peaks meet at their flanks, where a trace could run from one
                     // ion into the other.
                     c.rt = a.rt + std::uniform_real_distribution<double>(1.5, 3)(random) * a.fwhm;
                     c.height = a.height * std::uniform_real_distribution<double>(0.3, 3)(random);
                     b.Add(a);
                     b.Add(c);
                   }
                 }});
  // The lower factor 6 sits just above the 5 that ScoreRun asks of a true ion. Change one with the
  // other in mind, or drawn heights may fall out of the count.
  all.push_back({"near the noise floor", true, base,
                 [](SyntheticRunBuilder& b, const RunShape& s) { Plain(b, 40, 4, 30, 6 * s.noiseHeight, 30 * s.noiseHeight); }});
  RunShape drift = base;
  // ScoreRun reads this too and widens its m/z window to 8 ppm.
  drift.driftPpm = 3;
  all.push_back({"calibration drift +-3 ppm", true, drift,
                 [](SyntheticRunBuilder& b, const RunShape&) { Plain(b, 40, 3, 60, 2e4, 2e7); }});
  RunShape missing = base;
  missing.missingScans = 0.05;
  all.push_back({"5 % of scans missing", true, missing,
                 [](SyntheticRunBuilder& b, const RunShape&) { Plain(b, 40, 3, 60, 2e4, 2e7); }});
  RunShape negative = base;
  negative.polarity = spectra::Polarity::kNegative;
  all.push_back({"negative mode", false, negative,
                 [](SyntheticRunBuilder& b, const RunShape&) { Plain(b, 40, 3, 60, 2e4, 2e7); }});
  RunShape profile = base;
  // Also makes Peer centroid the file before it looks for features.
  profile.profile = true;
  profile.noisePeaks = 60;
  all.push_back({"profile", true, profile,
                 [](SyntheticRunBuilder& b, const RunShape&) { Plain(b, 40, 3, 60, 2e4, 2e7); }});
  return all;
}

// A failed search is reported on stderr and gives an empty list, so the run's detectable ions all
// count as missed. The time covers the whole FindFeatures call on the file.
std::vector<Found> Ours(const QString& path, spectra::Polarity polarity, double& seconds) {
  FeatureSettings settings;
  settings.mode = polarity;
  QElapsedTimer timer;
  timer.start();
  const auto run = FindFeatures(path, settings);
  seconds = timer.nsecsElapsed() / 1e9;
  std::vector<Found> found;
  if (!run) {
    std::fprintf(stderr, "%s\n", qPrintable(run.message()));
    return found;
  }
  for (const Feature& f : run->features) found.push_back({f.mz, f.rt, f.intensity, f.isotopes});
  return found;
}

// Waits without a time limit. Standard output is discarded to keep the table readable, while
// errors pass through. A program that cannot be started also ends in false, and the exit status is
// checked first because a crashed process has no meaningful exit code.
bool Run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.setStandardOutputFile(QProcess::nullDevice());
  process.start(program, arguments);
  if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    std::fprintf(stderr, "%s failed\n", qPrintable(program));
    return false;
  }
  return true;
}

// FeatureFinderMetabo on the same file (profile runs centroided by OpenMS's
// PeakPickerHiRes first), with our tolerance, SNR and the run's threshold.
std::optional<std::vector<Found>> Peer(const QString& path, bool profile, const RunShape& shape, double& seconds) {
  QString input = path;
  if (profile) {
    input = path + ".picked.mzML";
    if (!Run("PeakPickerHiRes", {"-in", path, "-out", input, "-threads", "1", "-no_progress"})) return std::nullopt;
  }
  const QString out = path + ".featureXML";
  // Started after the peak picking, so only the feature finder is timed.
  QElapsedTimer timer;
  timer.start();
  if (!Run("FeatureFinderMetabo",
           {"-in", input, "-out", out, "-threads", "1", "-no_progress", "-algorithm:common:noise_threshold_int",
            QString::number(shape.detectionLimit), "-algorithm:common:chrom_peak_snr", "3",
            "-algorithm:mtd:mass_error_ppm", "10"}))
    return std::nullopt;
  seconds = timer.nsecsElapsed() / 1e9;
  QFile file(out);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QXmlStreamReader xml(&file);
  std::vector<Found> found;
  int depth = 0;  // features nest subordinates in some versions; only the top ones count
  Found current;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == u"feature") {
      ++depth;
      current = {};
    } else if (xml.isEndElement() && xml.name() == u"feature") {
      if (--depth == 0) found.push_back(current);
    } else if (depth == 1 && xml.isStartElement() && xml.name() == u"position") {
      // The attribute has to be read before readElementText, which moves the reader on to the end
      // of the element. Dimension 0 is the time and the other the m/z; intensity and isotopes keep
      // their defaults, so the listing shows height 0 for these features.
      const QString dim = xml.attributes().value(QLatin1String("dim")).toString();
      const double value = xml.readElementText().toDouble();
      if (dim == u"0") current.rt = value;
      else current.mz = value;
    }
  }
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QStringList args = application.arguments();
  std::vector<std::uint64_t> seeds = {11, 12, 13};
  // The new seed is printed with the others, so a surprising result can be repeated with --seed,
  // which replaces the whole list.
  seeds.push_back(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) % 1000000);
  bool peer = true;
  QString keep;
  QStringList only;
  for (int i = 1; i < args.size(); ++i) {
    if (args[i] == u"--seed" && i + 1 < args.size()) seeds = {args[++i].toULongLong()};
    else if (args[i] == u"--no-peer") peer = false;
    else if (args[i] == u"--list") listing = true;
    else if (args[i] == u"--keep" && i + 1 < args.size()) keep = args[++i];
    else if (args[i] == u"--runs" && i + 1 < args.size()) only = args[++i].split(u',');
  }
  // Deletes its folder when main returns, so files outlast the program only with --keep.
  QTemporaryDir temporary;
  const QString folder = keep.isEmpty() ? temporary.path() : keep;
  QDir().mkpath(folder);
  std::printf("Seeds:");
  for (const auto seed : seeds) std::printf(" %llu", static_cast<unsigned long long>(seed));
  std::printf("\n\n| Run | True ion traces | Recall | Precision | FFM recall | FFM precision |\n|---|---|---|---|---|---|\n");
  Score allOurs, allPeer;
  int index = 0;
  for (const Scenario& scenario : Scenarios()) {
    // Counted before the filter, so a run keeps its number and its data whether or not others are
    // skipped.
    ++index;
    if (!only.isEmpty() && !only.contains(QString::number(index))) continue;
    Score ours, theirs;
    bool peerOk = peer;
    for (const std::uint64_t seed : seeds) {
      // Gives each seed and kind its own random sequence: seed 11 and run 4 make 1104. This stays
      // unique while there are fewer than 100 kinds.
      SyntheticRunBuilder builder(scenario.shape, seed * 100 + static_cast<std::uint64_t>(index));
      scenario.fill(builder, scenario.shape);
      const SyntheticRun run = builder.Build();
      const QString path = QDir(folder).filePath(QStringLiteral("run%1_seed%2.mzML").arg(index).arg(seed));
      if (!WriteMzMl(path, run.scans)) return 2;
      WriteTruth(path + ".truth.tsv", run.truth);
      double seconds = 0;
      const Score mine = ScoreRun(run.truth, Ours(path, scenario.shape.polarity, seconds), scenario.shape);
      ours.Add(mine);
      if (peerOk) {
        double peerSeconds = 0;
        const auto found = Peer(path, scenario.shape.profile, scenario.shape, peerSeconds);
        // One failure ends the peer's part for this kind of run: later seeds skip it, the row
        // shows dashes and its counts stay out of the totals. The next kind tries again.
        if (found) theirs.Add(ScoreRun(run.truth, *found, scenario.shape));
        else peerOk = false;
      }
    }
    allOurs.Add(ours);
    if (peerOk) allPeer.Add(theirs);
    std::printf("| %s | %d | %.3f | %.3f | %s | %s |\n", scenario.name, ours.truth, ours.Recall(), ours.Precision(),
                peerOk ? qPrintable(QString::number(theirs.Recall(), 'f', 3)) : "-",
                peerOk ? qPrintable(QString::number(theirs.Precision(), 'f', 3)) : "-");
    // Shows each row as soon as it is done, even when the output goes to a file or a pipe.
    std::fflush(stdout);
  }
  std::printf("| all | %d | %.3f | %.3f | %.3f | %.3f |\n", allOurs.truth, allOurs.Recall(), allOurs.Precision(),
              allPeer.Recall(), allPeer.Precision());
  return 0;
}
