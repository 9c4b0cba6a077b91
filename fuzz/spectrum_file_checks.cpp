#include "spectrum_file_checks.h"

#include "fuzz_input.h"

#include <QBuffer>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace velmora::fuzz {
namespace {

const QString kName = QStringLiteral("fuzz.txt");

class Collector : public spectra::SpectrumHandler {
 public:
  explicit Collector(std::optional<int> only = std::nullopt) : only_(only) {}
  bool Wants(const spectra::Spectrum& description) override {
    if (!description.peaks.empty()) wantsSawPeaks = true;
    return !only_ || description.index == *only_;
  }
  spectra::Flow Take(spectra::Spectrum spectrum) override {
    spectra.push_back(std::move(spectrum));
    return only_ ? spectra::Flow::kStop : spectra::Flow::kContinue;
  }
  spectra::Flow Skip(const Failure& failure) override {
    failures.push_back(failure.message);
    return only_ ? spectra::Flow::kStop : spectra::Flow::kContinue;
  }
  std::vector<spectra::Spectrum> spectra;
  std::vector<QString> failures;
  bool wantsSawPeaks = false;

 private:
  std::optional<int> only_;
};

Expected<spectra::ReadSummary> Read(SpectrumFileReader reader, const QByteArray& bytes, Collector& collector) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  return reader(buffer, kName, collector);
}

std::string Where(const spectra::Spectrum& s) { return "spectrum " + std::to_string(s.index) + " " + Shown(s.title); }

}  // namespace

Fault CheckSpectrumFileReader(SpectrumFileReader reader, const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  Collector all;
  const auto summary = Read(reader, bytes, all);
  if (!summary) {
    if (!summary.message().contains(kName)) return "a failure that does not name the file: " + Shown(summary.message());
    return std::nullopt;
  }
  if (summary->taken != static_cast<int>(all.spectra.size()) || summary->skipped != static_cast<int>(all.failures.size()))
    return "the summary counts " + std::to_string(summary->taken) + " taken and " + std::to_string(summary->skipped) +
           " skipped, the handler saw " + std::to_string(all.spectra.size()) + " and " + std::to_string(all.failures.size());
  if (all.wantsSawPeaks) return "Wants was asked with the peaks already read";
  for (const QString& failure : all.failures) {
    if (!failure.startsWith(kName)) return "a skipped spectrum's message does not name the file: " + Shown(failure);
  }
  int lastIndex = 0;
  for (const spectra::Spectrum& s : all.spectra) {
    if (s.index <= lastIndex) return Where(s) + " comes after index " + std::to_string(lastIndex);
    lastIndex = s.index;
    if (s.peaks.empty()) return Where(s) + " was handed over without peaks";
    double lastMz = 0;
    for (const spectra::Peak& peak : s.peaks) {
      if (!std::isfinite(peak.mz) || !(peak.mz > 0) || !std::isfinite(peak.intensity))
        return Where(s) + " has the peak " + std::to_string(peak.mz) + " " + std::to_string(peak.intensity);
      if (peak.mz < lastMz) return Where(s) + " has its peaks out of m/z order";
      lastMz = peak.mz;
    }
    if (s.precursorMz && !(std::isfinite(*s.precursorMz) && *s.precursorMz > 0))
      return Where(s) + " has the precursor m/z " + std::to_string(*s.precursorMz);
  }
  // One spectrum asked for by index: the same as in the full reading.
  for (const spectra::Spectrum& s : {all.spectra.empty() ? spectra::Spectrum{} : all.spectra.back()}) {
    if (all.spectra.empty()) break;
    Collector one(s.index);
    const auto picked = Read(reader, bytes, one);
    if (!picked || one.spectra.size() != 1) return Where(s) + " is not given when asked for alone";
    const spectra::Spectrum& alone = one.spectra.front();
    if (alone.title != s.title || alone.peaks != s.peaks || alone.msLevel != s.msLevel ||
        alone.precursorMz != s.precursorMz || alone.precursorCharge != s.precursorCharge ||
        alone.retentionTime != s.retentionTime || alone.polarity != s.polarity)
      return Where(s) + " differs when asked for alone";
  }
  return std::nullopt;
}

}  // namespace velmora::fuzz
