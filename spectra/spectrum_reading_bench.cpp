// Reading speed and peak memory of the spectrum readers on generated files:
//   mgf   100,000 spectra of 100 peaks (about 190 MB)
//   mzml   12,500, 25,000 and 50,000 spectra of 100 peaks, every fifth an
//          MS1 scan, 64-bit arrays, indexed as msconvert writes it (about
//          40, 80 and 160 MB), read by Velmora and by the least reader of
//          the field library (every spectrum with its peaks)
//   mzxml  the same spectra as mzXML (network byte order, m/z-intensity
//          pairs), read both ways
//   lc-ms  7,200, 14,400 and 28,800 MS1 scans of 300 peaks, zlib-packed
//          64-bit arrays (the features' runs), read both ways
// Counters: spectra per second on one core, and the process's peak resident
// memory while reading (the high-water mark is reset before the reading).
// Run: scripts/velmora.sh bench, or out/release/bin/spectra_bench.

#include "spectrum_reading.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <pappsomspp/massspectrum/qualifiedmassspectrum.h>
#include <pappsomspp/msfile/msfileaccessor.h>
#include <pappsomspp/msrun/msrunreader.h>

#include <map>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace velmora::spectra {
namespace {

QTemporaryDir& Folder() {
  static QTemporaryDir folder;
  return folder;
}

std::vector<double> SortedMz(std::mt19937& random, int count) {
  std::uniform_real_distribution<double> mz(100, 1000);
  std::vector<double> values(static_cast<std::size_t>(count));
  for (double& v : values) v = mz(random);
  std::sort(values.begin(), values.end());
  return values;
}

const QString& MgfFile() {
  static const QString path = [] {
    const QString file = Folder().filePath("bench.mgf");
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return QString();
    std::mt19937 random(7);
    std::uniform_real_distribution<double> intensity(10, 1e6);
    QByteArray block;
    for (int i = 0; i < 100000; ++i) {
      block.clear();
      block += "BEGIN IONS\nTITLE=scan " + QByteArray::number(i + 1) + "\nPEPMASS=" +
               QByteArray::number(400 + (i % 600), 'f', 4) + "\nCHARGE=2+\nRTINSECONDS=" +
               QByteArray::number(i * 0.05, 'f', 2) + "\n";
      for (const double mz : SortedMz(random, 100))
        block += QByteArray::number(mz, 'f', 5) + ' ' + QByteArray::number(intensity(random), 'f', 1) + '\n';
      block += "END IONS\n";
      out.write(block);
    }
    return file;
  }();
  return path;
}

QByteArray Base64Doubles(const std::vector<double>& values, bool zlib = false) {
  QByteArray bytes(static_cast<qsizetype>(values.size() * 8), Qt::Uninitialized);
  std::memcpy(bytes.data(), values.data(), values.size() * 8);  // little-endian, as mzML wants
  return (zlib ? qCompress(bytes).mid(4) : bytes).toBase64();
}

QByteArray Param(const char* accession, const char* name, const QByteArray& value = {}) {
  return QByteArray("<cvParam cvRef=\"MS\" accession=\"") + accession + "\" name=\"" + name + "\" value=\"" + value +
         "\"/>\n";
}

// An indexed mzML of that many spectra: every `ms1Every`-th an MS1 scan, the
// others MS2 with a precursor; `peaks` peaks each, zlib-packed if asked.
QString WriteMzMl(const int kSpectra, int ms1Every = 5, int peaks = 100, bool zlib = false) {
  {  // the file is closed before it is read
    const QString file =
        Folder().filePath(QStringLiteral("bench%1_%2_%3_%4.mzML").arg(kSpectra).arg(ms1Every).arg(peaks).arg(zlib));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return QString();
    std::mt19937 random(11);
    std::uniform_real_distribution<double> intensity(10, 1e6);
    out.write(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<indexedmzML xmlns=\"http://psi.hupo.org/ms/mzml\">\n"
        "<mzML xmlns=\"http://psi.hupo.org/ms/mzml\" id=\"bench\" version=\"1.1.0\">\n"
        "<cvList count=\"2\"><cv id=\"MS\" fullName=\"PSI-MS\" version=\"4.1.12\" URI=\"psi-ms.obo\"/>"
        "<cv id=\"UO\" fullName=\"Unit Ontology\" version=\"09:04:2014\" URI=\"unit.obo\"/></cvList>\n"
        "<fileDescription><fileContent>" +
        Param("MS:1000579", "MS1 spectrum") + Param("MS:1000580", "MSn spectrum") +
        "</fileContent></fileDescription>\n"
        "<softwareList count=\"1\"><software id=\"bench\" version=\"1\">" +
        Param("MS:1000799", "custom unreleased software tool", "bench") +
        "</software></softwareList>\n"
        "<instrumentConfigurationList count=\"1\"><instrumentConfiguration id=\"IC\">" +
        Param("MS:1000031", "instrument model") +
        "</instrumentConfiguration></instrumentConfigurationList>\n"
        "<dataProcessingList count=\"1\"><dataProcessing id=\"bench\"><processingMethod order=\"0\" "
        "softwareRef=\"bench\">" +
        Param("MS:1000544", "Conversion to mzML") +
        "</processingMethod></dataProcessing></dataProcessingList>\n"
        "<run id=\"bench\" defaultInstrumentConfigurationRef=\"IC\">\n"
        "<spectrumList count=\"" + QByteArray::number(kSpectra) + "\" defaultDataProcessingRef=\"bench\">\n");
    std::vector<qint64> offsets;
    for (int i = 0; i < kSpectra; ++i) {
      const bool ms1 = i % ms1Every == 0;
      const std::vector<double> mz = SortedMz(random, peaks);
      std::vector<double> intensities(mz.size());
      for (double& v : intensities) v = intensity(random);
      const QByteArray id = "scan=" + QByteArray::number(i + 1);
      offsets.push_back(out.pos());
      QByteArray s = "<spectrum index=\"" + QByteArray::number(i) + "\" id=\"" + id + "\" defaultArrayLength=\"" + QByteArray::number(peaks) + "\">\n" +
                     Param("MS:1000511", "ms level", ms1 ? "1" : "2") + Param("MS:1000130", "positive scan") +
                     Param("MS:1000127", "centroid spectrum") +
                     "<scanList count=\"1\">" + Param("MS:1000795", "no combination") +
                     "<scan><cvParam cvRef=\"MS\" accession=\"MS:1000016\" name=\"scan start time\" value=\"" +
                     QByteArray::number(i * 0.1, 'f', 2) +
                     "\" unitCvRef=\"UO\" unitAccession=\"UO:0000010\" unitName=\"second\"/></scan></scanList>\n";
      if (!ms1) {
        s += "<precursorList count=\"1\"><precursor><selectedIonList count=\"1\"><selectedIon>" +
             Param("MS:1000744", "selected ion m/z", QByteArray::number(400 + (i % 600), 'f', 4)) +
             Param("MS:1000041", "charge state", "2") +
             "</selectedIon></selectedIonList><activation>" + Param("MS:1000133", "collision-induced dissociation") +
             "</activation></precursor></precursorList>\n";
      }
      const QByteArray mzText = Base64Doubles(mz, zlib);
      const QByteArray intensityText = Base64Doubles(intensities, zlib);
      const QByteArray compression = zlib ? Param("MS:1000574", "zlib compression") : Param("MS:1000576", "no compression");
      s += "<binaryDataArrayList count=\"2\">\n<binaryDataArray encodedLength=\"" + QByteArray::number(mzText.size()) +
           "\">" + Param("MS:1000523", "64-bit float") + compression +
           Param("MS:1000514", "m/z array") + "<binary>" + mzText + "</binary></binaryDataArray>\n" +
           "<binaryDataArray encodedLength=\"" + QByteArray::number(intensityText.size()) + "\">" +
           Param("MS:1000523", "64-bit float") + compression +
           Param("MS:1000515", "intensity array") + "<binary>" + intensityText +
           "</binary></binaryDataArray>\n</binaryDataArrayList>\n</spectrum>\n";
      out.write(s);
    }
    out.write("</spectrumList>\n</run>\n</mzML>\n");
    const qint64 indexList = out.pos();
    QByteArray index = "<indexList count=\"1\">\n<index name=\"spectrum\">\n";
    for (int i = 0; i < kSpectra; ++i)
      index += "<offset idRef=\"scan=" + QByteArray::number(i + 1) + "\">" + QByteArray::number(offsets[static_cast<std::size_t>(i)]) + "</offset>\n";
    index += "</index>\n</indexList>\n<indexListOffset>" + QByteArray::number(indexList) + "</indexListOffset>\n</indexedmzML>\n";
    out.write(index);
    return file;
  }
}

// The same spectra as mzXML: each scan's m/z and intensity pairs in one
// array of 64-bit numbers in network byte order, MS2 scans after their MS1.
QString WriteMzXml(const int kSpectra) {
  const QString file = Folder().filePath(QStringLiteral("bench%1.mzXML").arg(kSpectra));
  QFile out(file);
  if (!out.open(QIODevice::WriteOnly)) return QString();
  std::mt19937 random(11);
  std::uniform_real_distribution<double> intensity(10, 1e6);
  out.write("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
            "<mzXML xmlns=\"http://sashimi.sourceforge.net/schema_revision/mzXML_3.2\">\n<msRun scanCount=\"" +
            QByteArray::number(kSpectra) + "\">\n");
  for (int i = 0; i < kSpectra; ++i) {
    const bool ms1 = i % 5 == 0;
    const std::vector<double> mz = SortedMz(random, 100);
    QByteArray pairs(static_cast<qsizetype>(mz.size() * 16), Qt::Uninitialized);
    for (std::size_t k = 0; k < mz.size(); ++k) {
      qToBigEndian(mz[k], pairs.data() + k * 16);
      qToBigEndian(intensity(random), pairs.data() + k * 16 + 8);
    }
    if (ms1 && i > 0) out.write("</scan>\n");
    QByteArray s = "<scan num=\"" + QByteArray::number(i + 1) + "\" msLevel=\"" + (ms1 ? "1" : "2") +
                   "\" peaksCount=\"" + QByteArray::number(mz.size()) + "\" polarity=\"+\" retentionTime=\"PT" +
                   QByteArray::number(i * 0.1, 'f', 2) + "S\" centroided=\"1\">\n";
    if (!ms1)
      s += "<precursorMz precursorCharge=\"2\" activationMethod=\"CID\">" + QByteArray::number(400 + (i % 600), 'f', 4) +
           "</precursorMz>\n";
    s += "<peaks precision=\"64\" byteOrder=\"network\" contentType=\"m/z-int\" compressionType=\"none\" "
         "compressedLen=\"0\">" + pairs.toBase64() + "</peaks>\n";
    if (!ms1) s += "</scan>\n";
    out.write(s);
  }
  out.write("</scan>\n</msRun>\n</mzXML>\n");
  return file;
}

// Each file written once, by its kind and size.
enum class Kind { kMzMl, kMzXml, kLcMs };
const QString& BenchFile(Kind kind, int spectra) {
  static std::map<std::pair<Kind, int>, QString> files;
  auto [at, made] = files.try_emplace({kind, spectra});
  if (made) {
    at->second = kind == Kind::kMzXml ? WriteMzXml(spectra)
                 : kind == Kind::kLcMs ? WriteMzMl(spectra, 1, 300, true)
                                       : WriteMzMl(spectra);
  }
  return at->second;
}

class Counter : public SpectrumHandler {
 public:
  Flow Take(Spectrum spectrum) override {
    ++spectra;
    peaks += spectrum.peaks.size();
    return Flow::kContinue;
  }
  std::size_t spectra = 0;
  std::size_t peaks = 0;
};

// Resets the kernel's high-water mark of resident memory, so that the peak
// measured is that of the reading, not of writing the file before it.
void ResetPeakMemory() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

double PeakMemoryMegabytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').front().toDouble() / 1024;
  }
  return 0;
}

