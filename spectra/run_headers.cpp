#include "run_headers.h"

#include <libmsnumpress/MSNumpress.hpp>
#include <zlib.h>

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>

namespace velmora::spectra::detail {
namespace {

// The controlled-vocabulary terms that carry what the model holds.
constexpr QStringView kMsLevel = u"MS:1000511";
constexpr QStringView kPositiveScan = u"MS:1000130";
constexpr QStringView kNegativeScan = u"MS:1000129";
constexpr QStringView kCentroid = u"MS:1000127";
constexpr QStringView kProfile = u"MS:1000128";
constexpr QStringView kSpectrumTitle = u"MS:1000796";
constexpr QStringView kScanStartTime = u"MS:1000016";
constexpr QStringView kSelectedIonMz = u"MS:1000744";
constexpr QStringView kChargeState = u"MS:1000041";
constexpr QStringView kPeakIntensity = u"MS:1000042";
constexpr QStringView kFloat32 = u"MS:1000521";
constexpr QStringView kFloat64 = u"MS:1000523";
constexpr QStringView kZlib = u"MS:1000574";
constexpr QStringView kMzArray = u"MS:1000514";
constexpr QStringView kIntensityArray = u"MS:1000515";
constexpr QStringView kMinute = u"UO:0000031";

// Which MS-Numpress an array term names: linear, positive integer and
// short logged float, then each of them followed by zlib.
EncodedArray::Numpress NumpressOf(QStringView accession, bool& zlib) {
  using Numpress = EncodedArray::Numpress;
  struct Term {
    QStringView accession;
    Numpress numpress;
    bool zlib;
  };
  static const Term terms[] = {{u"MS:1002312", Numpress::kLinear, false},
                               {u"MS:1002313", Numpress::kPositiveInteger, false},
                               {u"MS:1002314", Numpress::kShortLoggedFloat, false},
                               {u"MS:1002746", Numpress::kLinear, true},
                               {u"MS:1002747", Numpress::kPositiveInteger, true},
                               {u"MS:1002748", Numpress::kShortLoggedFloat, true}};
  for (const Term& term : terms) {
    if (accession == term.accession) {
      zlib = zlib || term.zlib;
      return term.numpress;
    }
  }
  return Numpress::kNone;
}

// The numbers of a numpress-packed array; the library throws on bytes it
// cannot take.
std::optional<std::vector<double>> DecodeNumpress(EncodedArray::Numpress numpress, const QByteArray& bytes,
                                                  QString& problem) {
  const std::vector<unsigned char> packed(bytes.begin(), bytes.end());
  std::vector<double> values;
  try {
    switch (numpress) {
      case EncodedArray::Numpress::kLinear:
        ms::numpress::MSNumpress::decodeLinear(packed, values);
        break;
      case EncodedArray::Numpress::kPositiveInteger:
        ms::numpress::MSNumpress::decodePic(packed, values);
        break;
      case EncodedArray::Numpress::kShortLoggedFloat:
        ms::numpress::MSNumpress::decodeSlof(packed, values);
        break;
      case EncodedArray::Numpress::kNone:
        break;
    }
  } catch (...) {
    problem = QStringLiteral("a numpress-compressed array does not unpack");
    return std::nullopt;
  }
  return values;
}

std::optional<double> Number(QStringView text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  if (!ok) return std::nullopt;
  return value;
}

// xs:duration as mzXML writes retention times: "PT312.4S", "PT5M12S".
std::optional<double> DurationSeconds(QStringView text) {
  text = text.trimmed();
  if (!text.startsWith(u"PT")) return Number(text);
  text = text.sliced(2);
  double seconds = 0;
  qsizetype start = 0;
  bool any = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar unit = text[i];
    if (unit != u'H' && unit != u'M' && unit != u'S') continue;
    const auto value = Number(text.sliced(start, i - start));
    if (!value) return std::nullopt;
    seconds += *value * (unit == u'H' ? 3600 : unit == u'M' ? 60 : 1);
    start = i + 1;
    any = true;
  }
  if (!any || start != text.size()) return std::nullopt;
  return seconds;
}

struct CvParam {
  QStringView accession;
  QStringView value;
  QStringView unit;
};

enum class Place { kSpectrum, kScan, kSelectedIon, kArray, kOther };

void Apply(RunSpectrumHeader& header, EncodedArray* array, Place place, const CvParam& param) {
  const QStringView a = param.accession;
  if (place == Place::kArray && array) {
    if (a == kFloat32) array->doublePrecision = false;
    else if (a == kFloat64) array->doublePrecision = true;
    else if (a == kZlib) array->zlib = true;
    else if (a == kMzArray) array->content = EncodedArray::Content::kMz;
    else if (a == kIntensityArray) array->content = EncodedArray::Content::kIntensity;
    else if (const auto numpress = NumpressOf(a, array->zlib); numpress != EncodedArray::Numpress::kNone)
      array->numpress = numpress;
    return;
  }
  if (a == kMsLevel) {
    header.msLevel = param.value.trimmed().toInt();
  } else if (a == kPositiveScan) {
    header.polarity = Polarity::kPositive;
  } else if (a == kNegativeScan) {
    header.polarity = Polarity::kNegative;
  } else if (a == kCentroid) {
    header.centroided = true;
  } else if (a == kProfile) {
    header.centroided = false;
  } else if (a == kSpectrumTitle) {
    header.title = param.value.toString();
  } else if (a == kScanStartTime && place == Place::kScan && !header.retentionTime) {
    const auto value = Number(param.value);
    if (value) header.retentionTime = param.unit == kMinute ? *value * 60 : *value;
  } else if (place == Place::kSelectedIon) {
    if (a == kSelectedIonMz && !header.precursorMz) header.precursorMz = Number(param.value);
    else if (a == kChargeState && !header.precursorCharge) header.precursorCharge = param.value.trimmed().toInt();
    else if (a == kPeakIntensity && !header.precursorIntensity) header.precursorIntensity = Number(param.value);
  }
}

// The bytes of base64 in its plain form (whole groups of four characters of
// the standard alphabet, "=" only to pad the last): what arrays are written
// in, decoded by a table. Anything else is nothing here.
std::optional<QByteArray> PlainBase64(const QByteArray& text) {
  static const auto table = [] {
    std::array<signed char, 256> values;
    values.fill(-1);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) values[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
    return values;
  }();
  const qsizetype size = text.size();
  if (size % 4 != 0) return std::nullopt;
  const qsizetype padding = size == 0 ? 0 : (text[size - 1] == '=') + (size > 1 && text[size - 2] == '=');
  if (padding == 1 && text[size - 1] != '=') return std::nullopt;
  QByteArray bytes(size / 4 * 3 - padding, Qt::Uninitialized);
  const auto* in = reinterpret_cast<const unsigned char*>(text.constData());
  char* out = bytes.data();
  qsizetype written = 0;
  for (qsizetype i = 0; i < size; i += 4) {
    const bool last = i + 4 == size;
    int v[4];
    for (int k = 0; k < 4; ++k) {
      v[k] = table[in[i + k]];
      if (v[k] < 0) {
        if (!(last && in[i + k] == '=' && k >= 4 - padding)) return std::nullopt;
        v[k] = 0;
      }
    }
    const quint32 group = (quint32(v[0]) << 18) | (quint32(v[1]) << 12) | (quint32(v[2]) << 6) | quint32(v[3]);
    const int count = last ? 3 - static_cast<int>(padding) : 3;
    for (int k = 0; k < count; ++k) out[written++] = static_cast<char>((group >> (16 - 8 * k)) & 0xFF);
  }
  return bytes;
}

const char* ArrayName(const EncodedArray& array) {
  if (array.interleaved) return "peak";
  switch (array.content) {
    case EncodedArray::Content::kMz:
      return "m/z";
    case EncodedArray::Content::kIntensity:
      return "intensity";
    case EncodedArray::Content::kOther:
      break;
  }
  return "other";
}

// The widest a number of the array may be once unpacked; numpress packs
// each into fewer bytes than that.
qint64 Width(const EncodedArray& array) { return array.doublePrecision || array.numpress != EncodedArray::Numpress::kNone ? 8 : 4; }

QString Megabytes(qint64 bytes) { return QString::number(static_cast<double>(bytes) / 1e6, 'g', 4); }

// How many numbers a numpress-packed array holds, counted from its bytes as
// they come, without decoding them: a few bytes of zlib may stand for
// megabytes of numpress, each byte of which may stand for two numbers. The
// count may pass the true one by one (a last half byte of padding).
class NumpressCount {
 public:
  explicit NumpressCount(EncodedArray::Numpress numpress) : numpress_(numpress) {}
  void Add(const char* data, qsizetype size) {
    if (numpress_ == EncodedArray::Numpress::kNone || numpress_ == EncodedArray::Numpress::kShortLoggedFloat) {
      bytes_ += size;
      return;
    }
    for (qsizetype i = 0; i < size; ++i, ++bytes_) {
      // Linear: a fixed point of 8 bytes, the first two numbers whole in 4 each.
      if (numpress_ == EncodedArray::Numpress::kLinear && bytes_ < 16) {
        if (bytes_ == 11 || bytes_ == 15) ++count_;
        continue;
      }
      const auto byte = static_cast<unsigned char>(data[i]);
      HalfByte(byte >> 4);
      HalfByte(byte & 0xF);
    }
  }
  qint64 count() const {
    // Short logged float: a fixed point of 8 bytes, then 2 bytes a number.
    if (numpress_ == EncodedArray::Numpress::kShortLoggedFloat) return std::max<qint64>(0, (bytes_ - 8) / 2);
    return count_;
  }

