// mzML and mzXML: one streaming pass over the XML gives each spectrum's
// description and encoded arrays, and the arrays of every timed scan in
// plain or zlib-packed 32- or 64-bit floats or MS-Numpress (nearly every
// spectrum of the runs instruments write) are decoded from it here, as the
// field library would decode them: the same numbers, its checks of their
// lengths, its points of no intensity left out. The field library's run
// readers are opened only for a spectrum they alone read (other encodings,
// arrays whose lengths disagree, for the library's own reason), and only
// once the whole file's XML has been checked, as the library's parser
// overruns its buffers on XML that is not well-formed. Doing that much of
// the library's work here is what the measurement asks: through the library
// every spectrum took two more passes over the file, the library's memory
// grew with the run unless its device was let go now and then (a third more
// time), and a run was read at a third of the speed of the library's own
// least reader; now it is read at about that speed, in memory flat in the
// run's length (figures in the README).
//
// The spectra the library reads are asked for one by one by index rather
// than through the reader's collection walk: a handler can then pass over a
// spectrum before its arrays are decoded, one spectrum that the library
// refuses costs only that spectrum, and the reader can be let go now and
// then. The library keeps something of every spectrum it has handed out
// until its device is released, so a long run is read in bounded memory only
// if the device is released and acquired again from time to time.

#include "binary_elision.h"
#include "gzip_device.h"
#include "run_headers.h"
#include "text_input.h"

#include <pappsomspp/massspectrum/qualifiedmassspectrum.h>
#include <pappsomspp/msfile/msfileaccessor.h>
#include <pappsomspp/msrun/msrunreader.h>
#include <pappsomspp/pappsoexception.h>

#include <QElapsedTimer>
#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>

#include <sys/stat.h>

namespace velmora::spectra::detail {
namespace {

// The library's messages with the source places of its own code left out.
QString LibraryMessage(const QString& message) {
  QStringList kept;
  for (const QString& line : message.split(u'\n', Qt::SkipEmptyParts)) {
    if (!line.trimmed().startsWith(u"source file:")) kept << line.trimmed();
  }
  return kept.join(u' ');
}

QString ExceptionMessage(const std::exception& error) {
  if (const auto* pappso = dynamic_cast<const pappso::PappsoException*>(&error)) return LibraryMessage(pappso->qwhat());
  return LibraryMessage(QString::fromLocal8Bit(error.what()));
}

// The device is released and acquired again every few thousand spectra, but
// never before reading has taken three times as long as opening did, so that
// a run whose opening is slow (gzip, no index) is not opened over and over.
// Measured on a 50,000-spectrum mzML: the process stays near 65 MB instead of
// growing past 130 MB, for a third more time.
class Release {
 public:
  static constexpr int kSpectra = 2000;
  explicit Release(qint64 openNanoseconds) { Restart(openNanoseconds); }
  bool Due() {
    return ++count_ >= kSpectra && since_.nsecsElapsed() >= 3 * openNanoseconds_;
  }
  void Restart(qint64 openNanoseconds) {
    openNanoseconds_ = openNanoseconds;
    count_ = 0;
    since_.start();
  }

 private:
  qint64 openNanoseconds_ = 0;
  QElapsedTimer since_;
  int count_ = 0;
};

// The library reads a spectrum at the offset its index gave when the file
// was opened, and does not survive a file cut short or written over since
// (nor does its index, made again when the device is acquired again). The
// file's identity, size and time of change are looked at before every
// spectrum, so a change is refused rather than read.
class Unchanged {
 public:
  // The file at path must keep its size and time; the name watched, when
  // given, must still name it (a file put in its place is a change too).
  Unchanged(const QString& path, const QString& watched)
      : path_(QFile::encodeName(path)), watched_(QFile::encodeName(watched)) {
    known_ = ::stat(path_.constData(), &first_) == 0;
  }
  bool Holds() const {
    struct stat now {};
    if (!known_ || ::stat(path_.constData(), &now) != 0) return false;
    if (!watched_.isEmpty()) {
      struct stat named {};
      if (::stat(watched_.constData(), &named) != 0 || named.st_dev != first_.st_dev || named.st_ino != first_.st_ino)
        return false;
    }
    return now.st_dev == first_.st_dev && now.st_ino == first_.st_ino && now.st_size == first_.st_size &&
           now.st_mtim.tv_sec == first_.st_mtim.tv_sec && now.st_mtim.tv_nsec == first_.st_mtim.tv_nsec;
  }

