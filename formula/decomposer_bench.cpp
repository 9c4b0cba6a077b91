// The decomposition alone, over the default CHNOPS ranges at 5 ppm:
//   BM_Decompose/M   one neutral mass M (200, 500, 1000, 2000 Da)
//   BM_RandomMasses  1000 masses drawn evenly from 100-1000 Da, fixed seed;
//                    the time is for all of them, divide by 1000 per query
//   BM_Candidates/M  the whole candidate search for [M+H]+ of mass M: the
//                    golden rules, ranking; with /1 also the isotope score
//                    of every candidate against a 3-peak envelope
//   BM_WideWindowBest/N  the best N candidates of 3000 Da at 1000 ppm over
//                    wide ranges (C0-200H0-400N0-40O0-60P0-6S0-6, golden
//                    rules): millions of formulas in the window, N kept
// Counters: formulas found per query, formulas per second, table bytes.
// Run a Release build: out/release/bin/formula_bench.

#include "decomposer.h"
#include "formula_search.h"
#include "ion_species.h"
#include "mass_window.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace velmora::formula {
namespace {

const Decomposer& Default() {
  static const Decomposer decomposer = *Decomposer::Create(*ParseElementRanges(QStringView(kDefaultElementRanges)));
  return decomposer;
}

constexpr chemistry::Tolerance kFivePpm{5, chemistry::Tolerance::Unit::kPpm};

std::size_t CountFormulas(const Decomposer& decomposer, double mass) {
  std::size_t count = 0;
  decomposer.Decompose(TheoreticalWindow(mass, kFivePpm), [&count, mass](std::span<const int>, double theoretical) {
    if (kFivePpm.Accepts(mass, theoretical)) ++count;
  });
  return count;
}

void BM_Decompose(benchmark::State& state) {
  const Decomposer& decomposer = Default();
  const double mass = static_cast<double>(state.range(0));
  std::size_t found = 0;
  for (auto _ : state) {
    found = CountFormulas(decomposer, mass);
    benchmark::DoNotOptimize(found);
  }
  state.counters["formulas"] = static_cast<double>(found);
  state.counters["formulas_per_s"] =
      benchmark::Counter(static_cast<double>(found), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["table_bytes"] = static_cast<double>(decomposer.TableBytes());
}
BENCHMARK(BM_Decompose)->Arg(200)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_RandomMasses(benchmark::State& state) {
  const Decomposer& decomposer = Default();
  std::mt19937_64 random(1000);
  std::uniform_real_distribution<double> draw(100, 1000);
  std::vector<double> masses(1000);
  for (double& mass : masses) mass = draw(random);
  std::size_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (const double mass : masses) found += CountFormulas(decomposer, mass);
    benchmark::DoNotOptimize(found);
  }
  state.counters["formulas_per_query"] = static_cast<double>(found) / masses.size();
  state.counters["formulas_per_s"] =
      benchmark::Counter(static_cast<double>(found), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RandomMasses)->Unit(benchmark::kMillisecond);

void BM_Candidates(benchmark::State& state) {
  const Decomposer& decomposer = Default();
  const double mass = static_cast<double>(state.range(0));
  FormulaQuery query;
  query.ion = *chemistry::ParseIonSpecies(u"[M+H]+");
  query.observed = chemistry::IonMz(*query.ion, mass);
  if (state.range(1) != 0) {
    query.envelope = Envelope{{query.observed, 100}, {query.observed + 1.0034, 40}, {query.observed + 2.0067, 9}};
  }
  query.top = 0;  // rank them all
  std::size_t found = 0;
  for (auto _ : state) {
    found = FindFormulas(decomposer, query)->size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["candidates"] = static_cast<double>(found);
}
BENCHMARK(BM_Candidates)
    ->ArgsProduct({{200, 500, 1000, 2000}, {0, 1}})
    ->ArgNames({"M", "isotopes"})
    ->Unit(benchmark::kMicrosecond);

void BM_WideWindowBest(benchmark::State& state) {
  static const Decomposer decomposer = *Decomposer::Create(*ParseElementRanges(u"C0-200H0-400N0-40O0-60P0-6S0-6"));
  FormulaQuery query;
  query.observed = 3000;
  query.tolerance = {1000, chemistry::Tolerance::Unit::kPpm};
  query.top = static_cast<int>(state.range(0));
  std::size_t kept = 0;
  for (auto _ : state) {
    kept = FindFormulas(decomposer, query)->size();
    benchmark::DoNotOptimize(kept);
  }
  state.counters["kept"] = static_cast<double>(kept);
}
BENCHMARK(BM_WideWindowBest)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::formula

BENCHMARK_MAIN();
