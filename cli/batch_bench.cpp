// velmora-cli as whole processes, the way batch users run it: the
// explanation of synthetic MGFs on 1 to 8 threads against reading the same
// file on one core, each run's output going to /dev/null; a search
// listing 140 MB against cat of the same bytes; the start-up.

#include "synthetic_spectra.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace velmora::cli {
namespace {

// Runs the program with its output to /dev/null (or to a file made anew);
// false when it did not exit with the status expected.
bool Run(const std::vector<std::string>& arguments, int expectedStatus = 0, const std::string& output = "/dev/null") {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == expectedStatus;
}

const QString& Folder() {
  static QTemporaryDir folder;
  static const QString path = folder.path();
  return path;
}

// A synthetic MGF of the compounds of explain_bench, written once: MS2
// spectra with their precursor [M+H]+, or MS1 spectra each explained with
// an unknown M.
const std::string& SyntheticMgf(const QString& name, int spectra, bool productIons) {
  static std::map<QString, std::string> files;
  auto [at, made] = files.try_emplace(name);
  if (made) {
    const QString file = Folder() + u'/' + name;
    explain::WriteSyntheticMgf(
        file, explain::LoadCompounds(QStringLiteral(VELMORA_EXPLAIN_TESTDATA "/compounds.tsv")), spectra, productIons);
    at->second = file.toStdString();
  }
  return at->second;
}

// The MGF of explain_bench, 100,000 MS2 spectra, for reading; its first
// 10,000 for the explanation, whose fragments take far longer to explain
// than the file takes to read.
const std::string& Ms2Mgf() { return SyntheticMgf(QStringLiteral("ms2.mgf"), 100000, true); }
const std::string& Ms2MgfExplained() { return SyntheticMgf(QStringLiteral("ms2-explained.mgf"), 10000, true); }
const std::string& Ms1Mgf() { return SyntheticMgf(QStringLiteral("ms1.mgf"), 20000, false); }

// Reading alone (velmora-cli spectra), one core.
void ReadAlone(benchmark::State& state, const std::string& file) {
  for (auto _ : state)
    if (!Run({VELMORA_CLI_PATH, "spectra", file})) state.SkipWithError("velmora-cli spectra failed");
}

// The explanation on state.range(0) threads; the file is written before the
// clock starts.
void ExplainOn(benchmark::State& state, const std::string& file) {
  const std::string jobs = std::to_string(state.range(0));
  for (auto _ : state)
    if (!Run({VELMORA_CLI_PATH, "explain", file, "--mode", "positive", "--jobs", jobs}))
      state.SkipWithError("velmora-cli explain failed");
}

void BM_ReadMs2Mgf(benchmark::State& state) { ReadAlone(state, Ms2Mgf()); }
BENCHMARK(BM_ReadMs2Mgf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ReadMs2MgfExplained(benchmark::State& state) { ReadAlone(state, Ms2MgfExplained()); }
BENCHMARK(BM_ReadMs2MgfExplained)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ExplainMs2Mgf(benchmark::State& state) { ExplainOn(state, Ms2MgfExplained()); }
BENCHMARK(BM_ExplainMs2Mgf)->ArgName("jobs")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Iterations(1);

void BM_ReadMs1Mgf(benchmark::State& state) { ReadAlone(state, Ms1Mgf()); }
BENCHMARK(BM_ReadMs1Mgf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ExplainMs1Mgf(benchmark::State& state) { ExplainOn(state, Ms1Mgf()); }
BENCHMARK(BM_ExplainMs1Mgf)->ArgName("jobs")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Iterations(3);

// The listing of every fit of a dense table (4.8 million lines, 140 MB) by
// search to a file, against cat writing the same bytes to a file: the
// search streams its lines as it finds them.
std::vector<std::string> ListingSearch() {
  static const std::string table = [] {
    const QString file = Folder() + QStringLiteral("/listing.txt");
    QFile out(file);
    if (out.open(QIODevice::WriteOnly))
      for (const char* name : {"A", "B", "C", "D", "E", "F"}) out.write(QByteArray(name) + "\t0\t0\t12\t1\r\n");
    return file.toStdString();
  }();
  std::string masses;
  for (int mass = 100; mass <= 172; ++mass) {
    if (!masses.empty()) masses += ' ';
    masses += std::to_string(mass);
  }
  return {VELMORA_CLI_PATH, "search", "--mode", "positive", "--table", table, "--parent", "101", "--masses", masses,
          "--charge", "0", "--max-type", "99", "--max-m", "1"};
}

const std::string& ListingFile() {
  static const std::string path = (Folder() + QStringLiteral("/listed.txt")).toStdString();
  return path;
}

void BM_SearchListingToFile(benchmark::State& state) {
  for (auto _ : state)
    if (!Run(ListingSearch(), 0, ListingFile())) state.SkipWithError("velmora-cli search failed");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * QFileInfo(QString::fromStdString(ListingFile())).size());
}
BENCHMARK(BM_SearchListingToFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_CatListingToFile(benchmark::State& state) {
  if (!QFileInfo::exists(QString::fromStdString(ListingFile())) && !Run(ListingSearch(), 0, ListingFile()))
    state.SkipWithError("velmora-cli search failed");
  const std::string copy = ListingFile() + ".copy";
  for (auto _ : state)
    if (!Run({"/bin/cat", ListingFile()}, 0, copy)) state.SkipWithError("cat failed");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * QFileInfo(QString::fromStdString(ListingFile())).size());
}
BENCHMARK(BM_CatListingToFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Start-up: the table calculators load Qt Core alone; the spectrum
// subcommands load their module with the spectrum libraries.
void BM_StartTrue(benchmark::State& state) {
  for (auto _ : state)
    if (!Run({"/bin/true"})) state.SkipWithError("/bin/true failed");
}
BENCHMARK(BM_StartTrue)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StartVersion(benchmark::State& state) {
  for (auto _ : state)
    if (!Run({VELMORA_CLI_PATH, "--version"})) state.SkipWithError("velmora-cli --version failed");
}
BENCHMARK(BM_StartVersion)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StartSearch(benchmark::State& state) {
  for (auto _ : state)
    if (!Run({VELMORA_CLI_PATH, "search", "--mode", "positive", "--parent", "301", "--masses", "323 339"}))
      state.SkipWithError("velmora-cli search failed");
}
BENCHMARK(BM_StartSearch)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StartSpectrumModule(benchmark::State& state) {
  for (auto _ : state)
    if (!Run({VELMORA_CLI_PATH, "ions", "--mass", "194.080376", "--mode", "positive"}))
      state.SkipWithError("velmora-cli ions failed");
}
BENCHMARK(BM_StartSpectrumModule)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace velmora::cli

BENCHMARK_MAIN();
