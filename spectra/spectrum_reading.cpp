#include "spectrum_reading.h"

#include "byte_source_device.h"
#include "gzip_device.h"
#include "message_texts.h"
#include "posix_file.h"
#include "text_input.h"
#include "text_reading.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace velmora::spectra {
namespace {

using detail::EqualsNoCase;
using detail::StartsWithNoCase;
using detail::Trimmed;

// Enough of a file to see what it is, also past a long MGF or mzML header.
constexpr qsizetype kHeadSize = qsizetype{1} << 16;

QString StandardInputName() { return QStringLiteral("standard input"); }

bool StartsWithNumber(QByteArrayView line) {
  QByteArrayView fields[2];
  return detail::SplitFields(line, fields, 2) > 0 && detail::ReadNumber(fields[0]).has_value();
}

QByteArray UpperKey(QByteArrayView key) {
  QByteArray name;
  for (const char c : key) {
    if (c != ' ' && c != '_') name.append((c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return name;
}

SpectrumFormat DetectText(QByteArrayView head) {
  if (head.startsWith("\xEF\xBB\xBF")) head = head.sliced(3);
  const QByteArrayView start = Trimmed(head.first(std::min<qsizetype>(head.size(), 256)));
  if (start.startsWith('<')) {
    if (head.indexOf("<mzML") >= 0 || head.indexOf("<indexedmzML") >= 0) return SpectrumFormat::kMzMl;
    if (head.indexOf("<mzXML") >= 0) return SpectrumFormat::kMzXml;
    return SpectrumFormat::kUnknown;
  }
  // The first lines: an MGF may begin with settings for the whole file, so
  // any BEGIN IONS in the head counts; the others show in their first line.
  QByteArrayView first;
  QByteArrayView second;
  qsizetype at = 0;
  while (at < head.size()) {
    qsizetype end = at;
    while (end < head.size() && head[end] != '\n' && head[end] != '\r') ++end;
    const QByteArrayView line = Trimmed(head.sliced(at, end - at));
    at = end + 1;
    if (line.empty()) continue;
    if (EqualsNoCase(line, "BEGIN IONS")) return SpectrumFormat::kMgf;
    if (first.empty()) {
      first = line;
    } else if (second.empty()) {
      second = line;
    }
  }
  if (first.empty()) return SpectrumFormat::kUnknown;
  if (first.startsWith("ACCESSION:")) return SpectrumFormat::kMassBank;
  const qsizetype colon = first.indexOf(':');
  if (colon > 0 && UpperKey(first.first(colon)) == "NAME") return SpectrumFormat::kMsp;
  if (StartsWithNumber(first)) return SpectrumFormat::kPeakList;
  if (!second.empty() && StartsWithNumber(second)) return SpectrumFormat::kPeakList;  // under a header line
  return SpectrumFormat::kUnknown;
}

Failure FileFailure(const QString& name, const QString& problem, FailureKind kind = FailureKind::kInvalidInput) {
  return Failure{QStringLiteral("%1: %2").arg(name, problem), kind};
}

// A gzipped run inflates to at most this many times its size; beyond the
// first kBombFloor plain bytes, more is refused as no run, before it fills
// the disk or the memory of the field library. Runs inflate two- to
// twentyfold (base64 arrays, repeated XML terms).
constexpr qint64 kMostInflation = 100;
constexpr qint64 kBombFloor = qint64{64} << 20;

// The field library reads runs by path, and reads a gzipped one by
// inflating it whole: a stream, or a gzipped run, is kept in a temporary
// file of its plain bytes first, inflated a piece at a time.
Expected<ReadSummary> ReadRunFromStream(SpectrumFormat format, QIODevice& device, const QString& name,
                                        SpectrumHandler& handler) {
  return detail::ReadRunFromStream(format, device, name, handler, kMostStandardInputRunBytes);
}

}  // namespace

Expected<ReadSummary> detail::ReadRunFromStream(SpectrumFormat format, QIODevice& device, const QString& name,
                                                SpectrumHandler& handler, qint64 mostStandardInput) {
  QTemporaryFile copy(QDir::tempPath() + QStringLiteral("/velmora-XXXXXX.") +
                      (format == SpectrumFormat::kMzMl ? QStringLiteral("mzML") : QStringLiteral("mzXML")));
  if (!copy.open()) return FileFailure(name, copy.errorString(), FailureKind::kInputOutput);
  const bool standardInput = name == StandardInputName();
  std::optional<detail::GzipReadDevice> gunzip;
  if (detail::IsGzip(device.peek(2))) gunzip.emplace(device);
  QIODevice& plain = gunzip ? static_cast<QIODevice&>(*gunzip) : device;
  QByteArray chunk(qsizetype{1} << 20, Qt::Uninitialized);
  qint64 written = 0;
  qint64 packed = 0;
  for (;;) {
    const qint64 got = plain.read(chunk.data(), chunk.size());
    if (got < 0) return FileFailure(name, QStringLiteral("cannot be read: %1").arg(plain.errorString()));
    if (got == 0) break;
    if (standardInput && written + got > mostStandardInput)
      return FileFailure(name, QStringLiteral("holds more than %1 MiB, the most of a run that is kept from standard "
                                              "input; give the file's path instead")
                                   .arg(mostStandardInput >> 20),
                         FailureKind::kRefused);
    // Through the descriptor, for the system's own reason when it fails.
    if (const int error = WriteAll(copy.handle(), chunk.constData(), got))
      return FileFailure(name, QStringLiteral("cannot be kept in a temporary file in the folder %1: %2")
                                   .arg(QDir::toNativeSeparators(QDir::tempPath()), SystemErrorText(error)),
                         FailureKind::kInputOutput);
    written += got;
    if (gunzip) packed = std::max<qint64>(packed, device.pos());
    if (gunzip && written > kBombFloor && written > kMostInflation * packed)
      return FileFailure(name, QStringLiteral("inflates to more than %1 times its size (%2 MB from %3 MB so far): no run "
                                              "is that repetitive, so it is refused")
                                   .arg(kMostInflation)
                                   .arg(written >> 20)
                                   .arg(std::max<qint64>(1, packed >> 20)));
  }
  return detail::ReadRun(copy.fileName(), name, format, handler);
}

namespace {

Expected<ReadSummary> ReadText(SpectrumFormat format, QIODevice& device, const QString& name, SpectrumHandler& handler,
                               int readers) {
  switch (format) {
    case SpectrumFormat::kMgf:
      return detail::ReadMgfInParallel(device, name, handler, readers);
    case SpectrumFormat::kMsp:
      return detail::ReadMsp(device, name, handler);
    case SpectrumFormat::kMassBank:
      return detail::ReadMassBank(device, name, handler);
    case SpectrumFormat::kPeakList:
      return detail::ReadPeakList(device, name, handler);
    case SpectrumFormat::kMzMl:
    case SpectrumFormat::kMzXml:
      return ReadRunFromStream(format, device, name, handler);
    case SpectrumFormat::kClipboardText:
      return detail::ReadSpectrumText(device, name, handler);
    case SpectrumFormat::kUnknown:
      break;
  }
  return FileFailure(name, QStringLiteral("is not a spectrum file (no MGF, MSP, MassBank, mzML, mzXML or peak list)"));
}

class OneSpectrum : public SpectrumHandler {
 public:
  explicit OneSpectrum(const SpectrumSelector& which) : which_(which) {}
  bool Wants(const Spectrum& description) override {
    ++seen;
    return which_.Matches(description);
  }
  Flow Take(Spectrum spectrum) override {
    found = std::move(spectrum);
    return Flow::kStop;
  }
  Flow Skip(const Failure& failure) override {
    fault = failure;
    return Flow::kStop;
  }
  std::optional<Spectrum> found;
  std::optional<Failure> fault;
  int seen = 0;

 private:
  const SpectrumSelector& which_;
};

class AllSpectra : public SpectrumHandler {
 public:
  explicit AllSpectra(SpectrumList& list) : list_(list) {}
  Flow Take(Spectrum spectrum) override {
    list_.spectra.push_back(std::move(spectrum));
    return Flow::kContinue;
  }
  Flow Skip(const Failure& failure) override {
    list_.skipped.push_back(failure);
    return Flow::kContinue;
  }

 private:
  SpectrumList& list_;
};

}  // namespace

SpectrumFormat DetectFormat(QByteArrayView head) {
  if (detail::IsGzip(head)) {
    const QByteArray plain = detail::GunzipHead(head, kHeadSize);
    return detail::IsGzip(plain) ? SpectrumFormat::kUnknown : DetectText(plain);
  }
  // The signature of Paste MS, letter case included, as its reader demands.
  if (head.startsWith("SPECTRUM")) return SpectrumFormat::kClipboardText;
  return DetectText(head);
}

Expected<ReadSummary> ReadSpectra(QIODevice& device, const QString& name, SpectrumHandler& handler, int readers) {
  const QByteArray head = device.peek(kHeadSize);
  if (head.isEmpty()) return FileFailure(name, QStringLiteral("is empty"));
  const SpectrumFormat format = DetectFormat(head);
  if (detail::IsGzip(head) && format != SpectrumFormat::kMzMl && format != SpectrumFormat::kMzXml) {
    if (format == SpectrumFormat::kUnknown) return ReadText(format, device, name, handler, readers);
    detail::GzipReadDevice plain(device);
    auto summary = ReadText(format, plain, name, handler, readers);
    return summary;
  }
  return ReadText(format, device, name, handler, readers);
}

Expected<ReadSummary> ReadSpectra(const QString& path, SpectrumHandler& handler, int readers) {
  if (path == u"-") {
    // Standard input as every text reader reads it, streamed: only a run,
    // which the field library reads by path, is kept in a file, once.
    auto source = OpenTextSource(path);
    if (!source) return source.failure();
    ByteSourceDevice stream(**source);
    return ReadSpectra(stream, StandardInputName(), handler, readers);
  }
  // Never waited on (a FIFO, even one swapped in after the look) nor read
  // for ever (/dev/zero): what is read is the regular file opened here.
  const QString name = ShownFileName(path);
  const Expected<int> fd = OpenRegularFile(path);
  if (!fd && fd.failure().kind == FailureKind::kRefused) return fd.failure();
  if (!fd) {
    struct stat st {};
    const int error = ::stat(QFile::encodeName(path).constData(), &st) != 0 ? errno : EACCES;
    return FileFailure(name, QStringLiteral("cannot be read: %1").arg(SystemErrorText(error)), FailureKind::kInputOutput);
  }
  QFile file;
  if (!file.open(*fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(*fd);
    return FileFailure(name, QStringLiteral("cannot be read: %1").arg(file.errorString()), FailureKind::kInputOutput);
  }
  const SpectrumFormat format = DetectFormat(file.peek(kHeadSize));
  if (format == SpectrumFormat::kMzMl || format == SpectrumFormat::kMzXml) {
    if (detail::IsGzip(file.peek(2))) return ReadRunFromStream(format, file, name, handler);
    // The field library opens runs by name: it is given a name that leads
    // to the file opened, under the usual ending.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/velmora-XXXXXX"));
    const QString link = folder.filePath(format == SpectrumFormat::kMzMl ? QStringLiteral("run.mzML")
                                                                          : QStringLiteral("run.mzXML"));
    const QByteArray opened = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(file.handle());
    if (folder.isValid() && ::access(opened.constData(), R_OK) == 0 &&
        ::symlink(opened.constData(), QFile::encodeName(link).constData()) == 0) {
      return detail::ReadRun(link, name, format, handler, path);
    }
    file.close();
    return detail::ReadRun(path, name, format, handler);
  }
  return ReadSpectra(file, name, handler, readers);
}

SpectrumSelector SpectrumSelector::FromText(const QString& text) {
  SpectrumSelector selector;
  bool whole = false;
  const int index = text.trimmed().toInt(&whole);
  if (whole && index > 0 && !text.trimmed().startsWith(u'+')) {
    selector.index = index;
  } else {
    selector.title = text;
  }
  return selector;
}

bool SpectrumSelector::Matches(const Spectrum& spectrum) const {
  if (index) return spectrum.index == *index;
  return spectrum.title == title;
}

QString SpectrumSelector::Describe() const {
  if (index) return QStringLiteral("spectrum %1").arg(*index);
  return QStringLiteral("spectrum \"%1\"").arg(title);
}

Expected<Spectrum> ReadSpectrum(const QString& path, const SpectrumSelector& which) {
  OneSpectrum one(which);
  const auto summary = ReadSpectra(path, one);
  if (!summary) return summary.failure();
  if (one.found) return std::move(*one.found);
  if (one.fault) return *one.fault;
  const QString name = path == u"-" ? StandardInputName() : ShownFileName(path);
  return FileFailure(name, QStringLiteral("has no %1 (it holds %2 spectra)").arg(which.Describe()).arg(one.seen),
                     FailureKind::kRefused);
}

Expected<SpectrumList> ReadAllSpectra(const QString& path) {
  SpectrumList list;
  AllSpectra all(list);
  const auto summary = ReadSpectra(path, all);
  if (!summary) return summary.failure();
  list.format = summary->format;
  return list;
}

}  // namespace velmora::spectra
