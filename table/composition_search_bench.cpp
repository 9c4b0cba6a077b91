// The composition search against the plain enumeration, side by side:
//   realistic  the sample positive table, 50 peaks of a spectrum
//   wide       12 species with counts 0..3 and M up to 2 (33.5 million
//              compositions)
//   dense      almost every composition fits: the search against writing
//              the same result file bytes
//   listing    4.8 million fits, every one listed: the result file and the
//              listed lines (as the command line writes them) against
//              writing the same bytes
//   many       30,000 observed masses on the sample table, as a masses
//              file gives them
//   no fit     even masses and odd observed ones, count ranges from 2043 up
//              to the loader's limits (the exact tables of the leading rows
//              stop fitting their budget at 2044), and the loader's largest
//              table; nothing fits, and the answer must come at once
//   random     rows of random 16-bit masses and charges, an observed mass
//              just past the polygon of their count ranges; and three to
//              six such rows of full count ranges until the first fit
// Run: scripts/velmora.sh bench (a Release build with benchmarks on, then
// out/release/bin/table_search_bench). The plain enumeration of the wide and
// dense cases takes a minute and more.

#include "composition_search.h"
#include "composition_search_reference.h"
#include "reach_hull.h"
#include "species_table_loader.h"
#include "text_files.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <utility>
#include <vector>

