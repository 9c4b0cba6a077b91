// FindFeatures: the run's MS1 scans read into flat centroids, their mass
// traces built and cut into elution peaks, the peaks kept by the thresholds.

#include "elution_peaks.h"
#include "feature.h"
#include "file_name.h"
#include "isotope_traces.h"
#include "mass_traces.h"
#include "ordered_work.h"
#include "spectrum_processing.h"
#include "spectrum_reading.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace velmora::features {
namespace {

// An MS1 scan, or a spectrum of a file that does not say its level and
// has no precursor (an MGF of full scans).
bool IsFullScan(const spectra::Spectrum& spectrum) {
  return spectrum.msLevel == 1 || (spectrum.msLevel == 0 && !spectrum.precursorMz);
}

// Everything but kPositive reads as "negative", kUnknown too, so a caller must rule kUnknown out
// first, as FindFeatures does.
QString PolarityWord(spectra::Polarity polarity) {
  return polarity == spectra::Polarity::kPositive ? QStringLiteral("positive") : QStringLiteral("negative");
}

// Sorts out a run's spectra in two steps: Wants judges the description, Take the spectrum itself.
// What passes goes through the pool to Append, which adds one scan to the centroids and one
// summary to the run, so that an index means the same scan in both. It holds references, so the
// file name, settings, work, run and centroids must outlive it.
class ScanCollector : public spectra::SpectrumHandler {
 public:
  ScanCollector(const QString& file, const FeatureSettings& settings, const FeatureWork& work, FeatureRun& out,
                CentroidRun& centroids)
      : file_(file), settings_(settings), work_(work), out_(out), centroids_(centroids),
        pool_(work.jobs, &CentroidOf, [this](spectra::Spectrum spectrum) { Append(std::move(spectrum)); }) {
    out_.polarity = settings.mode;
  }

  // The scans handed to the pool, added in file order.
  void Finish() { pool_.Finish(); }

  bool Wants(const spectra::Spectrum& description) override {
    if (!IsFullScan(description)) return Pass();
    if (description.polarity != spectra::Polarity::kUnknown) {
      // Without a mode, the first scan that says its polarity sets it.
      if (out_.polarity == spectra::Polarity::kUnknown) out_.polarity = description.polarity;
      // The polarity is settled before the window is looked at, so a scan outside the window can
      // set it too. A scan that does not say its polarity is let through.
      if (description.polarity != out_.polarity) return Pass();
    }
    // A description without a time goes on to Take, which reports the scan with a message instead
    // of only counting it.
    if (description.retentionTime && !InWindow(*description.retentionTime)) return Pass();
    return true;
  }

  spectra::Flow Take(spectra::Spectrum spectrum) override {
    const QString place = spectra::SpectrumPlace(file_, spectrum.index, spectrum.title);
    if (!spectrum.retentionTime || !std::isfinite(*spectrum.retentionTime)) {
      return Refuse(place + QStringLiteral(": has no retention time; the scan is left out"));
    }
    const double rt = *spectrum.retentionTime;
    if (!InWindow(rt)) {
      Pass();
      return spectra::Flow::kContinue;
    }
    // Times must rise strictly, so a repeated time is refused as well. The comparison is with the
    // last scan taken, not the last one read: after 10.5 s a scan at 10 s is left out and one at
    // 11 s goes on.
    if (lastRt_ && !(rt > *lastRt_)) {
      return Refuse(place + QStringLiteral(": its retention time %1 s is not after the %2 s of the scan before; the scan is left out")
                                .arg(rt)
                                .arg(*lastRt_));
    }
    lastRt_ = rt;
    pool_.Submit(std::move(spectrum));
    return spectra::Flow::kContinue;
  }

  spectra::Flow Skip(const Failure& failure) override {
    ++out_.skippedScans;
    out_.skipped.push_back(failure);
    return spectra::Flow::kContinue;
  }

