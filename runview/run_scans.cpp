/*
 * Reads the timed MS1 scans of a file in one pass, summing up each and keeping the spectra while
 * they fit a memory bound. The reader offers each description to a handler's Wants and delivers
 * the accepted spectra to Take, where the result is filled. Afterwards the scans are put in time
 * order, and a single scan is served from memory or from the file. The rule shared by these
 * functions is that the kept spectra are either empty or match the summaries row by row.
 */
#include "run_scans.h"

#include <QFile>

#include <algorithm>
#include <numeric>

namespace velmora::runview {
namespace {

bool IsTimedMs1(const spectra::Spectrum& description) {
  return description.msLevel == 1 && description.retentionTime.has_value();
}

// The strict comparison makes the first of several equally high peaks the base peak. A spectrum
// without peaks keeps the summary's default values.
features::ScanSummary Summarise(const spectra::Spectrum& spectrum) {
  features::ScanSummary summary;
  summary.spectrumIndex = spectrum.index;
  summary.rt = spectrum.retentionTime.value_or(0);
  for (const spectra::Peak& peak : spectrum.peaks) {
    summary.totalIntensity += peak.intensity;
    if (peak.intensity > summary.basePeakIntensity) {
      summary.basePeakIntensity = peak.intensity;
      summary.basePeakMz = peak.mz;
    }
  }
  return summary;
}

// Collects into a RunScans it does not own; the run and the work must outlive the handler.
class ScanHandler : public spectra::SpectrumHandler {
 public:
  // A bound of 0 or less switches keeping off from the start, so no memory is even counted.
  ScanHandler(RunScans& run, const ScanReadWork& work, qint64 keepUpTo)
      : run_(run), work_(work), keepUpTo_(keepUpTo), keep_(keepUpTo > 0) {}

  bool Wants(const spectra::Spectrum& description) override {
    if (IsTimedMs1(description)) return true;
    // What is refused here does not reach Take, so this is the place to count it.
    ++run_.otherSpectra;
    return false;
  }

  spectra::Flow Take(spectra::Spectrum spectrum) override {
    if (run_.scans.empty()) run_.polarity = spectrum.polarity;
    // The summary must be taken before the spectrum is moved into the kept ones below.
    run_.scans.push_back(Summarise(spectrum));
    if (keep_) {
      keptBytes_ += KeptScanBytes(spectrum);
      if (keptBytes_ <= keepUpTo_) {
        run_.kept.push_back(std::move(spectrum));
      } else {
        // Past the bound none is kept: the summaries alone stay, and every
        // scan is read again when it is shown.
        keep_ = false;
        // Swapping with an empty vector gives the memory back; clear() would leave the capacity
        // allocated.
        std::vector<spectra::Spectrum>().swap(run_.kept);
      }
    }
    if (work_.progress) work_.progress(static_cast<int>(run_.scans.size()));
    return spectra::Flow::kContinue;
  }

  spectra::Flow Skip(const Failure& failure) override {
    // One unreadable spectrum does not end the reading; its failure is recorded beside the scans.
    run_.skipped.push_back(failure);
    return spectra::Flow::kContinue;
  }

  bool ShouldStop() const override {
    // Once seen, the stop stays set here, so stopped() gives the same answer after the read even
    // if the caller clears its flag. The member is mutable because this method is const.
    if (work_.stop && work_.stop->load()) stopped_ = true;
    return stopped_;
  }

  bool stopped() const { return stopped_; }