namespace velmora {
namespace {

AdductSpecies Species(const char* name, int charge, int minCount, int maxCount, int mass) {
  return AdductSpecies{QString::fromUtf8(name), static_cast<std::int16_t>(charge), static_cast<std::int16_t>(minCount),
                       static_cast<std::int16_t>(maxCount), static_cast<std::int16_t>(mass)};
}

// The sample positive table with a parent ion of 301; the same species in
// code when the sample cannot be read.
SpeciesTable RealisticTable() {
  Expected<SpeciesTable> loaded =
      LoadSpeciesTable(IonMode::Positive, QStringLiteral(VELMORA_TABLE_SAMPLES), u"2", u"301");
  if (loaded) return *loaded;
  SpeciesTable table;
  table.rows = {Species("M", 0, 1, 2, 300),    Species("Na", 1, 0, 2, 23),    Species("K", 1, 0, 2, 39),
                Species("H", 1, -3, 3, 1),     Species("CH3OH", 0, 0, 1, 32), Species("CH3CN", 0, 0, 1, 41),
                Species("H2O", 0, -2, 2, 18),  Species("NH4", 1, 0, 1, 18)};
  return table;
}

// 50 peaks as a spectrum of a molecule of mass 300 shows them: its usual
// ions among noise, in ascending order.
QString SpectrumPeaks(int count) {
  std::vector<int> peaks{283, 301, 318, 319, 323, 333, 339, 342, 355, 364, 601, 623, 639};
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> noise(120, 720);
  while (static_cast<int>(peaks.size()) < count) {
    const int peak = noise(random);
    if (std::find(peaks.begin(), peaks.end(), peak) == peaks.end()) peaks.push_back(peak);
  }
  peaks.resize(static_cast<std::size_t>(count));
  std::sort(peaks.begin(), peaks.end());
  QStringList texts;
  for (int peak : peaks) texts.append(QString::number(peak));
  return texts.join(u' ');
}

SpeciesTable WideTable() {
  SpeciesTable table;
  table.rows = {Species("M", 0, 1, 2, 300),       Species("Na", 1, 0, 3, 23),      Species("K", 1, 0, 3, 39),
                Species("H", 1, 0, 3, 1),         Species("NH4", 1, 0, 3, 18),     Species("Li", 1, 0, 3, 7),
                Species("H2O", 0, 0, 3, 18),      Species("CH3OH", 0, 0, 3, 32),   Species("CH3CN", 0, 0, 3, 41),
                Species("HCOOH", 0, 0, 3, 46),    Species("CH3COOH", 0, 0, 3, 60), Species("DMSO", 0, 0, 3, 78),
                Species("C2H5OH", 0, 0, 3, 46)};
  return table;
}

// Six species of mass 1 with counts 0..9 on a molecule of mass 100, and
// every mass from 100 to 154 observed: each of the million compositions
// fits one piece.
SpeciesTable DenseTable() {
  SpeciesTable table;
  table.rows = {Species("M", 0, 1, 1, 100), Species("A", 0, 0, 9, 1), Species("B", 0, 0, 9, 1),
                Species("C", 0, 0, 9, 1),   Species("D", 0, 0, 9, 1), Species("E", 0, 0, 9, 1),
                Species("F", 0, 0, 9, 1)};
  return table;
}

QString DensePeaks() {
  QStringList texts;
  for (int mass = 100; mass <= 154; ++mass) texts.append(QString::number(mass));
  return texts.join(u' ');
}

// As a double: the boxes of the widest tables pass 2^63.
double BoxSize(const SpeciesTable& table) {
  double box = 1;
  for (const AdductSpecies& row : table.rows) box *= std::max(0, row.maxCount - row.minCount + 1);
  return box;
}

// Keeps the lines in memory, as the window's output box and a buffered file
// would.
struct MemorySink : CompositionSink {
  void ResultLine(QByteArrayView line) override { resultFile.append(line); }
  void OutputLine(QStringView line) override { output.append(line); }
  QByteArray resultFile;
  QString output;
};

// 1.txt through the program's result file writer; the output lines in memory.
struct FileSink : ResultFileSink {
  using ResultFileSink::ResultFileSink;
  void OutputLine(QStringView line) override { output.append(line); }
  QString output;
};

void SetCounters(benchmark::State& state, const SpeciesTable& table, std::int64_t visited, std::int64_t fits) {
  const double iterations = static_cast<double>(state.iterations());
  state.counters["box"] = BoxSize(table);
  state.counters["visited"] = static_cast<double>(visited) / iterations;
  state.counters["fits"] = static_cast<double>(fits) / iterations;
  state.counters["visited/s"] = benchmark::Counter(static_cast<double>(visited), benchmark::Counter::kIsRate);
  state.counters["fits/s"] = benchmark::Counter(static_cast<double>(fits), benchmark::Counter::kIsRate);
}

void RunLiteral(benchmark::State& state, const SpeciesTable& table, const QString& observed) {
  std::int64_t visited = 0, fits = 0;
  for (auto _ : state) {
    const testing::ReferenceOutcome outcome = testing::ReferenceSearch(table, observed, "1", "3");
    benchmark::DoNotOptimize(outcome.resultFile.data());
    visited += outcome.compositions;
    fits += outcome.resultFile.count('\n');
  }
  SetCounters(state, table, visited, fits);
}

void RunEngine(benchmark::State& state, const SpeciesTable& table, const QString& observed) {
  std::int64_t visited = 0, fits = 0;
  for (auto _ : state) {
    MemorySink sink;
    const Expected<SearchSummary> summary = SearchCompositions(table, observed, u"1", u"3", sink);
    benchmark::DoNotOptimize(sink.resultFile.data());
    visited += summary->compositionsCompleted;
    fits += summary->fitCount;
  }
  SetCounters(state, table, visited, fits);
}

void BM_Realistic_Literal(benchmark::State& state) { RunLiteral(state, RealisticTable(), SpectrumPeaks(50)); }
void BM_Realistic_Search(benchmark::State& state) { RunEngine(state, RealisticTable(), SpectrumPeaks(50)); }
// The usual ions of the molecule only: the plain enumeration splits the text
// at each of its 33.5 million compositions, and 50 peaks would take it five
// minutes.
const QString kWidePeaks = QStringLiteral("283 301 318 323 333 339 342 364 601 623");
void BM_Wide_Literal(benchmark::State& state) { RunLiteral(state, WideTable(), kWidePeaks); }
void BM_Wide_Search(benchmark::State& state) { RunEngine(state, WideTable(), kWidePeaks); }

void BM_Dense_Literal(benchmark::State& state) {
  std::int64_t visited = 0, fits = 0;
  for (auto _ : state) {
    const testing::ReferenceOutcome outcome = testing::ReferenceSearch(DenseTable(), DensePeaks(), "0", "3");
    visited += outcome.compositions;
    fits += outcome.resultFile.count('\n');
  }
  SetCounters(state, DenseTable(), visited, fits);
}

void BM_Dense_SearchToFile(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("1.txt"));
  const SpeciesTable table = DenseTable();
  const QString observed = DensePeaks();
  std::int64_t visited = 0, fits = 0, bytes = 0;
  for (auto _ : state) {
    ResultFileWriter writer(path);
    if (!writer.Open()) state.SkipWithError("cannot open the result file");
    FileSink sink(writer);
    const Expected<SearchSummary> summary = SearchCompositions(table, observed, u"0", u"3", sink);
    if (!writer.Commit()) state.SkipWithError("cannot write the result file");
    visited += summary->compositionsCompleted;
    fits += summary->fitCount;
    bytes += QFile(path).size();
  }
  SetCounters(state, table, visited, fits);
  state.SetBytesProcessed(bytes);
}

// The bytes that the dense search writes, made once.
const QByteArray& DenseResultBytes() {
  static const QByteArray bytes = [] {
    MemorySink sink;
    (void)SearchCompositions(DenseTable(), DensePeaks(), u"0", u"3", sink);
    return sink.resultFile;
  }();
  return bytes;
}

// Writing those bytes through the same writer in its own chunk size: the
// floor under the dense search.
void BM_Dense_PlainWrite(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("1.txt"));
  const QByteArray& bytes = DenseResultBytes();
  for (auto _ : state) {
    ResultFileWriter writer(path);
    if (!writer.Open()) state.SkipWithError("cannot open the result file");
    for (qsizetype at = 0; at < bytes.size(); at += 1 << 16) {
      writer.WriteEncoded(QByteArrayView(bytes).sliced(at, std::min<qsizetype>(1 << 16, bytes.size() - at)));
    }
    if (!writer.Commit()) state.SkipWithError("cannot write the result file");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes.size());
}