void Read(benchmark::State& state, const QString& path) {
  if (path.isEmpty()) {
    state.SkipWithError("the file could not be written");
    return;
  }
  ResetPeakMemory();
  std::size_t spectra = 0;
  for (auto _ : state) {
    Counter counter;
    const auto summary = ReadSpectra(path, counter);
    if (!summary) {
      state.SkipWithError(summary.message().toStdString().c_str());
      return;
    }
    spectra += counter.spectra;
    benchmark::DoNotOptimize(counter.peaks);
  }
  state.counters["spectra/s"] = benchmark::Counter(static_cast<double>(spectra), benchmark::Counter::kIsRate);
  state.counters["peak_MB"] = PeakMemoryMegabytes();
}

// The least a program can do to read a run through the field library: open
// it, and take every spectrum with its peaks.
void ReadPappso(benchmark::State& state, const QString& path) {
  if (path.isEmpty()) {
    state.SkipWithError("the file could not be written");
    return;
  }
  ResetPeakMemory();
  std::size_t spectra = 0;
  for (auto _ : state) {
    try {
      pappso::MsFileAccessor accessor(path, QStringLiteral("run"));
      const pappso::MsRunReaderSPtr reader = accessor.msRunReaderSp(accessor.getMsRunIds().front());
      const std::size_t count = reader->spectrumListSize();
      std::size_t peaks = 0;
      for (std::size_t i = 0; i < count; ++i) {
        const pappso::QualifiedMassSpectrum q = reader->qualifiedMassSpectrum(i, true);
        if (const auto points = q.getMassSpectrumCstSPtr()) peaks += points->size();
      }
      spectra += count;
      benchmark::DoNotOptimize(peaks);
    } catch (const std::exception& error) {
      state.SkipWithError(error.what());
      return;
    }
  }
  state.counters["spectra/s"] = benchmark::Counter(static_cast<double>(spectra), benchmark::Counter::kIsRate);
  state.counters["peak_MB"] = PeakMemoryMegabytes();
}