 private:
  QByteArray path_;
  QByteArray watched_;
  struct stat first_ {};
  bool known_ = false;
};

Spectrum Describe(const std::optional<RunSpectrumHeader>& header, int index) {
  Spectrum spectrum;
  spectrum.index = index;
  if (!header) return spectrum;
  spectrum.title = header->title.isEmpty() ? header->nativeId : header->title;
  spectrum.msLevel = header->msLevel;
  spectrum.retentionTime = header->retentionTime;
  spectrum.precursorMz = header->precursorMz;
  spectrum.precursorIntensity = header->precursorIntensity;
  spectrum.polarity = header->polarity;
  spectrum.centroided = header->centroided.value_or(true);
  for (const EncodedArray& array : header->arrays) {
    const bool single = !array.doublePrecision;
    if (array.interleaved) {
      spectrum.mzSinglePrecision = spectrum.intensitySinglePrecision = single;
    } else if (array.content == EncodedArray::Content::kMz) {
      spectrum.mzSinglePrecision = single;
    } else if (array.content == EncodedArray::Content::kIntensity) {
      spectrum.intensitySinglePrecision = single;
    }
  }
  return spectrum;
}

// The files write charges without their sign; the polarity gives it. 0 is
// no charge known.
std::optional<int> SignedCharge(int charge, Polarity polarity) {
  if (charge <= 0) return std::nullopt;
  return polarity == Polarity::kNegative ? -charge : charge;
}

void TakeLibraryFields(const pappso::QualifiedMassSpectrum& q, Spectrum& spectrum, int& charge) {
  if (q.getMsLevel() > 0) spectrum.msLevel = static_cast<int>(q.getMsLevel());
  if (q.getRtInSeconds() >= 0) spectrum.retentionTime = q.getRtInSeconds();
  const auto& precursors = q.getPrecursorIonData();
  if (!precursors.empty()) {
    const pappso::PrecursorIonData& ion = precursors.front();
    if (ion.mz > 0) spectrum.precursorMz = ion.mz;
    if (ion.charge > 0) charge = ion.charge;
    if (ion.intensity > 0) spectrum.precursorIntensity = ion.intensity;
  }
  if (spectrum.title.isEmpty()) spectrum.title = q.getMassSpectrumId().getNativeId();
  spectrum.peaks.clear();
  if (const auto peaks = q.getMassSpectrumCstSPtr()) {
    spectrum.peaks.reserve(peaks->size());
    for (const pappso::DataPoint& point : *peaks) spectrum.peaks.push_back(Peak{point.x, point.y});
  }
}

// Whether a spectrum's arrays are decoded here rather than by the library:
// a timed scan (of MS level 1, or higher with its precursor's m/z) of one
// m/z and one intensity array (mzXML: one array of their pairs), plain or
// zlib-packed 32- or 64-bit floats or (mzML) MS-Numpress, each of the length
// it says. Anything else goes to the library,
// which says what is wrong with it.
bool DecodedHere(const RunSpectrumHeader& header) {
  if (header.msLevel < 1 || !header.retentionTime) return false;
  if (header.msLevel > 1 && !header.precursorMz) return false;
  // mzXML: one array of m/z and intensity pairs, of the length its scan says.
  if (header.arrays.size() == 1) {
    const EncodedArray& pairs = header.arrays.front();
    return pairs.interleaved && pairs.numpress == EncodedArray::Numpress::kNone && pairs.length;
  }
  if (header.arrays.size() != 2) return false;
  int mz = 0, intensity = 0;
  for (const EncodedArray& array : header.arrays) {
    if (array.interleaved) return false;
    if (array.encodedLength != array.base64.size() || !array.length) return false;
    mz += array.content == EncodedArray::Content::kMz;
    intensity += array.content == EncodedArray::Content::kIntensity;
  }
  return mz == 1 && intensity == 1;
}

// The peaks of such a spectrum as the library gives them: each array of
// the length the file gives it, the points of no intensity left out.
std::optional<std::vector<Peak>> DecodeHere(const RunSpectrumHeader& header) {
  QString problem;
  auto peaks = DecodeArrays(header, problem, true);
  if (!peaks) return std::nullopt;
  for (const EncodedArray& array : header.arrays) {
    const qint64 numbers = static_cast<qint64>(peaks->size()) * (array.interleaved ? 2 : 1);
    if (array.length != numbers) return std::nullopt;
  }
  std::erase_if(*peaks, [](const Peak& peak) { return peak.intensity == 0; });
  return peaks;
}

// The id of the file's <run> element, read from its start.
std::optional<QString> RunElementId(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  std::unique_ptr<GzipReadDevice> plain;
  if (IsGzip(file.peek(2))) plain = std::make_unique<GzipReadDevice>(file);
  QXmlStreamReader xml(plain ? static_cast<QIODevice*>(plain.get()) : &file);
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"run")
      return xml.attributes().value(QLatin1String("id")).toString();
  }
  return std::nullopt;
}