// Six species of mass 1 with counts 0..12 on a molecule of mass 100, every
// mass from 100 to 172 observed, and a type limit that lists every fit.
SpeciesTable ListingTable() {
  SpeciesTable table;
  table.rows = {Species("M", 0, 1, 1, 100)};
  for (const char* name : {"A", "B", "C", "D", "E", "F"}) table.rows.push_back(Species(name, 0, 0, 12, 1));
  return table;
}

QString ListingPeaks() {
  QStringList texts;
  for (int mass = 100; mass <= 172; ++mass) texts.append(QString::number(mass));
  return texts.join(u' ');
}

// As the command line lists: the result lines to 1.txt, the output lines as
// UTF-8 with LF line ends to a second file, both through the result file
// writer, which commits each with an fdatasync.
struct ListingSink : CompositionSink {
  ListingSink(ResultFileWriter& result, ResultFileWriter& output) : result(result), output(output) {}
  void ResultLine(QByteArrayView line) override { result.WriteEncoded(line); }
  void OutputLine(QStringView) override {}
  bool TakesUtf8Output() const override { return true; }
  void OutputLineUtf8(QByteArrayView line) override {
    output.WriteEncoded(line.chopped(2));
    output.WriteEncoded("\n");
  }
  ResultFileWriter& result;
  ResultFileWriter& output;
};

void BM_Listing_Search(benchmark::State& state) {
  QTemporaryDir dir;
  const SpeciesTable table = ListingTable();
  const QString observed = ListingPeaks();
  std::int64_t visited = 0, fits = 0, bytes = 0;
  for (auto _ : state) {
    ResultFileWriter result(dir.filePath(QStringLiteral("1.txt")));
    ResultFileWriter output(dir.filePath(QStringLiteral("listed.txt")));
    if (!result.Open() || !output.Open()) state.SkipWithError("cannot open the files");
    ListingSink sink(result, output);
    const Expected<SearchSummary> summary = SearchCompositions(table, observed, u"0", u"99", sink);
    if (!result.Commit() || !output.Commit()) state.SkipWithError("cannot write the files");
    visited += summary->compositionsCompleted;
    fits += summary->fitCount;
    bytes += QFile(dir.filePath(QStringLiteral("1.txt"))).size() + QFile(dir.filePath(QStringLiteral("listed.txt"))).size();
  }
  SetCounters(state, table, visited, fits);
  state.SetBytesProcessed(bytes);
}