 private:
  EncodedArray::Numpress numpress_;
  qint64 bytes_ = 0;
  qint64 count_ = 0;
  int skip_ = 0;  // half bytes left of the number being passed over
  // Each number is a head half byte, n leading half bytes left out (n =
  // head, or head - 8 for those of a negative number), then 8 - n more.
  void HalfByte(int half) {
    if (skip_ > 0) {
      --skip_;
      return;
    }
    ++count_;
    skip_ = 8 - (half <= 8 ? half : half - 8);
  }
};

// The one road by which the arrays of a spectrum are unpacked, each through
// its base64 and any zlib a piece at a time, never past the limits of an
// array and of the spectrum's arrays together.
class ArrayUnpacking {
 public:
  // asDeclared: an array that says its length is not unpacked past it
  // (a reading that takes only arrays of their declared length).
  explicit ArrayUnpacking(bool asDeclared = false) : asDeclared_(asDeclared) {}
  // The plain bytes of the array (kept only when asked), or nothing with the
  // problem; pastLimit() then says whether a limit was the problem.
  std::optional<QByteArray> Unpack(const EncodedArray& array, bool keep, QString& problem);
  bool pastLimit() const { return pastLimit_; }

 private:
  bool asDeclared_;
  qint64 spent_ = 0;
  bool pastLimit_ = false;
  // The problem of an array past the most it may unpack to, or of the
  // spectrum's arrays past theirs together.
  QString PastLimit(const EncodedArray& array, bool together);
};

QString ArrayUnpacking::PastLimit(const EncodedArray& array, bool together) {
  pastLimit_ = true;
  if (together)
    return QStringLiteral("its arrays unpack to more than %1 MB together, the most that one spectrum's arrays may")
        .arg(Megabytes(kMostSpectrumArrayBytes));
  if (array.numpress != EncodedArray::Numpress::kNone)
    return QStringLiteral("its %1 array unpacks to more than %2 numbers, the most that one array may")
        .arg(QLatin1String(ArrayName(array)))
        .arg(MostArrayNumbers(array));
  return QStringLiteral("its %1 array unpacks to more than %2 MB, the most that one array may (%3 numbers of %4 bits)")
      .arg(QLatin1String(ArrayName(array)), Megabytes(MostArrayNumbers(array) * Width(array)))
      .arg(MostArrayNumbers(array))
      .arg(Width(array) * 8);
}

std::optional<QByteArray> ArrayUnpacking::Unpack(const EncodedArray& array, bool keep, QString& problem) {
  pastLimit_ = false;
  if (array.length && *array.length > MostArrayNumbers(array)) {
    pastLimit_ = true;
    problem = QStringLiteral("its %1 array says it holds %2 numbers, more than the %3 that one array may")
                  .arg(QLatin1String(ArrayName(array)))
                  .arg(*array.length)
                  .arg(MostArrayNumbers(array));
    return std::nullopt;
  }
  std::optional<QByteArray> decoded = PlainBase64(array.base64);
  if (!decoded) {
    auto other = QByteArray::fromBase64Encoding(array.base64, QByteArray::AbortOnBase64DecodingErrors);
    if (other) decoded = std::move(*other);
  }
  if (!decoded) {
    problem = QStringLiteral("a binary array is not base64");
    return std::nullopt;
  }
  const bool numpress = array.numpress != EncodedArray::Numpress::kNone;
  const qint64 left = kMostSpectrumArrayBytes - spent_;
  NumpressCount numbers(array.numpress);
  qint64 size = 0;
  // What the plain bytes come to: the numbers' bytes once decoded.
  const auto plainBytes = [&] { return numpress ? numbers.count() * 8 : size; };
  // One piece of the plain bytes; false once past a limit, which the
  // problem then names.
  const auto take = [&](const char* data, qsizetype got) {
    size += got;
    numbers.Add(data, got);
    // The count of numpress numbers may pass the true one by one.
    if (asDeclared_ && array.length &&
        (numpress ? numbers.count() > *array.length + 1 : size > *array.length * (array.doublePrecision ? 8 : 4))) {
      problem = QStringLiteral("a binary array unpacks to more than the %1 numbers it says it holds").arg(*array.length);
      return false;
    }
    const bool arrayPast = numpress ? numbers.count() > MostArrayNumbers(array)
                                    : size > MostArrayNumbers(array) * Width(array);
    if (arrayPast || plainBytes() > left) {
      problem = PastLimit(array, !arrayPast);
      return false;
    }
    return true;
  };
  if (!array.zlib) {
    if (!take(decoded->constData(), decoded->size())) return std::nullopt;
    spent_ += plainBytes();
    return keep ? std::move(*decoded) : QByteArray();
  }
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) {
    problem = QStringLiteral("the zlib-compressed array does not unpack");
    return std::nullopt;
  }
  stream.next_in = reinterpret_cast<Bytef*>(decoded->data());
  stream.avail_in = static_cast<uInt>(decoded->size());
  QByteArray out;
  int status = Z_OK;
  bool within = true;
  char chunk[1 << 14];
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = sizeof chunk;
    status = inflate(&stream, Z_NO_FLUSH);
    const qsizetype got = static_cast<qsizetype>(sizeof chunk - stream.avail_out);
    within = take(chunk, got);
    if (!within) break;
    if (keep) out.append(chunk, got);
    if (status == Z_BUF_ERROR && stream.avail_in == 0) break;
  }
  inflateEnd(&stream);
  if (!within) return std::nullopt;
  if (status != Z_STREAM_END) {
    problem = QStringLiteral("the zlib-compressed array does not unpack");
    return std::nullopt;
  }
  spent_ += plainBytes();
  return out;
}

