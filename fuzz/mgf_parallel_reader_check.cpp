#include "fuzz_input.h"
#include "spectrum_file_checks.h"
#include "text_input.h"

#include <QBuffer>

#include <string>
#include <vector>

namespace velmora::fuzz {
namespace {

const QString kName = QStringLiteral("fuzz.mgf");

// Every call to the handler, in order, as text: what the reading gives a
// caller, so that two readings can be compared whole.
class Recorder : public spectra::SpectrumHandler {
 public:
  spectra::Flow Take(spectra::Spectrum s) override {
    std::string line = "take " + std::to_string(s.index) + " " + Shown(s.title) + " ms" + std::to_string(s.msLevel);
    if (s.retentionTime) line += " rt " + std::to_string(*s.retentionTime);
    if (s.precursorMz) line += " pre " + std::to_string(*s.precursorMz);
    if (s.precursorCharge) line += " z " + std::to_string(*s.precursorCharge);
    line += " pol " + std::to_string(static_cast<int>(s.polarity));
    for (const spectra::Peak& p : s.peaks) line += " " + std::to_string(p.mz) + ":" + std::to_string(p.intensity);
    for (const auto& [key, value] : s.metadata) line += " " + Shown(key) + "=" + Shown(value);
    calls.push_back(std::move(line));
    return spectra::Flow::kContinue;
  }
  spectra::Flow Skip(const Failure& failure) override {
    calls.push_back("skip " + Shown(failure.message));
    return spectra::Flow::kContinue;
  }
  std::vector<std::string> calls;
};

std::string Outcome(const Expected<spectra::ReadSummary>& summary) {
  if (!summary) return "failure " + Shown(summary.message());
  return "taken " + std::to_string(summary->taken) + " skipped " + std::to_string(summary->skipped) +
         (summary->stopped ? " stopped" : "");
}

}  // namespace

Fault CheckMgfParallelReader(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return std::nullopt;
  // The first byte picks the number of workers and how small the parts are,
  // so that the fuzzer puts cuts anywhere in short inputs.
  const int readers = 2 + data[0] % 3;
  const qsizetype partBytes = 1 + data[0] / 4;
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

  Recorder plain;
  QBuffer plainBuffer;
  plainBuffer.setData(bytes);
  plainBuffer.open(QIODevice::ReadOnly);
  const std::string plainOutcome = Outcome(spectra::detail::ReadMgf(plainBuffer, kName, plain));

  Recorder parallel;
  QBuffer parallelBuffer;
  parallelBuffer.setData(bytes);
  parallelBuffer.open(QIODevice::ReadOnly);
  const std::string parallelOutcome =
      Outcome(spectra::detail::ReadMgfInParallel(parallelBuffer, kName, parallel, readers, partBytes));

  if (plainOutcome != parallelOutcome)
    return "the plain reading ends in " + plainOutcome + ", the parallel one in " + parallelOutcome;
  if (plain.calls.size() != parallel.calls.size())
    return "the plain reading makes " + std::to_string(plain.calls.size()) + " calls, the parallel one " +
           std::to_string(parallel.calls.size());
  for (std::size_t i = 0; i < plain.calls.size(); ++i) {
    if (plain.calls[i] != parallel.calls[i])
      return "call " + std::to_string(i + 1) + " differs: " + plain.calls[i] + " against " + parallel.calls[i];
  }
  return std::nullopt;
}

}  // namespace velmora::fuzz