void BM_ReadMgf(benchmark::State& state) { Read(state, MgfFile()); }
void BM_ReadMzMl(benchmark::State& state) { Read(state, BenchFile(Kind::kMzMl, static_cast<int>(state.range(0)))); }
void BM_ReadMzMlPappso(benchmark::State& state) { ReadPappso(state, BenchFile(Kind::kMzMl, static_cast<int>(state.range(0)))); }
void BM_ReadMzXml(benchmark::State& state) { Read(state, BenchFile(Kind::kMzXml, static_cast<int>(state.range(0)))); }
void BM_ReadMzXmlPappso(benchmark::State& state) { ReadPappso(state, BenchFile(Kind::kMzXml, static_cast<int>(state.range(0)))); }
void BM_ReadLcMsRun(benchmark::State& state) { Read(state, BenchFile(Kind::kLcMs, static_cast<int>(state.range(0)))); }
void BM_ReadLcMsRunPappso(benchmark::State& state) { ReadPappso(state, BenchFile(Kind::kLcMs, static_cast<int>(state.range(0)))); }

BENCHMARK(BM_ReadMgf)->Unit(benchmark::kMillisecond)->Iterations(3);
// 1, 2 and 4 times 12,500 spectra: Velmora's reading, then the least reading
// through the field library, of each size.
BENCHMARK(BM_ReadMzMl)->ArgName("spectra")->Arg(12500)->Arg(25000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadMzMlPappso)->ArgName("spectra")->Arg(12500)->Arg(25000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadMzXml)->ArgName("spectra")->Arg(12500)->Arg(25000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadMzXmlPappso)->ArgName("spectra")->Arg(12500)->Arg(25000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadLcMsRun)->ArgName("scans")->Arg(7200)->Arg(14400)->Arg(28800)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadLcMsRunPappso)->ArgName("scans")->Arg(7200)->Arg(14400)->Arg(28800)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace velmora::spectra

BENCHMARK_MAIN();
