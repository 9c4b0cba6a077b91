// The speed of explaining product-ion spectra with their fragments, as
// velmora-cli explain does by default: an MGF of synthetic MS2 spectra of
// real compounds (the precursor their [M+H]+, its peaks below it) read and
// explained with the shipped positive list, the default element ranges and
// the shipped losses, one spectrum after another on one thread.

#include "element_ranges.h"
#include "product_ions.h"
#include "spectrum_reading.h"
#include "synthetic_spectra.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace velmora::fragments {
namespace {

constexpr int kSpectra = 1000;

const QString& Ms2MgfPath() {
  static std::unique_ptr<QTemporaryDir> folder;
  static QString path;
  if (!path.isEmpty()) return path;
  folder = std::make_unique<QTemporaryDir>();
  path = folder->filePath(QStringLiteral("ms2.mgf"));
  const std::vector<explain::Compound> compounds =
      explain::LoadCompounds(QStringLiteral(VELMORA_EXPLAIN_TESTDATA "/compounds.tsv"));
  explain::WriteSyntheticMgf(path, compounds, kSpectra);
  return path;
}

class FragmentHandler : public spectra::SpectrumHandler {
 public:
  FragmentHandler(const explain::ExplainRequest& request, const formula::Decomposer& decomposer)
      : request_(request), decomposer_(decomposer) {}
  spectra::Flow Take(spectra::Spectrum spectrum) override {
    const auto answer = ExplainWithFragments(spectrum, request_, spectra::Polarity::kPositive, decomposer_);
    if (answer && !answer->explanation.hypotheses.empty()) fragments += answer->explanation.hypotheses[0].fragments.size();
    return spectra::Flow::kContinue;
  }
  std::size_t fragments = 0;

 private:
  const explain::ExplainRequest& request_;
  const formula::Decomposer& decomposer_;
};

void BM_ReadAndExplainMs2Mgf(benchmark::State& state) {
  const QString& path = Ms2MgfPath();
  explain::ExplainRequest request;
  request.ions = explain::LimitIonList(explain::DefaultIonList(spectra::Polarity::kPositive), explain::IonLimits{});
  const auto decomposer =
      formula::Decomposer::Create(*formula::ParseElementRanges(QStringView(formula::kDefaultElementRanges)));
  std::size_t fragments = 0;
  double spectraRead = 0;
  for (auto _ : state) {
    FragmentHandler handler(request, *decomposer);
    const auto summary = spectra::ReadSpectra(path, handler);
    fragments = handler.fragments;
    spectraRead = summary ? static_cast<double>(summary->taken) : 0;
  }
  state.counters["spectra"] = spectraRead;
  state.counters["fragments"] = static_cast<double>(fragments);
  state.counters["per_spectrum_us"] = benchmark::Counter(spectraRead * 1e-6 * static_cast<double>(state.iterations()),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReadAndExplainMs2Mgf)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace velmora::fragments

BENCHMARK_MAIN();
