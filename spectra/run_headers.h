#pragma once

// What the run readers of the field library do not tell of a spectrum in an
// mzML or mzXML file: its polarity, its title, whether it is centroided. A
// streaming pass over the XML in step with the library's reader gives them,
// one spectrum at a time. It also keeps the description and the encoded
// arrays of the current spectrum, for a spectrum that the library refuses
// over a missing attribute (a scan without a start time) and for the timed
// scans that the run reader decodes itself.

#include "binary_elision.h"
#include "spectrum.h"
#include "spectrum_reading.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QXmlStreamReader>

#include <map>
#include <optional>
#include <vector>

namespace velmora::spectra::detail {

struct EncodedArray {
  enum class Content { kOther, kMz, kIntensity };
  Content content = Content::kOther;
  bool doublePrecision = true;
  bool zlib = false;
  // MS-Numpress, decoded by libmsnumpress after any zlib.
  enum class Numpress { kNone, kLinear, kPositiveInteger, kShortLoggedFloat };
  Numpress numpress = Numpress::kNone;
  bool bigEndian = false;  // mzXML writes network byte order
  bool interleaved = false;  // mzXML: m/z and intensity pairs in one array
  // mzML: how many numbers the array holds (its arrayLength, else the
  // spectrum's defaultArrayLength); mzXML: twice its scan's peaksCount, for
  // pairs in network byte order of m/z and intensity; nothing when the file
  // does not say (or, in mzXML, the array holds something else).
  std::optional<qint64> length;
  std::optional<qint64> encodedLength;  // mzML: the length of the base64 text, as written
  QByteArray base64;
};

struct RunSpectrumHeader {
  QString nativeId;
  QString title;  // empty when the file gives none
  int msLevel = 0;
  std::optional<double> retentionTime;  // seconds
  std::optional<double> precursorMz;
  std::optional<double> precursorIntensity;
  std::optional<int> precursorCharge;  // as written: without a sign
  Polarity polarity = Polarity::kUnknown;
  std::optional<bool> centroided;
  // An mzML spectrum may leave out its scan list; the field library then
  // reads past the end of an empty list, so such a spectrum is read here.
  bool hasScan = false;
  std::optional<qint64> peaksCount;  // mzXML: as the scan says
  std::vector<EncodedArray> arrays;
};

// What the arrays of one spectrum may unpack to: an array at most the
// numbers of the most peaks a spectrum may hold (mzXML's interleaved pairs
// twice as many), all arrays together at most those peaks' m/z and intensity
// as 64-bit numbers (160 MB). A few kilobytes of zlib can stand for
// gigabytes of numbers; past these the spectrum is refused, unpacked no
// further.
inline constexpr qint64 kMostSpectrumArrayBytes = qint64{2} * 8 * static_cast<qint64>(kMostPeaksPerSpectrum);
qint64 MostArrayNumbers(const EncodedArray& array);

// Whether the arrays of a header stay within those limits and their declared
// lengths too, found by unpacking them a piece at a time and letting each
// piece go: the problem when not. Asked before the field library, which
// unpacks an array whole, gets a spectrum.
std::optional<QString> ArraysPastLimit(const RunSpectrumHeader& header);

// Decodes the arrays of a header without the field library: base64, zlib,
// 32- and 64-bit floats, numpress; within the limits above. asDeclared: an
// array that says its length is refused once it unpacks past it, for a
// reading that takes only arrays of their declared length.
std::optional<std::vector<Peak>> DecodeArrays(const RunSpectrumHeader& header, QString& problem,
                                              bool asDeclared = false);

class RunHeaderScanner {
 public:
  // device: the plain XML (a gzip stream already unpacked).
  RunHeaderScanner(QIODevice& device, bool mzXml);
  // The device that left the arrays of timed spectra out and kept them
  // aside: the scanner takes them back by their marks.
  RunHeaderScanner(BinaryElisionDevice& device, bool mzXml);
  // The next spectrum in file order, or nothing at the end (or on an XML
  // fault, then error() says which and where).
  std::optional<RunSpectrumHeader> Next();
  QString error() const;

 private:
  QXmlStreamReader xml_;
  bool mzXml_;
  BinaryElisionDevice* elided_ = nullptr;
  std::map<QString, std::vector<std::pair<QString, QString>>> paramGroups_;  // accession, value
  // mzXML nests the scans of higher levels in the scan they come from, after
  // its peaks: a scan is complete at the end of its peaks.
  std::optional<RunSpectrumHeader> openScan_;
  std::optional<RunSpectrumHeader> NextMzMl();
  std::optional<RunSpectrumHeader> NextMzXml();
  void ReadParamGroup();
};

}  // namespace velmora::spectra::detail
