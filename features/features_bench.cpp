// Speed and memory of the feature finding on a synthetic LC-MS run of 2,400
// centroid scans (20 minutes, a scan every half second) of 120 compounds
// with about 800,000 centroids, side by side with OpenMS FeatureFinderMetabo
// on the same file with the quality tool's settings. Both run on one core:
// the benchmark pins itself to it and starts the peer under taskset there.
//
// Counters:
//   FindFeatures    centroids, features, peak heap (every allocation through
//                   operator new while it runs, above what was held before),
//                   and the peak heap per kept centroid;
//   HeapPerCentroid the same for runs of 1,200 and 2,400 scans: the growth
//                   of the peak heap per added centroid, and what is left of
//                   it at no centroids (the constant);
//   ReadOnly        the reading of the same file alone, for its share;
//   FeatureFinderMetabo the peer's wall time on the same core;
//   LargeRun        (only with --large) a run of about 2 GB: the same MS1
//                   scans with 40 MS2 scans of 1,000 peaks after each, read
//                   and its features found; the process's peak resident
//                   memory against the file's size.
// Run: scripts/velmora.sh bench, or out/release/bin/features_bench
// [--core N] [--large] [benchmark flags].

#include "feature.h"
#include "mass_traces.h"
#include "spectrum_reading.h"
#include "synthetic_runs.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <random>
#include <string>
#include <vector>

// The heap held through operator new, and its high-water mark since the
// last reset: what the feature finding itself allocates.
namespace {
std::atomic<std::size_t> heapNow{0};
std::atomic<std::size_t> heapPeak{0};
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* Allocate(std::size_t size) {
  void* block = std::malloc(size + kHeader);
  if (!block) throw std::bad_alloc();
  std::memcpy(block, &size, sizeof size);
  const std::size_t now = heapNow.fetch_add(size) + size;
  std::size_t peak = heapPeak.load();
  while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
  }
  return static_cast<char*>(block) + kHeader;
}