std::optional<std::vector<double>> Values(const EncodedArray& array, ArrayUnpacking& unpacking, QString& problem) {
  std::optional<QByteArray> unpacked = unpacking.Unpack(array, true, problem);
  if (!unpacked) return std::nullopt;
  QByteArray bytes = std::move(*unpacked);
  if (array.numpress != EncodedArray::Numpress::kNone) {
    return DecodeNumpress(array.numpress, bytes, problem);
  }
  const qsizetype width = array.doublePrecision ? 8 : 4;
  if (bytes.size() % width != 0) {
    problem = QStringLiteral("a binary array of %1 bytes does not hold whole %2-bit numbers").arg(bytes.size()).arg(width * 8);
    return std::nullopt;
  }
  std::vector<double> values(static_cast<std::size_t>(bytes.size() / width));
  const uchar* data = reinterpret_cast<const uchar*>(bytes.constData());
  for (std::size_t i = 0; i < values.size(); ++i) {
    const uchar* at = data + static_cast<qsizetype>(i) * width;
    if (width == 8) {
      const quint64 raw = array.bigEndian ? qFromBigEndian<quint64>(at) : qFromLittleEndian<quint64>(at);
      std::memcpy(&values[i], &raw, 8);
    } else {
      const quint32 raw = array.bigEndian ? qFromBigEndian<quint32>(at) : qFromLittleEndian<quint32>(at);
      float value = 0;
      std::memcpy(&value, &raw, 4);
      values[i] = value;
    }
  }
  return values;
}

}  // namespace

