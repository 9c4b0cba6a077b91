#include "spectrum_processing.h"

#include <pappsomspp/processing/combiners/tracepluscombiner.h>
#include <pappsomspp/trace/maptrace.h>
#include <pappsomspp/trace/trace.h>

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace velmora::spectra {
namespace {

Spectrum WithPeaks(const Spectrum& spectrum, std::vector<Peak> peaks) {
  Spectrum out;
  out.title = spectrum.title;
  out.index = spectrum.index;
  out.msLevel = spectrum.msLevel;
  out.retentionTime = spectrum.retentionTime;
  out.precursorMz = spectrum.precursorMz;
  out.precursorIntensity = spectrum.precursorIntensity;
  out.precursorCharge = spectrum.precursorCharge;
  out.polarity = spectrum.polarity;
  out.centroided = spectrum.centroided;
  out.metadata = spectrum.metadata;
  out.peaks = std::move(peaks);
  return out;
}

// The combination through the field library's combiner, which keeps a map
// from m/z (rounded to the decimal places) to summed intensity. Its mass
// spectrum combiner wants bins laid out beforehand; the trace combiner
// needs none, which suits centroided scans whose m/z wander a little.
class Ms1Combiner : public SpectrumHandler {
 public:
  Ms1Combiner(double from, double to, int decimalPlaces) : from_(from), to_(to), combiner_(decimalPlaces) {}
  bool Wants(const Spectrum& description) override {
    return description.msLevel == 1 && description.retentionTime && *description.retentionTime >= from_ &&
           *description.retentionTime <= to_;
  }
  Flow Take(Spectrum spectrum) override {
    Add(spectrum);
    return Flow::kContinue;
  }
  void Add(const Spectrum& spectrum) {
    if (scans_ == 0) first_ = spectrum;
    pappso::Trace trace;
    trace.reserve(spectrum.peaks.size());
    for (const Peak& peak : spectrum.peaks) trace.emplace_back(peak.mz, peak.intensity);
    combiner_.combine(sum_, trace);
    ++scans_;
    centroided_ = centroided_ && spectrum.centroided;
  }
  Spectrum Result(Combination combination) const {
    std::vector<Peak> peaks;
    peaks.reserve(sum_.size());
    const double divisor = combination == Combination::kAverage && scans_ > 0 ? scans_ : 1;
    for (const auto& [mz, intensity] : sum_) peaks.push_back(Peak{mz, intensity / divisor});
    Spectrum out = WithPeaks(first_, std::move(peaks));
    out.centroided = centroided_;
    out.metadata.emplace_back(QStringLiteral("combined scans"), QString::number(scans_));
    return out;
  }
  int scans() const { return scans_; }

 private:
  double from_;
  double to_;
  pappso::TracePlusCombiner combiner_;
  pappso::MapTrace sum_;
  Spectrum first_;
  int scans_ = 0;
  bool centroided_ = true;
};

// "300", "300s" or "5.2min": seconds.
std::optional<double> TimeSeconds(QStringView text) {
  text = text.trimmed();
  double scale = 1;
  if (text.endsWith(u"min")) {
    scale = 60;
    text.chop(3);
  } else if (text.endsWith(u's')) {
    text.chop(1);
  }
  bool read = false;
  const double value = QLocale::c().toDouble(text.trimmed(), &read);
  if (!read || !std::isfinite(value) || value < 0) return std::nullopt;
  return value * scale;
}

}  // namespace

std::optional<std::pair<double, double>> ReadTimeWindow(QStringView text) {
  // The dash between the two times; neither may be negative, so the first
  // dash after the first character is the one.
  const qsizetype dash = text.indexOf(u'-', 1);
  if (dash < 0) return std::nullopt;
  const auto from = TimeSeconds(text.first(dash));
  const auto to = TimeSeconds(text.sliced(dash + 1));
  if (!from || !to || *from > *to) return std::nullopt;
  return std::make_pair(*from, *to);
}

Spectrum Centroid(const Spectrum& spectrum) {
  if (spectrum.centroided) return spectrum;
  const std::vector<Peak>& p = spectrum.peaks;
  std::vector<Peak> peaks;
  const std::size_t n = p.size();
  for (std::size_t i = 0; i < n; ++i) {
    const double apex = p[i].intensity;
    if (!(apex > 0)) continue;
    if (i > 0 && !(apex > p[i - 1].intensity)) continue;
    if (i + 1 < n && p[i + 1].intensity > apex) continue;
    const double half = apex / 2;
    std::size_t left = i;
    while (left > 0 && p[left - 1].intensity >= half && p[left - 1].intensity <= p[left].intensity) --left;
    std::size_t right = i;
    while (right + 1 < n && p[right + 1].intensity >= half && p[right + 1].intensity <= p[right].intensity) ++right;
    double weight = 0;
    double moment = 0;
    for (std::size_t k = left; k <= right; ++k) {
      weight += p[k].intensity;
      moment += p[k].intensity * p[k].mz;
    }
    peaks.push_back(Peak{moment / weight, apex});
  }
  Spectrum out = WithPeaks(spectrum, std::move(peaks));
  out.centroided = true;
  return out;
}

Spectrum MergeClosePeaks(const Spectrum& spectrum, MzTolerance tolerance) {
  std::vector<Peak> peaks;
  const std::vector<Peak>& p = spectrum.peaks;
  for (std::size_t i = 0; i < p.size();) {
    const double limit = p[i].mz + tolerance.At(p[i].mz);
    std::size_t end = i;
    double weight = 0;
    double moment = 0;
    double plain = 0;
    while (end < p.size() && p[end].mz <= limit) {
      weight += p[end].intensity;
      moment += p[end].intensity * p[end].mz;
      plain += p[end].mz;
      ++end;
    }
    // Without intensity to weigh by, the plain mean.
    const double mz = weight > 0 ? moment / weight : plain / static_cast<double>(end - i);
    peaks.push_back(Peak{mz, weight});
    i = end;
  }
  return WithPeaks(spectrum, std::move(peaks));
}

Spectrum KeepRelativeIntensity(const Spectrum& spectrum, double percent) {
  double base = 0;
  for (const Peak& peak : spectrum.peaks) base = std::max(base, peak.intensity);
  const double floor = base * percent / 100;
  std::vector<Peak> peaks;
  for (const Peak& peak : spectrum.peaks) {
    if (peak.intensity >= floor) peaks.push_back(peak);
  }
  return WithPeaks(spectrum, std::move(peaks));
}

Spectrum KeepMostIntense(const Spectrum& spectrum, std::size_t count) {
  if (spectrum.peaks.size() <= count) return spectrum;
  std::vector<std::size_t> order(spectrum.peaks.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Peaks are in m/z order, so a stable sort by falling intensity puts the
  // lower m/z first among equals.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return spectrum.peaks[a].intensity > spectrum.peaks[b].intensity;
  });
  order.resize(count);
  std::sort(order.begin(), order.end());
  std::vector<Peak> peaks;
  peaks.reserve(count);
  for (const std::size_t i : order) peaks.push_back(spectrum.peaks[i]);
  return WithPeaks(spectrum, std::move(peaks));
}

Expected<Spectrum> CombineMs1(const QString& path, double from, double to, Combination combination,
                              int decimalPlaces) {
  Ms1Combiner combiner(from, to, decimalPlaces);
  const auto summary = ReadSpectra(path, combiner);
  if (!summary) return summary.failure();
  if (combiner.scans() == 0)
    return Failure{QStringLiteral("%1: no MS1 scan has a retention time from %2 to %3 seconds")
                       .arg(path == u"-" ? QStringLiteral("standard input") : path)
                       .arg(from)
                       .arg(to),
                   FailureKind::kRefused};
  return combiner.Result(combination);
}

Spectrum CombineSpectra(const std::vector<Spectrum>& spectra, Combination combination, int decimalPlaces) {
  Ms1Combiner combiner(0, 0, decimalPlaces);
  for (const Spectrum& spectrum : spectra) combiner.Add(spectrum);
  return combiner.Result(combination);
}

}  // namespace velmora::spectra
