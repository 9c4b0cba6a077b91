#pragma once

// Spectra go to the workers in batches: the work on one small spectrum
// takes a few microseconds, less than handing it to another thread costs. A
// batch ends at 64 spectra or at 65,536 peaks, whichever comes first, so
// that the batches in flight (four per worker) hold a few large spectra
// rather than 64 of them each: a gzipped MGF of spectra of a million peaks
// no longer fills gigabytes while the workers catch up.

#include <cstddef>

namespace velmora::cli {

class SpectrumBatchSize {
 public:
  static constexpr std::size_t kMostSpectra = 64;
  static constexpr std::size_t kMostPeaks = std::size_t{1} << 16;

  // Counts one more spectrum of so many peaks in the batch; true when the
  // batch is full, and the count starts again.
  bool Full(std::size_t peaks) {
    ++spectra_;
    peaks_ += peaks;
    if (spectra_ < kMostSpectra && peaks_ < kMostPeaks) return false;
    Reset();
    return true;
  }
  void Reset() { spectra_ = peaks_ = 0; }

 private:
  std::size_t spectra_ = 0;
  std::size_t peaks_ = 0;
};

}  // namespace velmora::cli
