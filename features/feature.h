#pragma once

// The features of an LC-MS run: each ion of a compound is a mass trace that
// rises and falls over a few seconds; its isotope traces are joined to it.
// Window-free; velmora-cli features and the run window sit on top.
//
// This header is the contract between the feature finder, the ion grouping
// and the run window: the field names are the column names of
// `velmora-cli features`.

#include "expected.h"
#include "spectrum.h"
#include "tolerance.h"

#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace velmora::features {

// One point of an elution profile: the scan (its index in the run's scan
// table), its retention time and the trace's centroid there.
struct TracePoint {
  int scan = 0;
  double rt = 0;  // seconds
  double mz = 0;
  double intensity = 0;
};

struct Feature {
  int id = 0;          // "feature": counting from 1 in output order (m/z, then RT)
  double mz = 0;       // the monoisotopic trace's intensity-weighted mean m/z
  double rt = 0;       // apex retention time, seconds
  double rtStart = 0;
  double rtEnd = 0;
  double intensity = 0;  // apex height
  double area = 0;       // trapezoid over RT in seconds
  double fwhm = 0;       // seconds
  int scans = 0;
  double snr = 0;
  int charge = 0;        // signed (-2 for 2-); 0 when no isotope says it
  int isotopes = 1;      // traces joined, the monoisotopic one included
  // The monoisotopic trace over [rtStart, rtEnd], in scan order (raw heights).
  std::vector<TracePoint> profile;
  // The isotope traces' m/z and apex heights, the monoisotopic one first.
  std::vector<double> isotopeMz;
  std::vector<double> isotopeHeights;

  // Filled by the ion grouping; empty until then.
  int group = 0;                       // 0: none
  QString ion;                         // "[M+Na]+"
  std::optional<double> neutralMass;
};

// One MS1 scan of the run, kept when its peaks are not: what the
// chromatograms show and what a window needs to read the scan again.
struct ScanSummary {
  int spectrumIndex = 0;  // the spectrum's index in its file (Spectrum::index)
  double rt = 0;          // seconds
  double totalIntensity = 0;
  double basePeakIntensity = 0;
  double basePeakMz = 0;
};

// Every threshold of the feature finder with its default and meaning.
struct FeatureSettings {
  chemistry::Tolerance tolerance{10, chemistry::Tolerance::Unit::kPpm};  // centroid to trace
  spectra::Polarity mode = spectra::Polarity::kUnknown;              // unknown: the file's polarity
  std::optional<double> rtFrom;  // seconds
  std::optional<double> rtTo;
  double minIntensity = 0;       // apex height below which a feature is dropped (0: the noise rule alone)
  int minScans = 5;              // scans of a feature's monoisotopic trace
  double minSnr = 3;             // apex height over the run's noise level
  int maxGap = 2;                // missing scans bridged inside a trace
};

struct FeatureRun {
  QString file;
  spectra::Polarity polarity = spectra::Polarity::kUnknown;
  std::vector<ScanSummary> scans;  // the MS1 scans used, in RT order
  std::vector<Feature> features;   // sorted by m/z, then RT; ids 1..n in that order
  double noiseLevel = 0;
  int skippedScans = 0;            // other levels, other polarity, outside --rt, unreadable
  std::vector<Failure> skipped;    // the messages of the unreadable ones and of the left-out peaks
  int droppedPeaks = 0;            // peaks of zero, negative or non-finite m/z or intensity, left out
};

// Progress in [0, 1] and a stop request, for the run window's worker and
// the command line's --progress.
struct FeatureWork {
  std::function<void(double)> progress;
  const std::atomic<bool>* stop = nullptr;
  // Threads that centroid profile scans, read an MGF and cut the traces into
  // elution peaks; the features are the same for every number.
  int jobs = 1;
};

// The features of a run file ("-" is standard input).
Expected<FeatureRun> FindFeatures(const QString& path, const FeatureSettings& settings,
                                  const FeatureWork& work = {});

}  // namespace velmora::features