qint64 MostArrayNumbers(const EncodedArray& array) {
  return static_cast<qint64>(kMostPeaksPerSpectrum) * (array.interleaved ? 2 : 1);
}

std::optional<QString> ArraysPastLimit(const RunSpectrumHeader& header) {
  ArrayUnpacking unpacking;
  for (const EncodedArray& array : header.arrays) {
    QString problem;
    // Another fault of an array is for whoever decodes it to name.
    if (!unpacking.Unpack(array, false, problem) && unpacking.pastLimit()) return problem;
  }
  return std::nullopt;
}

std::optional<std::vector<Peak>> DecodeArrays(const RunSpectrumHeader& header, QString& problem, bool asDeclared) {
  ArrayUnpacking unpacking(asDeclared);
  std::optional<std::vector<double>> mz;
  std::optional<std::vector<double>> intensity;
  for (const EncodedArray& array : header.arrays) {
    if (array.interleaved) {
      auto values = Values(array, unpacking, problem);
      if (!values) return std::nullopt;
      std::vector<Peak> peaks;
      for (std::size_t i = 0; i + 1 < values->size(); i += 2) peaks.push_back(Peak{(*values)[i], (*values)[i + 1]});
      return peaks;
    }
    if (array.content == EncodedArray::Content::kOther) continue;
    auto values = Values(array, unpacking, problem);
    if (!values) return std::nullopt;
    (array.content == EncodedArray::Content::kMz ? mz : intensity) = std::move(values);
  }
  if (!mz || !intensity || mz->size() != intensity->size()) {
    problem = QStringLiteral("its m/z and intensity arrays do not pair up");
    return std::nullopt;
  }
  std::vector<Peak> peaks(mz->size());
  for (std::size_t i = 0; i < peaks.size(); ++i) peaks[i] = Peak{(*mz)[i], (*intensity)[i]};
  return peaks;
}