void Release(void* pointer) {
  if (!pointer) return;
  char* block = static_cast<char*>(pointer) - kHeader;
  std::size_t size = 0;
  std::memcpy(&size, block, sizeof size);
  heapNow.fetch_sub(size);
  std::free(block);
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* pointer) noexcept { Release(pointer); }
void operator delete[](void* pointer) noexcept { Release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { Release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { Release(pointer); }

namespace velmora::features {
namespace {

int core = -1;  // the one core of both finders
bool large = false;

QTemporaryDir& Folder() {
  static QTemporaryDir folder;
  return folder;
}

RunShape BenchShape(int scans) {
  RunShape shape;
  shape.rtEnd = 0.5 * (scans - 1);
  shape.noisePeaks = 310;
  return shape;
}

SyntheticRun BenchRun(int scans) {
  const RunShape shape = BenchShape(scans);
  SyntheticRunBuilder builder(shape, 2026);
  const auto& compounds = RunCompounds();
  const int count = 120 * scans / 2400;
  for (int i = 0; i < count; ++i) {
    ElutingCompound compound = builder.Draw(compounds[static_cast<std::size_t>(i) % compounds.size()], 3, 30, 2e4, 2e7);
    builder.Add(compound);
  }
  return builder.Build();
}

struct BenchFile {
  QString path;
  std::size_t peaks = 0;
};

const BenchFile& File(int scans) {
  static std::map<int, BenchFile> files;
  auto found = files.find(scans);
  if (found != files.end()) return found->second;
  BenchFile file;
  const SyntheticRun run = BenchRun(scans);
  for (const spectra::Spectrum& scan : run.scans) file.peaks += scan.peaks.size();
  file.path = Folder().filePath(QStringLiteral("run%1.mzML").arg(scans));
  if (!WriteMzMl(file.path, run.scans)) file.path.clear();
  return files.emplace(scans, file).first->second;
}

struct Measured {
  std::size_t features = 0;
  std::size_t centroids = 0;
  std::size_t peakHeap = 0;  // above the heap held before
};

// Kept centroids: the peaks the run holds, those of no measurement left out.
Expected<Measured> Find(const QString& path) {
  const std::size_t before = heapNow.load();
  heapPeak.store(before);
  const auto run = FindFeatures(path, {});
  if (!run) return run.failure();
  Measured measured;
  measured.features = run->features.size();
  measured.peakHeap = heapPeak.load() - before;
  return measured;
}

// The bench runs hold centroids of positive heights only: all are kept.
std::size_t KeptCentroids(int scans) { return File(scans).peaks; }

void BM_FindFeatures(benchmark::State& state) {
  const BenchFile& file = File(2400);
  if (file.path.isEmpty()) return state.SkipWithError("the run could not be written");
  Measured last;
  for (auto _ : state) {
    const auto measured = Find(file.path);
    if (!measured) return state.SkipWithError(measured.message().toStdString().c_str());
    last = *measured;
  }
  state.counters["scans"] = 2400;
  state.counters["centroids"] = static_cast<double>(KeptCentroids(2400));
  state.counters["features"] = static_cast<double>(last.features);
  state.counters["peak_heap_MB"] = static_cast<double>(last.peakHeap) / 1e6;
  state.counters["heap_B_per_centroid"] = static_cast<double>(last.peakHeap) / static_cast<double>(KeptCentroids(2400));
}

void BM_HeapPerCentroid(benchmark::State& state) {
  const BenchFile& half = File(1200);
  const BenchFile& full = File(2400);
  if (half.path.isEmpty() || full.path.isEmpty()) return state.SkipWithError("the runs could not be written");
  Measured small, big;
  for (auto _ : state) {
    const auto a = Find(half.path);
    const auto b = Find(full.path);
    if (!a || !b) return state.SkipWithError("a run could not be read");
    small = *a;
    big = *b;
  }
  const double slope = (static_cast<double>(big.peakHeap) - static_cast<double>(small.peakHeap)) /
                       (static_cast<double>(KeptCentroids(2400)) - static_cast<double>(KeptCentroids(1200)));
  state.counters["B_per_centroid"] = slope;
  state.counters["constant_MB"] =
      (static_cast<double>(big.peakHeap) - slope * static_cast<double>(KeptCentroids(2400))) / 1e6;
  state.counters["flat_B_per_centroid"] = 12;  // CentroidRun: a double m/z and a float height
}

// The reading alone: every spectrum of the run handed over, nothing kept.
class Discard : public spectra::SpectrumHandler {
 public:
  spectra::Flow Take(spectra::Spectrum spectrum) override {
    peaks += spectrum.peaks.size();
    return spectra::Flow::kContinue;
  }
  std::size_t peaks = 0;
};

void BM_ReadOnly(benchmark::State& state) {
  const BenchFile& file = File(2400);
  if (file.path.isEmpty()) return state.SkipWithError("the run could not be written");
  for (auto _ : state) {
    Discard discard;
    const auto read = spectra::ReadSpectra(file.path, discard);
    if (!read) return state.SkipWithError(read.message().toStdString().c_str());
    benchmark::DoNotOptimize(discard.peaks);
  }
}

bool RunPeer(const QString& input, const QString& output) {
  QProcess process;
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  process.start(QStringLiteral("taskset"),
                {QStringLiteral("-c"), QString::number(core), QStringLiteral("FeatureFinderMetabo"), QStringLiteral("-in"),
                 input, QStringLiteral("-out"), output, QStringLiteral("-threads"), QStringLiteral("1"),
                 QStringLiteral("-no_progress"), QStringLiteral("-algorithm:common:noise_threshold_int"),
                 QStringLiteral("200"), QStringLiteral("-algorithm:common:chrom_peak_snr"), QStringLiteral("3"),
                 QStringLiteral("-algorithm:mtd:mass_error_ppm"), QStringLiteral("10")});
  return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void BM_FeatureFinderMetabo(benchmark::State& state) {
  const BenchFile& file = File(2400);
  if (file.path.isEmpty()) return state.SkipWithError("the run could not be written");
  for (auto _ : state) {
    if (!RunPeer(file.path, file.path + ".featureXML"))
      return state.SkipWithError("FeatureFinderMetabo did not run (is OpenMS installed?)");
  }
  state.counters["scans"] = 2400;
}

double ResidentPeakMegabytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').front().toDouble() / 1024;
  }
  return 0;
}

QByteArray Param(const char* accession, const char* name, const QByteArray& value = {}) {
  return QByteArray("<cvParam cvRef=\"MS\" accession=\"") + accession + "\" name=\"" + name + "\" value=\"" + value +
         "\"/>";
}

QByteArray Doubles(const std::vector<double>& values, const char* accession, const char* name) {
  QByteArray bytes(static_cast<qsizetype>(values.size() * 8), Qt::Uninitialized);
  std::memcpy(bytes.data(), values.data(), values.size() * 8);
  const QByteArray text = bytes.toBase64();
  return "<binaryDataArray encodedLength=\"" + QByteArray::number(text.size()) + "\">" +
         Param("MS:1000523", "64-bit float") + Param("MS:1000576", "no compression") + Param(accession, name) +
         "<binary>" + text + "</binary></binaryDataArray>";
}

// The 2,400 MS1 scans of the bench run, each followed by 40 MS2 scans of
// 1,000 peaks: about 2 GB, written a spectrum at a time.
QString LargeFile() {
  const QString path = Folder().filePath(QStringLiteral("large.mzML"));
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly)) return {};
  const SyntheticRun run = BenchRun(2400);
  const int ms2PerScan = 40;
  out.write(
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<mzML xmlns=\"http://psi.hupo.org/ms/mzml\" id=\"large\" "
      "version=\"1.1.0\">\n<cvList count=\"2\"><cv id=\"MS\" fullName=\"PSI-MS\" version=\"4.1.12\" URI=\"psi-ms.obo\"/>"
      "<cv id=\"UO\" fullName=\"Unit Ontology\" version=\"09:04:2014\" URI=\"unit.obo\"/></cvList>\n"
      "<fileDescription><fileContent>" + Param("MS:1000579", "MS1 spectrum") + Param("MS:1000580", "MSn spectrum") +
      "</fileContent></fileDescription>\n<softwareList count=\"1\"><software id=\"bench\" version=\"1\">" +
      Param("MS:1000799", "custom unreleased software tool", "bench") +
      "</software></softwareList>\n<instrumentConfigurationList count=\"1\"><instrumentConfiguration id=\"IC\">" +
      Param("MS:1000031", "instrument model") +
      "</instrumentConfiguration></instrumentConfigurationList>\n<dataProcessingList count=\"1\"><dataProcessing "
      "id=\"bench\"><processingMethod order=\"0\" softwareRef=\"bench\">" + Param("MS:1000544", "Conversion to mzML") +
      "</processingMethod></dataProcessing></dataProcessingList>\n<run id=\"large\" "
      "defaultInstrumentConfigurationRef=\"IC\">\n<spectrumList count=\"" +
      QByteArray::number(static_cast<qint64>(run.scans.size()) * (1 + ms2PerScan)) +
      "\" defaultDataProcessingRef=\"bench\">\n");
  std::mt19937 random(5);
  std::uniform_real_distribution<double> mzDraw(100, 1000);
  std::uniform_real_distribution<double> heightDraw(10, 1e5);
  int index = 0;
  std::vector<double> mz, intensity;
  const auto spectrum = [&](int level, double rt, const std::vector<double>& mzs, const std::vector<double>& heights) {
    QByteArray s = "<spectrum index=\"" + QByteArray::number(index) + "\" id=\"scan=" + QByteArray::number(index + 1) +
                   "\" defaultArrayLength=\"" + QByteArray::number(static_cast<qint64>(mzs.size())) + "\">" +
                   Param("MS:1000511", "ms level", QByteArray::number(level)) + Param("MS:1000130", "positive scan") +
                   Param("MS:1000127", "centroid spectrum") + "<scanList count=\"1\">" +
                   Param("MS:1000795", "no combination") +
                   "<scan><cvParam cvRef=\"MS\" accession=\"MS:1000016\" name=\"scan start time\" value=\"" +
                   QByteArray::number(rt, 'f', 4) +
                   "\" unitCvRef=\"UO\" unitAccession=\"UO:0000010\" unitName=\"second\"/></scan></scanList>";
    if (level == 2)
      s += "<precursorList count=\"1\"><precursor><selectedIonList count=\"1\"><selectedIon>" +
           Param("MS:1000744", "selected ion m/z", "400.0") +
           "</selectedIon></selectedIonList><activation>" + Param("MS:1000133", "collision-induced dissociation") +
           "</activation></precursor></precursorList>";
    s += "<binaryDataArrayList count=\"2\">" + Doubles(mzs, "MS:1000514", "m/z array") +
         Doubles(heights, "MS:1000515", "intensity array") + "</binaryDataArrayList></spectrum>\n";
    ++index;
    return out.write(s) == s.size();
  };
  for (const spectra::Spectrum& scan : run.scans) {
    mz.clear();
    intensity.clear();
    for (const spectra::Peak& peak : scan.peaks) {
      mz.push_back(peak.mz);
      intensity.push_back(peak.intensity);
    }
    if (!spectrum(1, *scan.retentionTime, mz, intensity)) return {};
    for (int k = 0; k < ms2PerScan; ++k) {
      mz.resize(1000);
      intensity.resize(1000);
      for (double& v : mz) v = mzDraw(random);
      std::sort(mz.begin(), mz.end());
      for (double& v : intensity) v = heightDraw(random);
      if (!spectrum(2, *scan.retentionTime + 0.01 * (k + 1), mz, intensity)) return {};
    }
  }
  out.write("</spectrumList>\n</run>\n</mzML>\n");
  return out.error() == QFile::NoError ? path : QString();
}

void BM_LargeRun(benchmark::State& state) {
  const QString path = LargeFile();
  if (path.isEmpty()) return state.SkipWithError("the large run could not be written");
  // The high-water mark of resident memory from here on, not of the writing.
  if (QFile clear(QStringLiteral("/proc/self/clear_refs")); clear.open(QIODevice::WriteOnly)) clear.write("5");
  Measured last;
  for (auto _ : state) {
    const auto measured = Find(path);
    if (!measured) return state.SkipWithError(measured.message().toStdString().c_str());
    last = *measured;
  }
  state.counters["file_MB"] = static_cast<double>(QFileInfo(path).size()) / 1e6;
  state.counters["features"] = static_cast<double>(last.features);
  state.counters["peak_heap_MB"] = static_cast<double>(last.peakHeap) / 1e6;
  state.counters["peak_resident_MB"] = ResidentPeakMegabytes();
  QFile::remove(path);
}

}  // namespace
}  // namespace velmora::features

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--core") == 0 && i + 1 < argc) velmora::features::core = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--large") == 0) velmora::features::large = true;
    else rest.push_back(argv[i]);
  }
  // One core for both: by default the last the process may use.
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && velmora::features::core < 0) {
    for (int c = CPU_SETSIZE - 1; c >= 0; --c) {
      if (CPU_ISSET(c, &allowed)) {
        velmora::features::core = c;
        break;
      }
    }
  }
  if (velmora::features::core < 0) velmora::features::core = 0;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(velmora::features::core, &one);
  if (sched_setaffinity(0, sizeof one, &one) != 0) std::fprintf(stderr, "could not pin to core %d\n", velmora::features::core);
  std::fprintf(stderr, "both finders on core %d\n", velmora::features::core);

  using namespace velmora::features;
  benchmark::RegisterBenchmark("FindFeatures/2400scans", BM_FindFeatures)->Unit(benchmark::kMillisecond)->Iterations(5);
  benchmark::RegisterBenchmark("ReadOnly/2400scans", BM_ReadOnly)->Unit(benchmark::kMillisecond)->Iterations(5);
  benchmark::RegisterBenchmark("FeatureFinderMetabo/2400scans", BM_FeatureFinderMetabo)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(2);
  benchmark::RegisterBenchmark("HeapPerCentroid/1200-2400scans", BM_HeapPerCentroid)->Unit(benchmark::kMillisecond)->Iterations(1);
  if (large) benchmark::RegisterBenchmark("LargeRun/2GB", BM_LargeRun)->Unit(benchmark::kMillisecond)->Iterations(1);
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