// The same bytes in the writer's own chunk size, committed the same way.
void BM_Listing_PlainWrite(benchmark::State& state) {
  QTemporaryDir dir;
  static const auto files = [] {
    QTemporaryDir made;
    ResultFileWriter result(made.filePath(QStringLiteral("1.txt")));
    ResultFileWriter output(made.filePath(QStringLiteral("listed.txt")));
    (void)result.Open();
    (void)output.Open();
    ListingSink sink(result, output);
    (void)SearchCompositions(ListingTable(), ListingPeaks(), u"0", u"99", sink);
    (void)result.Commit();
    (void)output.Commit();
    auto read = [&](const char* name) {
      QFile file(made.filePath(QString::fromLatin1(name)));
      return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    return std::pair<QByteArray, QByteArray>(read("1.txt"), read("listed.txt"));
  }();
  for (auto _ : state) {
    for (const auto& [name, bytes] : {std::pair<const char*, const QByteArray*>{"1.txt", &files.first},
                                      std::pair<const char*, const QByteArray*>{"listed.txt", &files.second}}) {
      ResultFileWriter writer(dir.filePath(QString::fromLatin1(name)));
      if (!writer.Open()) state.SkipWithError("cannot open the file");
      const qsizetype chunk = static_cast<qsizetype>(ResultFileWriter::kBufferBytes);
      for (qsizetype at = 0; at < bytes->size(); at += chunk) {
        writer.WriteEncoded(QByteArrayView(*bytes).sliced(at, std::min(chunk, bytes->size() - at)));
      }
      if (!writer.Commit()) state.SkipWithError("cannot write the file");
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (files.first.size() + files.second.size()));
}

// Every whole mass from 100 to 30099: more than a command line holds.
void BM_ManyMasses_Search(benchmark::State& state) {
  QStringList texts;
  for (int mass = 100; mass < 30100; ++mass) texts.append(QString::number(mass));
  RunEngine(state, RealisticTable(), texts.join(u' '));
}

// Six species of even mass (two of them charged) on a molecule of mass 300,
// counts 0..k or -k..k; every observed mass is odd.
SpeciesTable EvenTable(int k) {
  SpeciesTable table;
  table.rows = {Species("M", 0, 1, 2, 300),   Species("A", 0, 0, k, 34),  Species("B", 0, 0, k, 56),
                Species("C", 0, 0, k, 14),    Species("D", -1, 0, k, 10), Species("E", -1, -k, k, 14),
                Species("F", 0, -k, k, 34)};
  return table;
}
const QString kOddPeaks = QStringLiteral("301 323 339 341 355 601 623");

void BM_NoFit_EvenMasses(benchmark::State& state) {
  RunEngine(state, EvenTable(static_cast<int>(state.range(0))), kOddPeaks);
}

// Rows of (1, +1) and (1, -1) keep mass and charge of one parity: an even
// mass at charge 1 is never reached, though mass and charge alone are.
void BM_NoFit_MassAndChargeParity(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  SpeciesTable table;
  table.rows = {Species("M", 0, 1, 2, 300), Species("H", 1, -k, k, 1), Species("X", -1, -k, k, 1),
                Species("Y", 0, -k, k, 2), Species("Z", 1, -k, k, 3)};
  RunEngine(state, table, QStringLiteral("300 302 310 600"));
}

// The largest table the loader reads: 32766 rows with counts -32768..32767,
// even masses up to 32766, charges -1, 0 and 1, M up to 32767.
void BM_NoFit_LoaderLimits(benchmark::State& state) {
  SpeciesTable table;
  table.rows = {Species("M", 0, 1, 32767, 32766)};
  for (int i = 0; i < 32766; ++i) {
    table.rows.push_back(Species("X", i % 3 - 1, -32768, 32767, 2 * (1 + (i * 7919) % 16383)));
  }
  RunEngine(state, table, kOddPeaks);
}

// 2,505 rows of counts -32768..32767, masses 1 to 7 and charges -1, 0 and
// 1, and one observed mass: the search until its tenth fit, as
// --max-results 10 stops it.
struct StoppingSink : MemorySink {
  explicit StoppingSink(std::atomic<bool>& stop, int last = 10) : stop_(stop), last_(last) {}
  void ResultLine(QByteArrayView line) override {
    MemorySink::ResultLine(line);
    if (++fits_ == last_) stop_ = true;
  }
  std::atomic<bool>& stop_;
  int last_;
  int fits_ = 0;
};

void BM_WideRows_TenFits(benchmark::State& state) {
  SpeciesTable table;
  table.rows = {Species("M", 0, 1, 2, 300)};
  for (int i = 0; i < static_cast<int>(state.range(0)); ++i)
    table.rows.push_back(Species("X", i % 3 - 1, -32768, 32767, 1 + i % 7));
  std::int64_t visited = 0, fits = 0;
  for (auto _ : state) {
    std::atomic<bool> stop{false};
    StoppingSink sink(stop);
    SearchOptions options;
    options.stop = &stop;
    const Expected<SearchSummary> summary = SearchCompositions(table, u"324", u"1", u"3", sink, options);
    visited += summary->compositionsCompleted;
    fits += summary->fitCount;
  }
  SetCounters(state, table, visited, fits);
}

// Rows of random masses and charges over the whole 16-bit range, each with
// a random count range (half of them a few counts wide, half up to the
// whole 16-bit range), on a molecule of mass 300; the observed mass lies
// just past the polygon of the count ranges at a charge number halfway
// along it, and the box of masses and charges alone holds it.
struct RandomWideCase {
  SpeciesTable table;
  QString observed;
  QString charge;
};

RandomWideCase RandomWide(int rows, std::uint32_t seed) {
  std::mt19937 random(seed);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  RandomWideCase c;
  c.table.rows = {Species("M", 0, 1, 2, 300)};
  for (int i = 0; i < rows; ++i) {
    const int lo = uniform(-32768, 32767);
    const int hi = uniform(0, 1) == 0 ? std::min(32767, lo + uniform(0, 100)) : uniform(lo, 32767);
    c.table.rows.push_back(Species("X", uniform(-32768, 32767), lo, hi, uniform(-32768, 32767)));
  }
  std::vector<search_detail::HullRow> hullRows;
  std::int64_t least = 0, most = 0;
  for (const AdductSpecies& row : c.table.rows) {
    hullRows.push_back({row.minCount, row.maxCount - row.minCount + 1, row.mass, row.charge});
    least += std::min(std::int64_t{row.charge} * row.minCount, std::int64_t{row.charge} * row.maxCount);
    most += std::max(std::int64_t{row.charge} * row.minCount, std::int64_t{row.charge} * row.maxCount);
  }
  const search_detail::ReachHulls hulls(hullRows, std::size_t{1} << 30);
  const std::int64_t charge = least + (most - least) / 2;
  std::int64_t lo = 0, hi = 0;
  (void)hulls.MassesAt(0, charge, lo, hi);
  c.observed = QString::number(hi + 1 + uniform(0, 1000));
  c.charge = QString::number(charge);
  return c;
}

void BM_NoFit_RandomWideRows(benchmark::State& state) {
  const RandomWideCase c = RandomWide(static_cast<int>(state.range(0)), 20270101);
  std::int64_t visited = 0, fits = 0;
  for (auto _ : state) {
    MemorySink sink;
    const Expected<SearchSummary> summary = SearchCompositions(c.table, c.observed, c.charge, u"3", sink);
    visited += summary->compositionsCompleted;
    fits += summary->fitCount;
  }
  SetCounters(state, c.table, visited, fits);
}

// A molecule and a few rows of random 16-bit masses and charges, every one
// with the whole range of counts; the observed mass one above a random
// composition's, at its charge: the search until its first fit or its end.
// Three rows reach too few sums for any fit, four to six most of them.
void BM_FewWideRows_FirstFit(benchmark::State& state) {
  std::int64_t visited = 0, fits = 0;
  SpeciesTable table;
  table.rows = {Species("M", 0, 1, 1, 300)};
  std::mt19937 random(20270102);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  std::int64_t mass = 301, charge = 0;
  for (int i = 0; i < static_cast<int>(state.range(0)); ++i) {
    table.rows.push_back(Species("X", uniform(-32768, 32767), -32768, 32767, uniform(-32768, 32767)));
    const int count = uniform(-32768, 32767);
    mass += std::int64_t{count} * table.rows.back().mass;
    charge += std::int64_t{count} * table.rows.back().charge;
  }
  const QString observed = QString::number(mass), chargeText = QString::number(charge);
  for (auto _ : state) {
    std::atomic<bool> stop{false};
    StoppingSink sink(stop, 1);
    SearchOptions options;
    options.stop = &stop;
    const Expected<SearchSummary> summary = SearchCompositions(table, observed, chargeText, u"9", sink, options);
    visited += summary->compositionsCompleted;
    fits += summary->fitCount;
  }
  SetCounters(state, table, visited, fits);
}

BENCHMARK(BM_Realistic_Literal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Realistic_Search)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Wide_Literal)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Wide_Search)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dense_Literal)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Dense_SearchToFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dense_PlainWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Listing_Search)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Listing_PlainWrite)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ManyMasses_Search)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoFit_EvenMasses)
    ->Unit(benchmark::kMillisecond)
    ->Arg(2043)
    ->Arg(2044)
    ->Arg(2045)
    ->Arg(4096)
    ->Arg(8192)
    ->Arg(16384)
    ->Arg(32767);
BENCHMARK(BM_NoFit_MassAndChargeParity)->Unit(benchmark::kMillisecond)->Arg(2044)->Arg(32767);
BENCHMARK(BM_NoFit_LoaderLimits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WideRows_TenFits)->Unit(benchmark::kMillisecond)->Arg(2504)->Arg(2505)->Arg(32766);
BENCHMARK(BM_FewWideRows_FirstFit)->Unit(benchmark::kMillisecond)->DenseRange(3, 6);
BENCHMARK(BM_NoFit_RandomWideRows)->Unit(benchmark::kMillisecond)->Arg(50)->Arg(1000)->Arg(1001)->Arg(4000)->Arg(32766);

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
