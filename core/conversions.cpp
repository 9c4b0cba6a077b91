#include "conversions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace velmora {
namespace {

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Value of an ASCII decimal number of the form [sign] digits [. digits]
// [E [sign] digits]. Fails only when the magnitude lies beyond the double
// range; a magnitude below it reads as 0, as it would on paper.
std::optional<double> DecimalValue(const std::string& ascii) {
  double value = 0;
  const char* first = ascii.data();
  const char* last = ascii.data() + ascii.size();
  if (first != last && *first == '+') ++first;  // from_chars takes no "+"
  const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
  if (ec == std::errc()) return value;
  if (ec != std::errc::result_out_of_range) return std::nullopt;
  // Out of range: overflow or underflow. Compare the decimal exponent of the
  // first significant digit with 0 to tell which.
  long long exponent = 0;
  const std::size_t e = ascii.find_first_of("eE");
  if (e != std::string::npos) {
    const std::string digits = ascii.substr(e + 1);
    // An exponent too long for long long is itself far out of range. Clamp it
    // well inside long long, so that adding the digits' place cannot overflow.
    constexpr long long kFarOutOfRange = 1'000'000'000'000'000;
    exponent = std::clamp(std::strtoll(digits.c_str(), nullptr, 10), -kFarOutOfRange, kFarOutOfRange);
  }
  const std::string mantissa = ascii.substr(0, e);
  const std::size_t point = mantissa.find('.');
  const std::size_t firstSignificant = mantissa.find_first_of("123456789");
  const std::size_t integerEnd = point == std::string::npos ? mantissa.size() : point;
  long long position = static_cast<long long>(integerEnd) - static_cast<long long>(firstSignificant);
  if (firstSignificant > integerEnd) ++position;  // fraction digits have no place 0
  if (exponent + position > 0) return std::nullopt;
  const bool negative = !ascii.empty() && ascii.front() == '-';
  return negative ? -0.0 : 0.0;
}

std::optional<double> RadixValue(QStringView digits, int radix) {
  double value = 0;
  for (QChar c : digits) {
    int digit = -1;
    if (IsDigit(c)) digit = c.unicode() - u'0';
    else if (c >= u'a' && c <= u'f') digit = c.unicode() - u'a' + 10;
    else if (c >= u'A' && c <= u'F') digit = c.unicode() - u'A' + 10;
    if (digit < 0 || digit >= radix) break;
    value = value * radix + digit;
    if (std::isinf(value)) return std::nullopt;
  }
  return value;
}

// Reads "[sign] digits [sep digits] [E [sign] digits]" from the whole of the
// text, with the thousands separator allowed among the integer digits. Gives
// the ASCII form for DecimalValue, or nothing when the text is not one number.
std::optional<std::string> LocaleNumberAscii(QStringView text, const QLocale& locale) {
  auto isSpace = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && isSpace(text[begin])) ++begin;
  while (end > begin && isSpace(text[end - 1])) --end;
  const QStringView body = text.sliced(begin, end - begin);
  const QString decimal = locale.decimalPoint();
  const QString group = locale.groupSeparator();

  std::string ascii;
  qsizetype i = 0;
  if (i < body.size() && (body[i] == u'+' || body[i] == u'-')) {
    ascii += static_cast<char>(body[i].unicode());
    ++i;
  }
  int digits = 0;
  bool lastWasDigit = false;
  while (i < body.size()) {
    if (IsDigit(body[i])) {
      ascii += static_cast<char>(body[i].unicode());
      ++digits;
      lastWasDigit = true;
      ++i;
    } else if (!group.isEmpty() && lastWasDigit && body.sliced(i).startsWith(group) &&
               i + group.size() < body.size() && IsDigit(body[i + group.size()])) {
      // A thousands separator only stands between digits.
      i += group.size();
      lastWasDigit = false;
    } else {
      break;
    }
  }
  if (!decimal.isEmpty() && body.sliced(i).startsWith(decimal)) {
    i += decimal.size();
    ascii += '.';
    while (i < body.size() && IsDigit(body[i])) {
      ascii += static_cast<char>(body[i].unicode());
      ++digits;
      ++i;
    }
  }
  if (digits == 0) return std::nullopt;
  if (i < body.size() && (body[i] == u'e' || body[i] == u'E')) {
    ascii += 'e';
    ++i;
    if (i < body.size() && (body[i] == u'+' || body[i] == u'-')) {
      ascii += static_cast<char>(body[i].unicode());
      ++i;
    }
    int exponentDigits = 0;
    while (i < body.size() && IsDigit(body[i])) {
      ascii += static_cast<char>(body[i].unicode());
      ++exponentDigits;
      ++i;
    }
    if (exponentDigits == 0) return std::nullopt;
  }
  if (i != body.size()) return std::nullopt;
  return ascii;
}

