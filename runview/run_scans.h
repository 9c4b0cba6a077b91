#pragma once

// The MS1 scans of an LC-MS run as the run window shows them: one summary a
// scan (its retention time, total and base-peak intensity) for the
// chromatograms, and the scans' peaks too while they are small enough to
// keep. A large run keeps only the summaries; a scan shown is read again by
// its index in the file.

#include "expected.h"
#include "feature.h"
#include "spectrum.h"
#include "spectrum_reading.h"

#include <QString>

#include <atomic>
#include <functional>
#include <vector>

namespace velmora::runview {

struct RunScans {
  QString path;
  spectra::SpectrumFormat format = spectra::SpectrumFormat::kUnknown;
  spectra::Polarity polarity = spectra::Polarity::kUnknown;  // the first MS1 scan's
  std::vector<features::ScanSummary> scans;  // the MS1 scans with a retention time, in RT order
  std::vector<spectra::Spectrum> kept;       // their spectra in the same order, when kept
  int otherSpectra = 0;                      // other levels, and MS1 scans without a time
  std::vector<Failure> skipped;              // spectra that could not be read
};

// Runs whose scans take up to this much memory keep them; above it, only
// their summaries. Measured in memory rather than in the file's bytes, so a
// compressed file is held to the same bound.
inline constexpr qint64 kKeepScansUpTo = 256LL * 1024 * 1024;

// The memory a kept scan takes.
qint64 KeptScanBytes(const spectra::Spectrum& spectrum);

// Told the number of MS1 scans read so far; stop, when set, is looked at
// before every spectrum.
struct ScanReadWork {
  std::function<void(int)> progress;
  const std::atomic<bool>* stop = nullptr;
};

// The run's MS1 scans through one streaming read. A stopped reading is a
// kRefused failure; a file without two timed MS1 scans is a kInvalidInput
// one that says what it holds.
Expected<RunScans> ReadRunScans(const QString& path, const ScanReadWork& work = {},
                                qint64 keepScansUpTo = kKeepScansUpTo);

// The scan of a row of RunScans::scans with its peaks: kept, or read again.
Expected<spectra::Spectrum> RunScan(const RunScans& run, int row);

// True when the file is an LC-MS run: an mzML or mzXML file with more than
// one MS1 scan that has a retention time. A file of separate spectra, one
// that cannot be read, or one of another format is not.
bool IsChromatographicRun(const QString& path);

}  // namespace velmora::runview
