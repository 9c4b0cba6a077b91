#include "message_texts.h"

#include "file_name.h"

namespace velmora {

QString NumberFailureMessage(const QString& where, const QString& text) {
  return QStringLiteral("%1: \"%2\" is not a number that can be used here.").arg(where, Excerpt(text));
}

QString FileReadFailureMessage(const QString& path, const QString& reason) {
  return QStringLiteral("Cannot read the file %1: %2").arg(ShownFileName(path), reason);
}

QString FileWriteFailureMessage(const QString& path, const QString& reason) {
  return QStringLiteral("Cannot write the file %1: %2. Its earlier contents are kept.").arg(path, reason);
}

}  // namespace velmora

namespace velmora {

QString SystemErrorText(int error) {
  const QString text = qt_error_string(error);
  // Never an empty or "Unknown error" without the number that was seen.
  if (text.isEmpty() || text.startsWith(QLatin1String("Unknown error"))) {
    return QStringLiteral("system error %1").arg(error);
  }
  return text;
}

QString OutOfMemoryMessage() { return QString::fromUtf8(kOutOfMemoryText); }

QString ByteSizeText(qint64 bytes) {
  static constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
  if (bytes < 1024) return QStringLiteral("%1 bytes").arg(bytes);
  double value = static_cast<double>(bytes);
  int unit = -1;
  while (value >= 1024 && unit < 3) {
    value /= 1024;
    ++unit;
  }
  const bool whole = value == static_cast<double>(static_cast<qint64>(value));
  return QStringLiteral("%1 %2").arg(value, 0, 'f', whole ? 0 : 1).arg(QLatin1String(kUnits[unit]));
}

QString Excerpt(QStringView text) {
  if (text.size() <= kMostQuotedCharacters) return text.toString();
  qsizetype cut = kMostQuotedCharacters;
  // Never half of a surrogate pair.
  if (text[cut - 1].isHighSurrogate()) --cut;
  return text.first(cut).toString() + QChar(0x2026);
}

}  // namespace velmora
