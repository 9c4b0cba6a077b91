// The compounds of a mass in a large library: two binary searches in the
// sorted masses, whatever the size.
#include "compound_library.h"

#include <benchmark/benchmark.h>

#include <random>

namespace velmora::compounds {
namespace {

// Builds a library of masses spread evenly from 80 to 1500. The fixed seed gives repeated runs the
// same masses, so their times can be compared.
CompoundLibrary RandomLibrary(std::size_t size) {
  std::mt19937_64 random(20261231);
  std::uniform_real_distribution<double> mass(80, 1500);
  std::vector<Compound> compounds;
  compounds.reserve(size);
  for (std::size_t i = 0; i < size; ++i) compounds.push_back({QStringLiteral("compound %1").arg(i), std::nullopt, mass(random)});
  return CompoundLibrary(std::move(compounds));
}

void BM_NamesNear(benchmark::State& state) {
  const CompoundLibrary library = RandomLibrary(static_cast<std::size_t>(state.range(0)));
  // A seed other than the library's keeps the queries from replaying its own masses. Drawing the
  // mass is part of the timed loop.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> mass(80, 1500);
  const chemistry::Tolerance tolerance{5, chemistry::Tolerance::Unit::kPpm};
  std::size_t found = 0;
  for (auto _ : state) {
    const QStringList names = library.NamesNear(mass(random), tolerance);
    found += static_cast<std::size_t>(names.size());
    benchmark::DoNotOptimize(names);
  }
  // Shows how much of the time goes with hits, not searching: a million compounds put about 704 in
  // each mass unit, and a window of 5 ppm either side averages 0.0079 wide, so about 5.6 names
  // come back.
  state.counters["names_per_query"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_NamesNear)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_ReadTable(benchmark::State& state) {
  // The text is built before the timed loop, so only parsing, sorting and freeing the library are
  // measured.
  QString text = QStringLiteral("name\tmass\n");
  std::mt19937_64 random(20261231);
  std::uniform_real_distribution<double> mass(80, 1500);
  for (int i = 0; i < state.range(0); ++i) text += QStringLiteral("compound %1\t%2\n").arg(i).arg(mass(random), 0, 'f', 6);
  for (auto _ : state) {
    auto library = ReadCompoundTable(text, QStringLiteral("library.tsv"));
    benchmark::DoNotOptimize(library);
  }
}
BENCHMARK(BM_ReadTable)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::compounds

BENCHMARK_MAIN();