  bool ShouldStop() const override { return work_.stop && work_.stop->load(); }

  // A profile scan centroided by the spectra library's rule, on a worker.
  static spectra::Spectrum CentroidOf(spectra::Spectrum spectrum) {
    return spectrum.centroided ? spectrum : spectra::Centroid(spectrum);
  }

  void Append(spectra::Spectrum spectrum) {
    const double rt = *spectrum.retentionTime;
    const int droppedBefore = centroids_.dropped();
    centroids_.AddScan(rt, spectrum.peaks);
    // dropped() is a running total over the run; a rise across AddScan means that this scan had
    // peaks left out.
    if (centroids_.dropped() > droppedBefore)
      droppedScans_.push_back(spectra::SpectrumPlace(file_, spectrum.index, spectrum.title));
    ScanSummary summary;
    summary.spectrumIndex = spectrum.index;
    summary.rt = rt;
    const int scan = centroids_.scanCount() - 1;
    // The summary is taken from the stored centroids, so left-out peaks count neither in the total
    // nor as base peak. Of equal heights the first is the base peak.
    for (std::uint32_t c = centroids_.begin(scan); c < centroids_.end(scan); ++c) {
      summary.totalIntensity += centroids_.intensity(c);
      if (centroids_.intensity(c) > summary.basePeakIntensity) {
        summary.basePeakIntensity = centroids_.intensity(c);
        summary.basePeakMz = centroids_.mz(c);
      }
    }
    out_.scans.push_back(summary);
  }

  const std::vector<QString>& droppedScans() const { return droppedScans_; }

 private:
  const QString& file_;
  const FeatureSettings& settings_;
  const FeatureWork& work_;
  FeatureRun& out_;
  CentroidRun& centroids_;
  std::vector<QString> droppedScans_;
  std::optional<double> lastRt_;  // of the last scan taken
  // Declared last: members are built in this order and destroyed in reverse, so the pool is gone
  // before droppedScans_, which Append fills.
  OrderedWork<spectra::Spectrum, spectra::Spectrum> pool_;

  // Both ends belong to the window, and an end that is not set is open.
  bool InWindow(double rt) const {
    return (!settings_.rtFrom || rt >= *settings_.rtFrom) && (!settings_.rtTo || rt <= *settings_.rtTo);
  }
  bool Pass() {
    ++out_.skippedScans;
    return false;
  }
  spectra::Flow Refuse(const QString& message) {
    ++out_.skippedScans;
    out_.skipped.push_back(Failure{message, FailureKind::kInvalidInput});
    return spectra::Flow::kContinue;
  }
};

void Report(const FeatureWork& work, double share) {
  if (work.progress) work.progress(share);
}

bool Stopped(const FeatureWork& work) { return work.stop && work.stop->load(); }

Failure StoppedFailure(const QString& file) {
  return Failure{QStringLiteral("%1: the feature finding was stopped").arg(file), FailureKind::kRefused};
}

}  // namespace