// Significant digits and decimal exponent of |value|, rounded to the given
// number of significant digits, with trailing zeros dropped.
struct Digits {
  std::string digits;  // at least one digit, no trailing zeros unless "0"
  int exponent = 0;    // value = 0.d1d2... * 10^(exponent + 1), i.e. d1 is at 10^exponent
};

Digits SignificantDigits(double magnitude, int significant) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*e", significant - 1, magnitude);
  std::string text = buffer;  // d.ddddde[+-]xx
  const std::size_t e = text.find('e');
  Digits result;
  result.exponent = std::atoi(text.c_str() + e + 1);
  for (std::size_t i = 0; i < e; ++i) {
    // The C library writes the point of the C locale in use; keep digits only.
    if (text[i] >= '0' && text[i] <= '9') result.digits += text[i];
  }
  while (result.digits.size() > 1 && result.digits.back() == '0') result.digits.pop_back();
  return result;
}

// Writes |value| positionally for ordinary magnitudes and with an exponent
// ("1E+20", "1.5E-07") beyond them.
QString MagnitudeText(double magnitude, int significant, QStringView decimal, bool zeroBeforePoint) {
  if (magnitude == 0) return QStringLiteral("0");
  const Digits d = SignificantDigits(magnitude, significant);
  const auto digitCount = static_cast<int>(d.digits.size());
  QString out;
  if (d.exponent >= 15 || d.exponent < -5) {
    out += QChar(d.digits[0]);
    if (digitCount > 1) {
      out += decimal;
      out += QString::fromLatin1(d.digits.substr(1));
    }
    out += d.exponent < 0 ? QStringLiteral("E-") : QStringLiteral("E+");
    const int e = std::abs(d.exponent);
    out += e < 10 ? QStringLiteral("0%1").arg(e) : QString::number(e);
    return out;
  }
  if (d.exponent >= 0) {
    const int integerDigits = d.exponent + 1;
    for (int i = 0; i < integerDigits; ++i) out += i < digitCount ? QChar(d.digits[i]) : QChar(u'0');
    if (digitCount > integerDigits) {
      out += decimal;
      out += QString::fromLatin1(d.digits.substr(integerDigits));
    }
    return out;
  }
  if (zeroBeforePoint) out += u'0';
  out += decimal;
  out += QString(-d.exponent - 1, u'0');
  out += QString::fromLatin1(d.digits);
  return out;
}

QString SignedText(double value, int significant, bool placeForSign, const QLocale& locale) {
  const QString decimal = placeForSign ? QStringLiteral(".") : locale.decimalPoint();
  if (std::isnan(value)) return QStringLiteral("NaN");
  const bool negative = value < 0;  // a negative zero is not below 0
  QString sign = negative ? QStringLiteral("-") : (placeForSign ? QStringLiteral(" ") : QString());
  if (std::isinf(value)) return sign + QStringLiteral("Inf");
  return sign + MagnitudeText(std::fabs(value), significant, decimal, !placeForSign);
}

}  // namespace

