#include "element_ranges.h"

#include <QChar>

#include <limits>

namespace velmora::formula {
namespace {

// Large enough for any molecule a mass spectrometer weighs, small enough that
// the scaled masses of the decomposition cannot overflow.
constexpr int kMostAtoms = 100000;

Failure Fault(const QString& message) { return Failure{message, FailureKind::kInvalidInput}; }

bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool IsAsciiUpper(QChar c) { return c >= u'A' && c <= u'Z'; }
bool IsAsciiLower(QChar c) { return c >= u'a' && c <= u'z'; }

// Reads the digits at position; -1 when there are none, -2 when too large.
int ReadCount(QStringView text, qsizetype& position) {
  const qsizetype start = position;
  long long value = 0;
  while (position < text.size() && IsAsciiDigit(text[position])) {
    value = value * 10 + (text[position].unicode() - u'0');
    if (value > kMostAtoms) value = kMostAtoms + 1;
    ++position;
  }
  if (position == start) return -1;
  return value > kMostAtoms ? -2 : static_cast<int>(value);
}

}  // namespace

Expected<ElementRanges> ParseElementRanges(QStringView text) {
  if (text.trimmed().isEmpty()) return Fault(QStringLiteral("no elements given"));
  ElementRanges ranges;
  qsizetype position = 0;
  while (position < text.size()) {
    const qsizetype symbolStart = position;
    if (!IsAsciiUpper(text[position])) {
      return Fault(QStringLiteral("expected an element symbol at \"%1\"").arg(text.mid(position).toString()));
    }
    ++position;
    while (position < text.size() && IsAsciiLower(text[position])) ++position;
    const QStringView symbol = text.mid(symbolStart, position - symbolStart);
    const Element* element = chemistry::FindElement(symbol.toString().toStdString());
    if (!element) return Fault(QStringLiteral("unknown element \"%1\"").arg(symbol.toString()));
    for (const ElementRange& earlier : ranges) {
      if (earlier.element == element) {
        return Fault(QStringLiteral("element %1 given twice").arg(symbol.toString()));
      }
    }
    const int minimum = ReadCount(text, position);
    if (minimum == -1) return Fault(QStringLiteral("element %1 has no range, write it like %1%2").arg(symbol.toString(), QStringLiteral("0-10")));
    if (minimum == -2) return Fault(QStringLiteral("count of %1 above %2").arg(symbol.toString()).arg(kMostAtoms));
    int maximum = minimum;
    if (position < text.size() && text[position] == u'-') {
      ++position;
      maximum = ReadCount(text, position);
      if (maximum == -1) return Fault(QStringLiteral("range of %1 has no upper end").arg(symbol.toString()));
      if (maximum == -2) return Fault(QStringLiteral("count of %1 above %2").arg(symbol.toString()).arg(kMostAtoms));
      if (maximum < minimum) {
        return Fault(QStringLiteral("range of %1 written backwards: %2-%3").arg(symbol.toString()).arg(minimum).arg(maximum));
      }
    }
    ranges.push_back({element, minimum, maximum});
  }
  return ranges;
}

QString SymbolText(const Element& element) {
  return QString::fromLatin1(element.symbol.data(), static_cast<qsizetype>(element.symbol.size()));
}

QString ElementRangesText(const ElementRanges& ranges) {
  QString text;
  for (const ElementRange& range : ranges) {
    text += SymbolText(*range.element) + QString::number(range.minimum);
    if (range.maximum != range.minimum) text += u'-' + QString::number(range.maximum);
  }
  return text;
}

}  // namespace velmora::formula