RunHeaderScanner::RunHeaderScanner(QIODevice& device, bool mzXml) : xml_(&device), mzXml_(mzXml) {}

RunHeaderScanner::RunHeaderScanner(BinaryElisionDevice& device, bool mzXml)
    : xml_(&device), mzXml_(mzXml), elided_(&device) {}

QString RunHeaderScanner::error() const {
  if (!xml_.hasError()) return QString();
  return QStringLiteral("%1 at line %2").arg(xml_.errorString()).arg(xml_.lineNumber());
}

std::optional<RunSpectrumHeader> RunHeaderScanner::Next() { return mzXml_ ? NextMzXml() : NextMzMl(); }

void RunHeaderScanner::ReadParamGroup() {
  auto& params = paramGroups_[xml_.attributes().value(QLatin1String("id")).toString()];
  while (xml_.readNextStartElement()) {
    if (xml_.name() == u"cvParam") {
      const auto attributes = xml_.attributes();
      params.emplace_back(attributes.value(QLatin1String("accession")).toString(), attributes.value(QLatin1String("value")).toString());
    }
    xml_.skipCurrentElement();
  }
}

std::optional<RunSpectrumHeader> RunHeaderScanner::NextMzMl() {
  while (!xml_.atEnd()) {
    if (xml_.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml_.name() == u"referenceableParamGroup") {
      ReadParamGroup();
      continue;
    }
    if (xml_.name() != u"spectrum") continue;
    RunSpectrumHeader header;
    header.nativeId = xml_.attributes().value(QLatin1String("id")).toString();
    std::optional<qint64> defaultLength;
    if (bool read = false; xml_.attributes().hasAttribute(QLatin1String("defaultArrayLength"))) {
      const qint64 length = xml_.attributes().value(QLatin1String("defaultArrayLength")).toLongLong(&read);
      if (read) defaultLength = length;
    }
    // Where each cvParam stands decides what it means: a scan start time
    // belongs to the scan, a charge to the selected ion, a precision to an array.
    std::vector<Place> places{Place::kSpectrum};
    EncodedArray* array = nullptr;
    int depth = 1;
    while (depth > 0 && !xml_.atEnd()) {
      const auto token = xml_.readNext();
      if (token == QXmlStreamReader::EndElement) {
        --depth;
        places.pop_back();
        if (xml_.name() == u"binaryDataArray") array = nullptr;
        continue;
      }
      if (token != QXmlStreamReader::StartElement) continue;
      ++depth;
      const QStringView name = xml_.name();
      const Place outer = places.back();
      Place place = outer;
      if (name == u"scan") {
        place = Place::kScan;
        header.hasScan = true;
      } else if (name == u"selectedIon") {
        place = Place::kSelectedIon;
      } else if (name == u"binaryDataArray") {
        place = Place::kArray;
        header.arrays.emplace_back();
        array = &header.arrays.back();
        array->length = defaultLength;
        if (bool read = false; xml_.attributes().hasAttribute(QLatin1String("arrayLength"))) {
          const qint64 length = xml_.attributes().value(QLatin1String("arrayLength")).toLongLong(&read);
          array->length = read ? std::optional<qint64>(length) : std::nullopt;
        }
        if (bool read = false; xml_.attributes().hasAttribute(QLatin1String("encodedLength"))) {
          const qint64 length = xml_.attributes().value(QLatin1String("encodedLength")).toLongLong(&read);
          if (read) array->encodedLength = length;
        }
      } else if (name == u"precursor" || name == u"product" || name == u"isolationWindow" || name == u"activation") {
        place = Place::kOther;
      }
      places.push_back(place);
      if (name == u"cvParam") {
        const auto attributes = xml_.attributes();
        Apply(header, array, outer,
              CvParam{attributes.value(QLatin1String("accession")), attributes.value(QLatin1String("value")), attributes.value(QLatin1String("unitAccession"))});
      } else if (name == u"referenceableParamGroupRef") {
        const auto group = paramGroups_.find(xml_.attributes().value(QLatin1String("ref")).toString());
        if (group != paramGroups_.end()) {
          for (const auto& [accession, value] : group->second) Apply(header, array, outer, CvParam{accession, value, {}});
        }
      } else if (name == u"binary" && array) {
        array->base64 = xml_.readElementText().toLatin1();
        if (elided_ && array->base64.startsWith('#')) {
          if (auto text = elided_->Elided(array->base64)) array->base64 = std::move(*text);
        }
        --depth;  // readElementText consumed the end tag
        places.pop_back();
      }
    }
    if (xml_.hasError()) return std::nullopt;
    return header;
  }
  return std::nullopt;
}