std::optional<double> LeadingNumber(QStringView text) {
  QString compact;
  compact.reserve(text.size());
  for (QChar c : text) {
    if (c != u' ' && c != u'\t' && c != u'\n') compact += c;
  }
  if (compact.size() >= 2 && compact[0] == u'&') {
    const QChar radix = compact[1];
    if (radix == u'H' || radix == u'h') return RadixValue(QStringView(compact).sliced(2), 16);
    if (radix == u'O' || radix == u'o') return RadixValue(QStringView(compact).sliced(2), 8);
  }
  std::string ascii;
  qsizetype i = 0;
  const qsizetype n = compact.size();
  if (i < n && (compact[i] == u'+' || compact[i] == u'-')) ascii += static_cast<char>(compact[i++].unicode());
  int digits = 0;
  bool point = false;
  while (i < n) {
    const QChar c = compact[i];
    if (IsDigit(c)) {
      ascii += static_cast<char>(c.unicode());
      ++digits;
    } else if (c == u'.' && !point) {
      ascii += '.';
      point = true;
    } else {
      break;
    }
    ++i;
  }
  if (digits == 0) return 0.0;
  if (i < n && (compact[i] == u'e' || compact[i] == u'E')) {
    qsizetype j = i + 1;
    std::string exponent = "e";
    if (j < n && (compact[j] == u'+' || compact[j] == u'-')) exponent += static_cast<char>(compact[j++].unicode());
    const qsizetype firstDigit = j;
    while (j < n && IsDigit(compact[j])) exponent += static_cast<char>(compact[j++].unicode());
    if (j > firstDigit) ascii += exponent;  // an E without digits is not part of the number
  }
  return DecimalValue(ascii);
}

template <>
std::optional<double> RoundHalfEven<double>(double value) {
  // nearbyint follows the current rounding mode, which is to-nearest-even.
  return std::nearbyint(value);
}

template <>
std::optional<std::int32_t> RoundHalfEven<std::int32_t>(double value) {
  const double whole = std::nearbyint(value);
  if (!(whole >= std::numeric_limits<std::int32_t>::min() && whole <= std::numeric_limits<std::int32_t>::max()))
    return std::nullopt;
  return static_cast<std::int32_t>(whole);
}

template <>
std::optional<std::int16_t> RoundHalfEven<std::int16_t>(double value) {
  const double whole = std::nearbyint(value);
  if (!(whole >= std::numeric_limits<std::int16_t>::min() && whole <= std::numeric_limits<std::int16_t>::max()))
    return std::nullopt;
  return static_cast<std::int16_t>(whole);
}

template <>
std::optional<std::int16_t> WholeFromText<std::int16_t>(QStringView text, const QLocale& locale) {
  const auto ascii = LocaleNumberAscii(text, locale);
  if (!ascii) return std::nullopt;
  const auto value = DecimalValue(*ascii);
  if (!value) return std::nullopt;
  return RoundHalfEven<std::int16_t>(*value);
}

template <>
std::optional<std::int32_t> WholeFromText<std::int32_t>(QStringView text, const QLocale& locale) {
  const auto ascii = LocaleNumberAscii(text, locale);
  if (!ascii) return std::nullopt;
  const auto value = DecimalValue(*ascii);
  if (!value) return std::nullopt;
  return RoundHalfEven<std::int32_t>(*value);
}

std::optional<float> SingleFromText(QStringView text, const QLocale& locale) {
  const auto ascii = LocaleNumberAscii(text, locale);
  if (!ascii) return std::nullopt;
  float value = 0;
  const char* first = ascii->data();
  const char* last = first + ascii->size();
  if (*first == '+') ++first;
  // Read straight into a single: rounding through a double first could land
  // on the other side of a halfway point.
  const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
  if (ec == std::errc()) return value;
  if (ec != std::errc::result_out_of_range) return std::nullopt;
  const auto asDouble = DecimalValue(*ascii);
  if (asDouble && std::fabs(*asDouble) < 1) return static_cast<float>(*asDouble);  // underflow reads as 0
  return std::nullopt;
}

std::optional<double> DoubleFromText(QStringView text, const QLocale& locale) {
  const auto ascii = LocaleNumberAscii(text, locale);
  if (!ascii) return std::nullopt;
  return DecimalValue(*ascii);
}

QString NumberText(std::int64_t value) {
  return value < 0 ? QString::number(value) : QStringLiteral(" ") + QString::number(value);
}
QString NumberText(double value) { return SignedText(value, 15, true, QLocale::c()); }
QString NumberText(float value) { return SignedText(value, 7, true, QLocale::c()); }

QString PlainNumberText(std::int64_t value) { return QString::number(value); }
QString PlainNumberText(double value, const QLocale& locale) { return SignedText(value, 15, false, locale); }
QString PlainNumberText(float value, const QLocale& locale) { return SignedText(value, 7, false, locale); }

}  // namespace velmora
