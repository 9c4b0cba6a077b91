// The speed of the features and their ion groups on a synthetic run of
// 2,400 MS1 scans (20 minutes, a scan every 0.5 s) of the shipped compounds,
// beside OpenMS FeatureFinderMetabo and MetaboliteAdductDecharger on the
// same mzML file, every program on one thread and all on one core (the
// benchmark pins itself there, and the programs it starts inherit it):
//
//   groups_bench [--repeats N] [--core N] [--keep FOLDER]
//
// Velmora is timed in this process (the file read, the features found, the
// features grouped) and as whole velmora-cli processes, the peers as whole
// processes; each figure is the median of the repeats, in wall-clock and
// processor (user + system) seconds. A measurement, not a test.

#include "feature.h"
#include "ion_groups.h"
#include "ion_list.h"
#include "openms_peer.h"
#include "spectrum_handler.h"
#include "spectrum_reading.h"
#include "synthetic_runs.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

// Handed to posix_spawnp, so that the children see the same environment, PATH included.
extern char** environ;

namespace velmora::groups {
namespace {

struct Timing {
  double wall = 0;  // seconds
  double cpu = 0;   // user + system seconds
};

double Seconds(const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; }

// Processor time of all threads since the process started, so only the difference of two calls is
// of use.
double ProcessCpu() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

// The program run with its output to /dev/null; false when it could not
// start or did not exit with status 0.
bool Spawn(const QString& program, const QStringList& arguments, Timing& timing) {
  // The strings must all be in place before their pointers are taken: a later push_back could move
  // them and leave argv pointing at freed memory. The null at the end is what exec expects.
  std::vector<std::string> texts{program.toStdString()};
  for (const QString& argument : arguments) texts.push_back(argument.toStdString());
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  QElapsedTimer timer;
  // Started before the spawn, so the wall time includes loading the program and its exit, not just
  // its work.
  timer.start();
  pid_t child = 0;
  // A name without a slash is looked up in PATH, and one with a slash is taken as a path. Both
  // kinds of program are started through here.
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  rusage usage{};
  // wait4 gives the usage of this one child, where getrusage with RUSAGE_CHILDREN would add up all
  // the children waited for so far.
  if (wait4(child, &status, 0, &usage) != child) return false;
  timing.wall = timer.nsecsElapsed() / 1e9;
  timing.cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  // A child ended by a signal has no exit status and counts as failed. The timing is already
  // filled in by then, so callers must look at the result first.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Takes the spectra and keeps nothing: the reading alone.
class Counter : public spectra::SpectrumHandler {
 public:
  spectra::Flow Take(spectra::Spectrum spectrum) override {
    // Adding up the peaks gives the centroid count for the report while doing next to nothing
    // beside the reading.
    peaks += spectrum.peaks.size();
    return spectra::Flow::kContinue;
  }
  std::size_t peaks = 0;
};

// The medians of wall and processor time are taken apart, so the two may come from different
// repeats. For an even count the middle two are averaged: 1, 2, 4 and 9 give 3. No timings give
// zeros, which Row takes as "no peer".
Timing Median(std::vector<Timing> timings) {
  Timing median;
  if (timings.empty()) return median;
  const auto middle = [](std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  };
  std::vector<double> walls, cpus;
  for (const Timing& t : timings) walls.push_back(t.wall), cpus.push_back(t.cpu);
  return {middle(walls), middle(cpus)};
}

features::SyntheticRun MakeRun() {
  features::RunShape shape;
  shape.rtEnd = 1199.5;  // 2,400 scans, the first at 0 s
  shape.mzErrorPpm = 1;
  shape.driftPpm = 1;
  // The seed is fixed, so that every start of the benchmark measures the same compounds, times and
  // heights.
  features::SyntheticRunBuilder builder(shape, 2400);
  for (const features::RunCompound& compound : features::RunCompounds()) {
    (void)builder.Add(builder.Draw(compound, 4, 10, 1e5, 1e7));
  }
  return builder.Build();
}

// The last two columns are this step's time as a share of the peer's: 2 s against 8 s prints
// 0.250. A peer time of zero prints 0 rather than dividing by it.
void Row(const char* what, const Timing& t, const Timing& peer) {
  std::printf("| %s | %.3f | %.3f | %.3f | %.3f |\n", what, t.wall, t.cpu, peer.wall > 0 ? t.wall / peer.wall : 0,
              peer.cpu > 0 ? t.cpu / peer.cpu : 0);
}

}  // namespace
}  // namespace velmora::groups

int main(int argc, char** argv) {
  using namespace velmora;
  using groups::Timing;
  QCoreApplication application(argc, argv);
  int repeats = 5;
  QString keep;
  const QStringList arguments = application.arguments();
  // Stopping one short of the end keeps arguments[i + 1] valid, so an option given last without a
  // value is ignored. A repeat count that is no number reads as 0 and is raised to 1, as the
  // medians need at least one timing.
  for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
    if (arguments[i] == u"--repeats") repeats = std::max(1, arguments[i + 1].toInt());
    if (arguments[i] == u"--keep") keep = arguments[i + 1];
  }
  // One core for every program: by default the last this process may use.
  int core = -1;
  for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
    if (arguments[i] == u"--core") core = arguments[i + 1].toInt();
  }
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (core < 0 && sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    // Each allowed core overwrites the one before, which leaves the highest.
    for (int c = 0; c < CPU_SETSIZE; ++c)
      if (CPU_ISSET(c, &allowed)) core = c;
  }
  // Still negative only when the allowed cores could not be read; core 0 is then tried.
  core = std::max(core, 0);
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(core, &one);
  // A failed pinning is only a warning: the figures are still printed, but the programs may then
  // move between cores.
  if (sched_setaffinity(0, sizeof one, &one) != 0) std::fprintf(stderr, "could not pin to core %d\n", core);
  // Removes its folder and the files in it when main returns, so only a folder given with --keep
  // outlives the run.
  QTemporaryDir scratch;
  const QString folder = keep.isEmpty() ? scratch.path() : keep;
  QDir().mkpath(folder);
  const QString mzml = QDir(folder).filePath(QStringLiteral("run.mzML"));
  const features::SyntheticRun run = groups::MakeRun();
  if (const auto written = features::WriteMzMl(mzml, run.scans); !written) {
    std::fprintf(stderr, "%s\n", qPrintable(written.message()));
    return 1;
  }

  // In this process.
  std::vector<Timing> readTimes, featureTimes, groupTimes, bothTimes;
  std::size_t featureCount = 0, groupCount = 0;
  std::size_t peakCount = 0;
  for (int r = 0; r < repeats; ++r) {
    QElapsedTimer timer;
    timer.start();
    double cpu0 = groups::ProcessCpu();
    groups::Counter counter;
    // Reads through the handler alone, which gives the part of the feature time that is due to the
    // file.
    if (const auto read = spectra::ReadSpectra(mzml, counter); !read) {
      std::fprintf(stderr, "%s\n", qPrintable(read.message()));
      return 1;
    }
    readTimes.push_back({timer.nsecsElapsed() / 1e9, groups::ProcessCpu() - cpu0});
    peakCount = counter.peaks;
    // The clock starts afresh, and FindFeatures reads the file again from its path, so the feature
    // time includes a full reading.
    timer.start();
    cpu0 = groups::ProcessCpu();
    features::FeatureSettings settings;
    auto found = features::FindFeatures(mzml, settings);
    if (!found) {
      std::fprintf(stderr, "%s\n", qPrintable(found.message()));
      return 1;
    }
    // The timer is not restarted here: the next figure runs from the same start, and the grouping
    // is the difference of the two. With 2.0 s for the features and 2.1 s for both, the grouping
    // took 0.1 s.
    const Timing featuresTime{timer.nsecsElapsed() / 1e9, groups::ProcessCpu() - cpu0};
    const explain::IonList& ions = explain::DefaultIonList(spectra::Polarity::kPositive);
    const groups::Grouping grouping = groups::GroupIons(found->features, ions);
    groups::LabelFeatures(found->features, grouping, ions);
    const Timing both{timer.nsecsElapsed() / 1e9, groups::ProcessCpu() - cpu0};
    featureTimes.push_back(featuresTime);
    groupTimes.push_back({both.wall - featuresTime.wall, both.cpu - featuresTime.cpu});
    bothTimes.push_back(both);
    // Overwritten at each repeat, since the repeats work on the same file with the same settings.
    featureCount = found->features.size();
    groupCount = grouping.groups.size();
  }

  // Whole processes.
  const QString cli = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("velmora-cli"));
  const QString featureTsv = QDir(folder).filePath(QStringLiteral("features.tsv"));
  const QString groupTsv = QDir(folder).filePath(QStringLiteral("groups.tsv"));
  const QString found = QDir(folder).filePath(QStringLiteral("ffm.featureXML"));
  const QString grouped = QDir(folder).filePath(QStringLiteral("mad.featureXML"));
  // Both tools are needed, as the peer's figure is the sum of the two. With either one missing,
  // the peer is left out and the ratios print as 0.
  const bool peerThere = !QStandardPaths::findExecutable(groups::kPeerFeatureFinder).isEmpty() &&
                         !QStandardPaths::findExecutable(groups::kPeerDecharger).isEmpty();
  std::vector<Timing> cliTimes, cliFormulaTimes, ffmTimes, madTimes, peerTimes;
  for (int r = 0; r < repeats; ++r) {
    Timing t;
    if (!groups::Spawn(cli, {"features", mzml, "--jobs", "1", "--result", featureTsv, "--groups", groupTsv, "--formulas", "0"}, t)) {
      std::fprintf(stderr, "%s features failed\n", qPrintable(cli));
      return 1;
    }
    cliTimes.push_back(t);
    // The same command without "--formulas 0", so that the two rows differ by the cost of the
    // formulas.
    if (!groups::Spawn(cli, {"features", mzml, "--jobs", "1", "--result", featureTsv, "--groups", groupTsv}, t)) {
      std::fprintf(stderr, "%s features failed\n", qPrintable(cli));
      return 1;
    }
    cliFormulaTimes.push_back(t);
    if (!peerThere) continue;
    Timing ffm, mad;
    // The decharger reads the file the feature finder writes, so the order matters, and a failed
    // first step keeps the second from starting.
    if (!groups::Spawn(groups::kPeerFeatureFinder, groups::PeerFeatureArguments(mzml, found), ffm) ||
        !groups::Spawn(groups::kPeerDecharger,
                       groups::PeerGroupArguments(found, grouped, spectra::Polarity::kPositive), mad)) {
      std::fprintf(stderr, "the OpenMS tools failed\n");
      return 1;
    }
    ffmTimes.push_back(ffm);
    madTimes.push_back(mad);
    // Added up within the repeat, before any median: the median of the sums need not equal the sum
    // of the two medians.
    peerTimes.push_back({ffm.wall + mad.wall, ffm.cpu + mad.cpu});
  }

  const Timing peer = groups::Median(peerTimes);
  std::printf("%zu MS1 scans, %zu centroids, %zu compounds, %zu ions put in; Velmora: %zu features, %zu groups; "
              "median of %d on core %d\n\n",
              run.scans.size(), peakCount, features::RunCompounds().size(), run.truth.size(), featureCount, groupCount,
              repeats, core);
  std::printf("| Step | Wall s | CPU s | Wall / peer | CPU / peer |\n|---|---|---|---|---|\n");
  // Every row, the single peer tools included, is set against the two peer tools together.
  groups::Row("Velmora reading the run alone", groups::Median(readTimes), peer);
  groups::Row("Velmora features (read and found)", groups::Median(featureTimes), peer);
  groups::Row("Velmora groups", groups::Median(groupTimes), peer);
  groups::Row("Velmora features and groups", groups::Median(bothTimes), peer);
  groups::Row("velmora-cli features --jobs 1 --groups --formulas 0 (process)", groups::Median(cliTimes), peer);
  groups::Row("velmora-cli features --jobs 1 --groups, formulas (process)", groups::Median(cliFormulaTimes), peer);
  if (peerThere) {
    groups::Row("FeatureFinderMetabo (process)", groups::Median(ffmTimes), peer);
    groups::Row("MetaboliteAdductDecharger (process)", groups::Median(madTimes), peer);
    groups::Row("FeatureFinderMetabo + MetaboliteAdductDecharger", peer, peer);
  } else {
    std::printf("\n(FeatureFinderMetabo or MetaboliteAdductDecharger not found: no peer)\n");
  }
  return 0;
}