std::optional<RunSpectrumHeader> RunHeaderScanner::NextMzXml() {
  while (!xml_.atEnd()) {
    const auto token = xml_.readNext();
    if (token == QXmlStreamReader::EndElement && xml_.name() == u"scan" && openScan_) {
      auto done = std::move(openScan_);
      openScan_.reset();
      return done;
    }
    if (token != QXmlStreamReader::StartElement) continue;
    const QStringView name = xml_.name();
    if (name == u"scan") {
      // A nested scan starts after the peaks of the one around it, which was
      // handed over then; a scan without peaks is handed over now.
      std::optional<RunSpectrumHeader> before = std::move(openScan_);
      openScan_.emplace();
      const auto attributes = xml_.attributes();
      RunSpectrumHeader& header = *openScan_;
      header.nativeId = QStringLiteral("scan=%1").arg(attributes.value(QLatin1String("num")));
      header.hasScan = true;
      header.msLevel = attributes.value(QLatin1String("msLevel")).toInt();
      const QStringView polarity = attributes.value(QLatin1String("polarity"));
      if (polarity == u"+") header.polarity = Polarity::kPositive;
      else if (polarity == u"-") header.polarity = Polarity::kNegative;
      if (attributes.hasAttribute(QLatin1String("retentionTime"))) header.retentionTime = DurationSeconds(attributes.value(QLatin1String("retentionTime")));
      if (attributes.hasAttribute(QLatin1String("centroided"))) header.centroided = attributes.value(QLatin1String("centroided")) == u"1";
      if (bool read = false; attributes.hasAttribute(QLatin1String("peaksCount"))) {
        const qint64 count = attributes.value(QLatin1String("peaksCount")).toLongLong(&read);
        if (read && count >= 0) header.peaksCount = count;
      }
      if (before) return before;
    } else if (name == u"precursorMz" && openScan_) {
      const auto attributes = xml_.attributes();
      if (attributes.hasAttribute(QLatin1String("precursorCharge"))) openScan_->precursorCharge = attributes.value(QLatin1String("precursorCharge")).toInt();
      if (attributes.hasAttribute(QLatin1String("precursorIntensity")))
        openScan_->precursorIntensity = Number(attributes.value(QLatin1String("precursorIntensity")));
      const auto mz = Number(xml_.readElementText());
      if (!openScan_->precursorMz) openScan_->precursorMz = mz;
    } else if (name == u"peaks" && openScan_) {
      const auto attributes = xml_.attributes();
      EncodedArray array;
      array.interleaved = true;
      array.bigEndian = attributes.value(QLatin1String("byteOrder")) != u"little";
      array.doublePrecision = attributes.value(QLatin1String("precision")) == u"64";
      array.zlib = attributes.value(QLatin1String("compressionType")) == u"zlib";
      // mzXML has no numpress of its own; a converter that writes one names it.
      const QStringView compression = attributes.value(QLatin1String("compressionType"));
      if (compression.startsWith(u"numpress", Qt::CaseInsensitive)) {
        array.numpress = compression.contains(u"pic", Qt::CaseInsensitive)    ? EncodedArray::Numpress::kPositiveInteger
                         : compression.contains(u"slof", Qt::CaseInsensitive) ? EncodedArray::Numpress::kShortLoggedFloat
                                                                              : EncodedArray::Numpress::kLinear;
      }
      const QStringView content = attributes.hasAttribute(QLatin1String("contentType"))
                                      ? attributes.value(QLatin1String("contentType"))
                                      : attributes.value(QLatin1String("pairOrder"));
      const QStringView order = attributes.value(QLatin1String("byteOrder"));
      if (openScan_->peaksCount && (content.isEmpty() || content == u"m/z-int") && (order.isEmpty() || order == u"network"))
        array.length = 2 * *openScan_->peaksCount;
      array.base64 = xml_.readElementText().toLatin1();
      openScan_->arrays.push_back(std::move(array));
      auto done = std::move(openScan_);
      openScan_.reset();
      return done;
    }
  }
  return std::nullopt;
}

}  // namespace velmora::spectra::detail
