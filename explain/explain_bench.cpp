// The explanation's speed: unknown M on a crowded 1,000-peak spectrum with
// the shipped positive list (multimers to 3, charges to 3), on a typical
// small MS1 spectrum, a 100,000-spectrum MGF of MS2 spectra (as MGF
// files of that size are) read alone and read and explained, and a generated
// ion list of large neutral clusters read and named.

#include "explainer.h"
#include "spectrum_reading.h"
#include "synthetic_spectra.h"

#include <QTemporaryDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <memory>

namespace velmora::explain {
namespace {

const std::vector<Compound>& Compounds() {
  static const std::vector<Compound> compounds = LoadCompounds(QStringLiteral(VELMORA_EXPLAIN_TESTDATA "/compounds.tsv"));
  return compounds;
}

ExplainRequest PositiveRequest() {
  ExplainRequest request;
  request.ions = LimitIonList(DefaultIonList(spectra::Polarity::kPositive), IonLimits{3, 3});
  request.maxCharge = 3;
  return request;
}

void BM_UnknownMass1000Peaks(benchmark::State& state) {
  SyntheticSpectra spectra(7);
  const std::vector<spectra::Peak> peaks = spectra.Crowded(Compounds(), 1000);
  const ExplainRequest request = PositiveRequest();
  std::size_t hypotheses = 0;
  for (auto _ : state) {
    const auto explanation = Explain(peaks, request);
    hypotheses = explanation->hypothesisCount;
    benchmark::DoNotOptimize(explanation->hypotheses.data());
  }
  state.counters["hypotheses"] = static_cast<double>(hypotheses);
}
BENCHMARK(BM_UnknownMass1000Peaks)->Unit(benchmark::kMillisecond);

void BM_UnknownMassTypicalSpectrum(benchmark::State& state) {
  SyntheticSpectra spectra(5);
  std::vector<SyntheticSpectrum> set;
  for (const Compound& compound : Compounds()) set.push_back(spectra.Make(compound, spectra::Polarity::kPositive));
  const ExplainRequest request = PositiveRequest();
  std::size_t at = 0;
  std::size_t peaks = 0;
  for (auto _ : state) {
    const SyntheticSpectrum& spectrum = set[at++ % set.size()];
    peaks += spectrum.peaks.size();
    const auto explanation = Explain(spectrum.peaks, request);
    benchmark::DoNotOptimize(explanation->hypotheses.data());
  }
  state.counters["peaks"] = static_cast<double>(peaks) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_UnknownMassTypicalSpectrum)->Unit(benchmark::kMicrosecond);

// One MGF file of synthetic MS1 spectra, written once for the run.
const QString& MgfPath() {
  static std::unique_ptr<QTemporaryDir> folder;
  static QString path;
  if (!path.isEmpty()) return path;
  folder = std::make_unique<QTemporaryDir>();
  path = folder->filePath(QStringLiteral("run.mgf"));
  WriteSyntheticMgf(path, Compounds(), 100000);
  return path;
}

class CountingHandler : public spectra::SpectrumHandler {
 public:
  spectra::Flow Take(spectra::Spectrum spectrum) override {
    peaks += spectrum.peaks.size();
    return spectra::Flow::kContinue;
  }
  std::size_t peaks = 0;
};

class ExplainingHandler : public spectra::SpectrumHandler {
 public:
  explicit ExplainingHandler(const ExplainRequest& request) : request_(request) {}
  spectra::Flow Take(spectra::Spectrum spectrum) override {
    const auto explanation = ExplainSpectrum(spectrum, request_, spectra::Polarity::kPositive);
    if (explanation) rows += explanation->hypotheses.empty() ? 0 : explanation->hypotheses[0].rows.size();
    return spectra::Flow::kContinue;
  }
  std::size_t rows = 0;

 private:
  const ExplainRequest& request_;
};

void BM_ReadMgf100000(benchmark::State& state) {
  const QString& path = MgfPath();
  for (auto _ : state) {
    CountingHandler handler;
    const auto summary = spectra::ReadSpectra(path, handler);
    benchmark::DoNotOptimize(handler.peaks);
    state.counters["spectra"] = summary ? summary->taken : 0;
  }
}
BENCHMARK(BM_ReadMgf100000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ReadAndExplainMgf100000(benchmark::State& state) {
  const QString& path = MgfPath();
  ExplainRequest request = PositiveRequest();
  request.top = 5;
  for (auto _ : state) {
    ExplainingHandler handler(request);
    const auto summary = spectra::ReadSpectra(path, handler);
    benchmark::DoNotOptimize(handler.rows);
    state.counters["spectra"] = summary ? summary->taken : 0;
  }
}
BENCHMARK(BM_ReadAndExplainMgf100000)->Unit(benchmark::kMillisecond)->Iterations(2);

// Three carriers with up to 20 acetonitrile and methanol units: 630 ions of
// one charge and molecule, each change large enough that naming it searches.
void BM_ReadGeneratedIonList(benchmark::State& state) {
  const QString text = QStringLiteral("carrier +H\ncarrier +Na\ncarrier +K\ngain ACN 0-40\ngain MeOH 1-40\nlimit 20\n");
  std::size_t ions = 0;
  for (auto _ : state) {
    const auto list = ReadIonList(text, QStringLiteral("ions.txt"), spectra::Polarity::kPositive, IonLimits{1, 1});
    ions = list->size();
    benchmark::DoNotOptimize(list->data());
  }
  state.counters["ions"] = static_cast<double>(ions);
}
BENCHMARK(BM_ReadGeneratedIonList)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::explain

BENCHMARK_MAIN();