// Runs the stages in turn, each on the whole result of the one before: reading, noise level,
// traces, elution peaks, isotopes, thresholds. A failed read, a stop or a run without usable scans
// ends it with a failure and no partial features.
Expected<FeatureRun> FindFeatures(const QString& path, const FeatureSettings& settings, const FeatureWork& work) {
  // The file as messages and the report name it; path is what is read.
  const QString name = ShownFileName(path);
  FeatureRun run;
  run.file = name;
  CentroidRun centroids;
  ScanCollector collector(name, settings, work, run, centroids);
  Report(work, 0);
  const auto read = spectra::ReadSpectra(path, collector, work.jobs);
  if (!read) return read.failure();
  // Scans may still be in the pool when the reading returns; centroids and run.scans are complete
  // only after this.
  collector.Finish();
  if (Stopped(work)) return StoppedFailure(name);
  if (centroids.dropped() > 0) {
    run.droppedPeaks = centroids.dropped();
    const auto& scans = collector.droppedScans();
    run.skipped.push_back(Failure{
        QStringLiteral("%1: %2 %3 of zero, negative or non-finite m/z or intensity left out (first in %4)")
            .arg(name)
            .arg(centroids.dropped())
            .arg(centroids.dropped() == 1 ? QStringLiteral("peak") : QStringLiteral("peaks"), scans.front()),
        FailureKind::kInvalidInput});
  }
  if (centroids.scanCount() == 0) {
    QString what = QStringLiteral("MS1 scan");
    if (run.polarity != spectra::Polarity::kUnknown) what += QStringLiteral(" of ") + PolarityWord(run.polarity) + QStringLiteral(" polarity");
    if (settings.rtFrom || settings.rtTo) what += QStringLiteral(" within the --rt window");
    QString message = QStringLiteral("%1: has no %2 with a retention time").arg(name, what);
    if (run.skippedScans > 0) message += QStringLiteral(" (%1 spectra skipped)").arg(run.skippedScans);
    return Failure{message, FailureKind::kInvalidInput};
  }
  Report(work, 0.5);

  run.noiseLevel = EstimateNoiseLevel(centroids, settings.tolerance);
  TraceSettings traceSettings;
  traceSettings.tolerance = settings.tolerance;
  traceSettings.maxGap = settings.maxGap;
  // The higher of the two height limits applied at the end: with minSnr 3 and a noise level of 200
  // it is 600, or 1000 if minIntensity is 1000.
  traceSettings.seedIntensity = std::max(settings.minIntensity, settings.minSnr * run.noiseLevel);
  traceSettings.minPoints = settings.minScans;
  const std::vector<MassTrace> traces = BuildMassTraces(centroids, traceSettings);
  Report(work, 0.7);

  // Every elution peak is a candidate isotope; the thresholds apply to the
  // monoisotopic features once their isotopes are joined.
  std::vector<Feature> peaks;
  {
    // The peaks of each trace, added in trace order whatever the threads.
    OrderedWork<std::size_t, std::vector<Feature>> cutting(
        work.jobs, [&](std::size_t t) { return CutElutionPeaks(centroids, traces[t], run.noiseLevel); },
        [&peaks](std::vector<Feature> cut) {
          for (Feature& feature : cut) peaks.push_back(std::move(feature));
        });
    for (std::size_t t = 0; t < traces.size(); ++t) {
      // A stop is looked for at every 1024th trace, the first included. Progress runs from 0.7
      // towards 0.9: at trace 2048 of 4096 it is 0.8. Without traces the loop is not entered, so
      // the division never meets a 0.
      if (t % 1024 == 0) {
        if (Stopped(work)) return StoppedFailure(path);
        Report(work, 0.7 + 0.2 * static_cast<double>(t) / static_cast<double>(traces.size()));
      }
      cutting.Submit(t);
    }
    cutting.Finish();
  }
  IsotopeRules rules;
  rules.tolerance = settings.tolerance;
  // Fragments go before the isotopes are joined, so that none of those dropped can be taken for an
  // isotope of another peak.
  for (Feature& feature : JoinIsotopes(DropTraceFragments(std::move(peaks), settings.tolerance), run.polarity, rules)) {
    if (feature.scans < settings.minScans || feature.intensity < settings.minIntensity || feature.snr < settings.minSnr)
      continue;
    run.features.push_back(std::move(feature));
  }
  std::sort(run.features.begin(), run.features.end(), [](const Feature& a, const Feature& b) {
    return a.mz != b.mz ? a.mz < b.mz : a.rt < b.rt;
  });
  // Numbered after the thresholds and the sort, so the ids have no gaps and follow the output
  // order.
  for (std::size_t i = 0; i < run.features.size(); ++i) run.features[i].id = static_cast<int>(i) + 1;
  Report(work, 1);
  return run;
}

}  // namespace velmora::features