// Where the file's XML breaks, read from start to end with the arrays of
// timed spectra left out; nothing when it is well-formed. The field
// library's parser can overrun its buffers on XML that is not well-formed,
// so such a file is refused before the library sees it.
std::optional<QString> XmlFault(const QString& path, SpectrumFormat format) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return file.errorString();
  std::unique_ptr<GzipReadDevice> plain;
  if (IsGzip(file.peek(2))) plain = std::make_unique<GzipReadDevice>(file);
  QIODevice& text = plain ? static_cast<QIODevice&>(*plain) : file;
  std::optional<BinaryElisionDevice> elided;
  if (format != SpectrumFormat::kMzXml) elided.emplace(text);
  QXmlStreamReader xml(elided ? static_cast<QIODevice*>(&*elided) : &text);
  while (!xml.atEnd()) xml.readNext();
  if (!xml.hasError()) return std::nullopt;
  QString reason = xml.errorString();
  if (reason.endsWith(u'.')) reason.chop(1);
  return QStringLiteral("its XML is not well-formed (%1, read up to line %2)").arg(reason).arg(xml.lineNumber());
}

// Whether the file ends as a whole run does: after its last blanks, the
// end tag of its root element (an indexed mzML's, when it starts as one,
// since a run cut short after its spectra and before their index ends in
// </mzML>). A gzipped file's end is not looked for.
bool EndsWhole(const QString& path, SpectrumFormat format) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || IsGzip(file.peek(2))) return false;
  const bool indexed = file.peek(4096).contains("<indexedmzML");
  constexpr qint64 kTail = 256;
  if (!file.seek(std::max<qint64>(0, file.size() - kTail))) return false;
  const QByteArray tail = file.read(kTail).trimmed();
  if (format == SpectrumFormat::kMzXml) return tail.endsWith("</mzXML>");
  return tail.endsWith(indexed ? QByteArrayView("</indexedmzML>") : QByteArrayView("</mzML>"));
}

// The field library sets the process's locale around parts of its reading
// (setlocale, which no two threads may call at once): every call into it
// holds this lock, so that runs read on several threads at once (a window's
// chromatogram, its features and the scan shown) stay sound. The lock is
// taken per spectrum, so such readings go on side by side.
std::mutex& LibraryLock() {
  static std::mutex lock;
  return lock;
}

// The run's reader, let go under the lock too.
struct LockedReader {
  pappso::MsRunReaderSPtr reader;
  ~LockedReader() {
    const std::lock_guard<std::mutex> hold(LibraryLock());
    reader.reset();
  }
  pappso::MsRunReader* operator->() const { return reader.get(); }
};

}  // namespace

