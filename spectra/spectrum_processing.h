#pragma once

// Processing steps as small pure functions: each takes a spectrum and gives
// a new one, so a caller chains only the steps it asks for.

#include "expected.h"
#include "spectrum.h"
#include "spectrum_reading.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace velmora::spectra {

// A profile spectrum as peaks. Each local maximum (above the point before it
// and not below the point after it, and above 0) is one peak, as high as the
// apex; its m/z is the intensity-weighted mean of the apex and the points on
// each side that stand at least half as high without a rise in between, the
// top of the peak, where the profile is least disturbed by its neighbours.
// A centroided spectrum comes back as it is.
Spectrum Centroid(const Spectrum& spectrum);

struct MzTolerance {
  double value = 0;
  bool ppm = false;  // parts per million of the m/z rather than m/z units
  double At(double mz) const { return ppm ? mz * value * 1e-6 : value; }
};

// Peaks within the tolerance of the first peak of their group become one: the
// intensities add up, the m/z is their intensity-weighted mean. Measuring from
// the group's first peak, not from its last, keeps a dense stretch from
// chaining into one broad peak.
Spectrum MergeClosePeaks(const Spectrum& spectrum, MzTolerance tolerance);

// The peaks at or above percent of the base peak's intensity.
Spectrum KeepRelativeIntensity(const Spectrum& spectrum, double percent);

// The count most intense peaks, back in m/z order; of equal intensities the
// lower m/z is kept.
Spectrum KeepMostIntense(const Spectrum& spectrum, std::size_t count);

enum class Combination { kSum, kAverage };

// A retention-time window as typed: "FROM-TO" in seconds ("300-360",
// "300s-360s") or in minutes ("5.2min-5.6min"); neither time negative, FROM
// not after TO. Nothing when the text is no such window.
std::optional<std::pair<double, double>> ReadTimeWindow(QStringView text);

// The MS1 scans of a run whose retention times lie in [from, to] seconds,
// combined into one spectrum: the intensities at the same m/z (rounded to
// decimalPlaces) add up, or are averaged over the scans taken. The run is
// streamed, so only the combined spectrum is held. The failure says when no
// MS1 scan lies in the window.
Expected<Spectrum> CombineMs1(const QString& path, double from, double to, Combination combination,
                              int decimalPlaces = 4);

// The same combination on spectra already at hand.
Spectrum CombineSpectra(const std::vector<Spectrum>& spectra, Combination combination, int decimalPlaces = 4);

}  // namespace velmora::spectra