 private:
  RunScans& run_;
  const ScanReadWork& work_;
  qint64 keepUpTo_;
  bool keep_;
  qint64 keptBytes_ = 0;
  mutable bool stopped_ = false;
};

// Counts the timed MS1 scans without decoding a peak, and stops at the
// second.
class RunCheck : public spectra::SpectrumHandler {
 public:
  bool Wants(const spectra::Spectrum& description) override {
    if (IsTimedMs1(description)) ++timedScans;
    // Refusing each spectrum leaves Take with nothing to do; the description alone is enough for
    // the count.
    return false;
  }
  spectra::Flow Take(spectra::Spectrum) override { return spectra::Flow::kContinue; }
  bool ShouldStop() const override { return timedScans > 1; }
  int timedScans = 0;
};

bool IsRunFormat(spectra::SpectrumFormat format) {
  return format == spectra::SpectrumFormat::kMzMl || format == spectra::SpectrumFormat::kMzXml;
}

}  // namespace

// Counts capacities rather than sizes, since the reserved memory is what a kept scan occupies.
qint64 KeptScanBytes(const spectra::Spectrum& spectrum) {
  qint64 bytes = static_cast<qint64>(sizeof(spectra::Spectrum) + spectrum.peaks.capacity() * sizeof(spectra::Peak));
  bytes += spectrum.title.capacity() * static_cast<qint64>(sizeof(QChar));
  for (const auto& [key, value] : spectrum.metadata)
    bytes += static_cast<qint64>(sizeof(key) + sizeof(value)) +
             (key.capacity() + value.capacity()) * static_cast<qint64>(sizeof(QChar));
  return bytes;
}

Expected<RunScans> ReadRunScans(const QString& path, const ScanReadWork& work, qint64 keepScansUpTo) {
  RunScans run;
  run.path = path;
  ScanHandler handler(run, work, keepScansUpTo);
  auto summary = spectra::ReadSpectra(path, handler);
  if (!summary) return summary.failure();
  // Checked apart from the reader's own failure, so that a stopped reading is not taken for a
  // complete short run.
  if (handler.stopped()) return Failure{QStringLiteral("Reading of %1 stopped.").arg(path), FailureKind::kRefused};
  run.format = summary->format;
  if (run.scans.size() < 2)
    return Failure{QStringLiteral("%1: holds %2 MS1 scan%3 with a retention time, not a run to draw a chromatogram of")
                       .arg(path)
                       .arg(run.scans.size())
                       .arg(run.scans.size() == 1 ? "" : "s"),
                   FailureKind::kInvalidInput};
  // Files write their scans in time order; one that does not is put in it.
  if (!std::is_sorted(run.scans.begin(), run.scans.end(),
                      [](const features::ScanSummary& a, const features::ScanSummary& b) { return a.rt < b.rt; })) {
    // Sorts row numbers instead of the scans, so that one order can be applied to both lists.
    // Times 10, 14, 12 give the order 0, 2, 1. The stable sort leaves scans of equal time in file
    // order.
    std::vector<std::size_t> order(run.scans.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return run.scans[a].rt < run.scans[b].rt; });
    std::vector<features::ScanSummary> scans;
    std::vector<spectra::Spectrum> kept;
    for (std::size_t i : order) {
      scans.push_back(run.scans[i]);
      // The kept list is either empty or as long as scans, so i is valid for both.
      if (!run.kept.empty()) kept.push_back(std::move(run.kept[i]));
    }
    run.scans = std::move(scans);
    run.kept = std::move(kept);
  }
  return run;
}

Expected<spectra::Spectrum> RunScan(const RunScans& run, int row) {
  // Rows count from 0, the message from 1.
  if (row < 0 || row >= static_cast<int>(run.scans.size()))
    return Failure{QStringLiteral("%1: no scan %2 in the run").arg(run.path).arg(row + 1), FailureKind::kRefused};
  if (!run.kept.empty()) return run.kept[static_cast<std::size_t>(row)];
  spectra::SpectrumSelector which;
  // The row is not the spectrum's place in the file, because other spectra may stand between the
  // scans and sorting may have moved them.
  which.index = run.scans[static_cast<std::size_t>(row)].spectrumIndex;
  return spectra::ReadSpectrum(run.path, which);
}

bool IsChromatographicRun(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  // The first bytes settle the format, so files of other kinds are turned away without being read
  // through.
  if (!IsRunFormat(spectra::DetectFormat(file.peek(4096)))) return false;
  file.close();
  RunCheck check;
  const auto summary = spectra::ReadSpectra(path, check);
  // A file that fails before the read ends is no run, whatever was counted until then.
  return summary && check.timedScans > 1;
}

}  // namespace velmora::runview