Expected<ReadSummary> ReadRun(const QString& path, const QString& name, SpectrumFormat format, SpectrumHandler& handler,
                              const QString& watched) {
  const QString formatName = FormatName(format);
  // The library names the file by the name it was given: a name of the
  // reading's own is shown as the file's.
  const auto Reason = [&](const std::exception& error) {
    QString message = ExceptionMessage(error);
    return watched.isEmpty() ? message : message.replace(path, name);
  };
  const auto damaged = [&](const QString& what) {
    return Failure{QStringLiteral("%1: cannot be read as %2 (the file is cut short or damaged): %3").arg(name, formatName, what),
                   FailureKind::kInvalidInput};
  };
  Delivery delivery(handler, format);
  const Unchanged unchanged(path, watched);
  const auto changed = [&] {
    return Failure{QStringLiteral("%1: changed while it was read (cut short, written over or replaced); read it again "
                                  "once it is complete")
                       .arg(name),
                   FailureKind::kInputOutput};
  };
  // The whole file's XML is checked once, before the library sees the file.
  bool xmlChecked = false;
  const auto checkXml = [&]() -> std::optional<Failure> {
    if (xmlChecked) return std::nullopt;
    xmlChecked = true;
    if (const std::optional<QString> fault = XmlFault(path, format)) return damaged(*fault);
    return std::nullopt;
  };
  // A file that does not end as a whole document (cut short, or gzipped so
  // that its end is not at hand) is checked before its first spectrum, so
  // that it is refused whole; any other fault is found by the one pass
  // below, where it stands.
  if (!EndsWhole(path, format)) {
    if (auto failure = checkXml()) return *failure;
  }

  // The field library, opened only for a spectrum that it alone reads.
  LockedReader reader;
  std::optional<Release> release;
  std::optional<std::size_t> count;  // the spectra its index lists
  const auto openLibrary = [&]() -> std::optional<Failure> {
    if (count) return std::nullopt;
    if (auto failure = checkXml()) return failure;
    QElapsedTimer opening;
    opening.start();
    try {
      const std::lock_guard<std::mutex> hold(LibraryLock());
      pappso::MsFileAccessor accessor(path, QStringLiteral("run"));
      const auto runs = accessor.getMsRunIds();
      if (runs.empty()) return Failure{QStringLiteral("%1: holds no %2 run").arg(name, formatName), FailureKind::kInvalidInput};
      try {
        reader.reader = accessor.msRunReaderSp(runs.front());
      } catch (const std::exception&) {
        // The library names the run by the id of the <mzML> element and then
        // looks for a <run> of that id; a valid file whose two ids differ is
        // read by the id of its <run>.
        const std::optional<QString> runId = RunElementId(path);
        if (!runId || *runId == runs.front()->getRunId()) throw;
        auto renamed = std::make_shared<pappso::MsRunId>(*runs.front());
        renamed->setRunId(*runId);
        reader.reader = accessor.msRunReaderSp(renamed);
      }
    } catch (const std::exception& error) {
      return damaged(Reason(error));
    }
    release.emplace(opening.nsecsElapsed());
    try {
      const std::lock_guard<std::mutex> hold(LibraryLock());
      count = reader->spectrumListSize();
    } catch (const std::exception& error) {
      return Failure{QStringLiteral("%1: %2").arg(name, Reason(error)), FailureKind::kInvalidInput};
    }
    return std::nullopt;
  };

  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return Failure{QStringLiteral("%1: cannot be read: %2").arg(name, file.errorString()), FailureKind::kInputOutput};
  std::unique_ptr<GzipReadDevice> plain;
  if (IsGzip(file.peek(2))) plain = std::make_unique<GzipReadDevice>(file);
  QIODevice& xml = plain ? static_cast<QIODevice&>(*plain) : file;
  std::optional<BinaryElisionDevice> elided;
  std::optional<RunHeaderScanner> scanner;
  if (format != SpectrumFormat::kMzXml) {
    elided.emplace(xml);
    elided->KeepAside();
    scanner.emplace(*elided, false);
  } else {
    scanner.emplace(xml, true);
  }
  RunHeaderScanner& headers = *scanner;

  for (std::size_t i = 0; !count || i < *count; ++i) {
    const std::optional<RunSpectrumHeader> header = headers.Next();
    if (!unchanged.Holds()) return changed();
    if (!header) {
      if (!headers.error().isEmpty()) {
        // The check of the whole file says where its XML breaks, as it
        // would have before the first spectrum.
        if (auto failure = checkXml()) return *failure;
        return damaged(headers.error());
      }
      // A run of no spectra at all: the library's word on it.
      if (i == 0)
        if (auto failure = openLibrary()) return *failure;
      // The library's index and the file's elements no longer agree: the
      // file ends early, or is damaged, past its index.
      if (count && i < *count) return damaged(QStringLiteral("it holds fewer spectra than its index lists"));
      break;
    }
    Spectrum spectrum = Describe(header, static_cast<int>(i) + 1);
    int charge = header->precursorCharge.value_or(0);
    spectrum.precursorCharge = SignedCharge(charge, spectrum.polarity);
    if (!delivery.Wants(spectrum)) {
      if (delivery.stopped()) break;
      continue;
    }
    const QString shownTitle = spectrum.title;  // the spectrum's place in a message, named only when one is given
    std::optional<QString> problem;
    // The arrays of a timed scan in base64, zlib, floats and numpress are
    // decoded here, as the library would; anything else, or arrays that do
    // not decode, go to the library.
    bool decoded = false;
    if (header->hasScan && DecodedHere(*header)) {
      if (auto peaks = DecodeHere(*header)) {
        spectrum.peaks = std::move(*peaks);
        decoded = true;
      }
    }
    // Nor is a spectrum whose arrays unpack past their limits, which the
    // library would unpack whole.
    bool pastLimit = false;
    if (!decoded) {
      problem = ArraysPastLimit(*header);
      pastLimit = problem.has_value();
    }
    if (decoded || pastLimit) {
    } else if (!header->hasScan) {
      // The schema lets an mzML spectrum leave out its scan list, and the
      // library reads the first scan without looking: such a spectrum's
      // arrays are decoded here, and its time stays unknown.
      problem = QStringLiteral("cannot be decoded without a scan list");
    } else {
      if (auto failure = openLibrary()) return *failure;
      if (i >= *count) break;  // past the spectra the library lists, as a reading by it alone stops
      try {
        const std::lock_guard<std::mutex> hold(LibraryLock());
        if (release->Due()) {
          QElapsedTimer again;
          again.start();
          reader->releaseDevice();
          reader->acquireDevice();
          release->Restart(again.nsecsElapsed());
        }
        const pappso::QualifiedMassSpectrum q = reader->qualifiedMassSpectrum(i, true);
        TakeLibraryFields(q, spectrum, charge);
      } catch (const std::exception& error) {
        problem = QStringLiteral("cannot be decoded (%1)").arg(Reason(error));
      }
    }
    if (problem && !pastLimit && !header->retentionTime) {
      // The library refuses a spectrum without a scan start time; its
      // arrays are read here, and the time stays unknown.
      QString decodeProblem;
      if (auto peaks = DecodeArrays(*header, decodeProblem)) {
        spectrum.peaks = std::move(*peaks);
        problem.reset();
      } else {
        problem = QStringLiteral("%1; %2").arg(*problem, decodeProblem);
      }
    }
    spectrum.precursorCharge = SignedCharge(charge, spectrum.polarity);
    if (!problem) problem = FinishPeaks(spectrum);
    const bool going = problem ? delivery.Skip(Failure{QStringLiteral("%1: %2").arg(SpectrumPlace(name, spectrum.index, shownTitle), *problem),
                                                       FailureKind::kInvalidInput})
                               : delivery.Take(std::move(spectrum));
    if (!going) break;
  }
  return delivery.summary();
}

}  // namespace velmora::spectra::detail
