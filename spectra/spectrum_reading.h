#pragma once

// Reading spectra from the field's files: the format told by the content and
// the reader of that format called. Every reader streams: it hands one
// spectrum at a time to a handler (spectrum_handler.h), so a run of any
// length is read in bounded memory, and a handler that has what it needs
// stops the reading.

#include "expected.h"
#include "spectrum.h"
#include "spectrum_handler.h"

#include <QByteArrayView>
#include <QIODevice>
#include <QString>

#include <optional>
#include <vector>

namespace velmora::spectra {

// The format that the first bytes of a file show (a gzip stream is looked
// into). Content decides, never the file name.
SpectrumFormat DetectFormat(QByteArrayView head);

// The file's spectra, in file order. "-" is standard input. A failure is a
// fault of the whole file (it cannot be opened, it is not a spectrum file,
// it ends in the middle, its one spectrum is bad); a bad spectrum among
// others is handed to Skip and counted instead. With readers above 1 an MGF
// file is read by that many threads; the handler is still called on the
// calling thread alone, in file order, with the same spectra and messages.
Expected<ReadSummary> ReadSpectra(const QString& path, SpectrumHandler& handler, int readers = 1);

// The same from an open device; name stands for it in the messages.
Expected<ReadSummary> ReadSpectra(QIODevice& device, const QString& name, SpectrumHandler& handler, int readers = 1);

// A run from standard input is kept in a temporary file for the field
// library, which reads runs by name: at most this much of it, so that an
// endless stream cannot fill the disk. A larger run is read from its path.
inline constexpr qint64 kMostStandardInputRunBytes = qint64{2} << 30;  // 2 GiB

// The most peaks one spectrum may hold: more than any instrument gives, few
// enough that an endless peak list on standard input stops at 160 MB.
inline constexpr std::size_t kMostPeaksPerSpectrum = 10'000'000;

// Which spectrum of a file: by its index (counting from 1) or its title.
struct SpectrumSelector {
  std::optional<int> index;
  QString title;

  // A whole number above 0 picks by index, any other text by title.
  static SpectrumSelector FromText(const QString& text);
  bool Matches(const Spectrum& spectrum) const;
  QString Describe() const;  // "spectrum 3" or "spectrum \"title\""
};

// One spectrum, without decoding the peaks of the others; the failure says
// when the file has none that matches.
Expected<Spectrum> ReadSpectrum(const QString& path, const SpectrumSelector& which);

// Every readable spectrum of a file, and the messages of those skipped.
struct SpectrumList {
  SpectrumFormat format = SpectrumFormat::kUnknown;
  std::vector<Spectrum> spectra;
  std::vector<Failure> skipped;
};
Expected<SpectrumList> ReadAllSpectra(const QString& path);

}  // namespace velmora::spectra
