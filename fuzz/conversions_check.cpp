#include "conversions.h"
#include "fuzz_checks.h"
#include "fuzz_input.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace velmora::fuzz {
namespace {

std::string Num(double value) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return buffer;
}

// Half-to-even rounding written out the long way, to hold the rule to.
double ReferenceHalfEven(double value) {
  const double below = std::floor(value);
  const double rest = value - below;  // exact: below and value share their binade or below is 0
  if (rest < 0.5) return below;
  if (rest > 0.5) return below + 1;
  return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

template <class Whole>
Fault CheckRounding(double value, const char* kind) {
  const auto got = RoundHalfEven<Whole>(value);
  std::optional<Whole> expected;
  if (!std::isnan(value)) {
    const double whole = ReferenceHalfEven(value);
    if (whole >= std::numeric_limits<Whole>::min() && whole <= std::numeric_limits<Whole>::max())
      expected = static_cast<Whole>(whole);
  }
  if (got != expected)
    return "RoundHalfEven<" + std::string(kind) + ">(" + Num(value) + ") gave " +
           (got ? std::to_string(*got) : "a failure") + ", expected " +
           (expected ? std::to_string(*expected) : "a failure");
  return std::nullopt;
}

Fault CheckRoundings(double value) {
  if (auto f = CheckRounding<std::int16_t>(value, "int16")) return f;
  if (auto f = CheckRounding<std::int32_t>(value, "int32")) return f;
  const auto asDouble = RoundHalfEven<double>(value);
  const double expected = std::isfinite(value) ? ReferenceHalfEven(value) : value;
  if (!asDouble || !(*asDouble == expected || (std::isnan(*asDouble) && std::isnan(expected))))
    return "RoundHalfEven<double>(" + Num(value) + ") gave " + (asDouble ? Num(*asDouble) : "a failure");
  return std::nullopt;
}

bool Close(double a, double b, double relative) { return a == b || std::fabs(a - b) <= relative * std::fabs(b); }

// True when the text, without its surrounding white space, is plain ASCII of
// the C locale's number form without thousands separators: then the leading
// number and the whole-text readers must agree on its value.
QString WithoutSurroundingSpace(const QString& text) {
  auto isSpace = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && isSpace(text[begin])) ++begin;
  while (end > begin && isSpace(text[end - 1])) --end;
  return text.sliced(begin, end - begin);
}

bool PlainCNumber(const QString& text) {
  const QString body = WithoutSurroundingSpace(text);
  if (body.isEmpty()) return false;
  for (QChar c : body) {
    const char16_t u = c.unicode();
    if (!((u >= u'0' && u <= u'9') || u == u'.' || u == u'+' || u == u'-' || u == u'e' || u == u'E')) return false;
  }
  return true;
}

// A double written with 15 significant digits reads back as itself or a
// neighbour. Near the top of the range the 15 digits may round beyond it.
Fault CheckDoubleTexts(double value) {
  const QString written = NumberText(value);
  const QString plain = PlainNumberText(value, QLocale::c());
  if (!std::isfinite(value) || std::fabs(value) >= 1e308) return std::nullopt;
  const auto back = LeadingNumber(written);
  if (!back || !Close(*back, value, 1e-14))
    return "LeadingNumber(NumberText(" + Num(value) + ") = " + Shown(written) + ") gave " +
           (back ? Num(*back) : "a failure");
  const auto plainBack = LeadingNumber(plain);
  if (!plainBack || !Close(*plainBack, value, 1e-14))
    return "LeadingNumber(PlainNumberText(" + Num(value) + ") = " + Shown(plain) + ") gave " +
           (plainBack ? Num(*plainBack) : "a failure");
  return std::nullopt;
}

// A single written with 7 significant digits reads back within a few units
// of the seventh digit, in the locale it was written for.
Fault CheckSingleTexts(float value, const QLocale& locale) {
  const QString plain = PlainNumberText(value, locale);
  const QString signedText = NumberText(value);
  if (!std::isfinite(value)) return std::nullopt;
  const auto back = SingleFromText(plain, locale);
  if (!back || !Close(*back, value, 1e-6))
    return "SingleFromText(PlainNumberText(" + Num(value) + ") = " + Shown(plain) + ", " +
           locale.name().toStdString() + ") gave " + (back ? Num(*back) : "a failure");
  const auto signedBack = SingleFromText(signedText, QLocale::c());
  if (!signedBack || !Close(*signedBack, value, 1e-6))
    return "SingleFromText(NumberText(" + Num(value) + ") = " + Shown(signedText) + ") gave " +
           (signedBack ? Num(*signedBack) : "a failure");
  return std::nullopt;
}

Fault CheckLeadingNumber(const QString& text) {
  const auto value = LeadingNumber(text);
  if (!value) return std::nullopt;  // beyond the double range: a clean failure
  if (!std::isfinite(*value)) return "LeadingNumber(" + Shown(text) + ") claimed success with " + Num(*value);
  if (auto f = CheckRoundings(*value)) return f;
  return CheckDoubleTexts(*value);
}

template <class Whole>
Fault CheckWhole(const QString& text, const QLocale& locale, const char* kind) {
  const auto value = WholeFromText<Whole>(text, locale);
  if (!value) return std::nullopt;
  const std::string where = "WholeFromText<" + std::string(kind) + ">(" + Shown(text) + ", " +
                            locale.name().toStdString() + ")";
  // A whole number written by either number text rule reads back unchanged.
  for (const QString& written : {PlainNumberText(*value), NumberText(*value)}) {
    const auto back = WholeFromText<Whole>(written, locale);
    if (back != value)
      return where + " gave " + std::to_string(*value) + ", whose text " + Shown(written) + " reads back as " +
             (back ? std::to_string(*back) : "a failure");
  }
  if (locale == QLocale::c() && PlainCNumber(text)) {
    const auto leading = LeadingNumber(WithoutSurroundingSpace(text));
    const auto rounded = leading ? RoundHalfEven<Whole>(*leading) : std::nullopt;
    if (rounded != value)
      return where + " gave " + std::to_string(*value) + " but the leading number of the same text rounds to " +
             (rounded ? std::to_string(*rounded) : "a failure");
  }
  return std::nullopt;
}

Fault CheckWholeKinds(const QString& text, const QLocale& locale) {
  if (auto f = CheckWhole<std::int16_t>(text, locale, "int16")) return f;
  if (auto f = CheckWhole<std::int32_t>(text, locale, "int32")) return f;
  // The two kinds read the same number; only the range differs.
  const auto narrow = WholeFromText<std::int16_t>(text, locale);
  const auto wide = WholeFromText<std::int32_t>(text, locale);
  const bool wideFitsNarrow = wide && *wide >= std::numeric_limits<std::int16_t>::min() &&
                              *wide <= std::numeric_limits<std::int16_t>::max();
  if (narrow.has_value() != wideFitsNarrow || (narrow && *narrow != *wide))
    return "WholeFromText(" + Shown(text) + ", " + locale.name().toStdString() + ") gave " +
           (narrow ? std::to_string(*narrow) : "a failure") + " as int16 but " +
           (wide ? std::to_string(*wide) : "a failure") + " as int32";
  return std::nullopt;
}

Fault CheckSingle(const QString& text, const QLocale& locale) {
  const auto value = SingleFromText(text, locale);
  if (!value) return std::nullopt;
  const std::string where = "SingleFromText(" + Shown(text) + ", " + locale.name().toStdString() + ")";
  if (!std::isfinite(*value)) return where + " claimed success with " + Num(*value);
  if (auto f = CheckSingleTexts(*value, locale)) return where + ": " + *f;
  if (locale == QLocale::c() && PlainCNumber(text)) {
    // Both readers take the nearest number: the single may differ from the
    // double rounded to single only by the double rounding, one unit.
    const auto leading = LeadingNumber(WithoutSurroundingSpace(text));
    if (!leading) return where + " gave " + Num(*value) + " but the leading number of the same text failed";
    const auto narrowed = static_cast<float>(*leading);
    if (!(*value == narrowed || std::nextafter(*value, narrowed) == narrowed))
      return where + " gave " + Num(*value) + " but the leading number of the same text is " + Num(*leading);
  }
  return std::nullopt;
}

}  // namespace

Fault CheckConversions(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return std::nullopt;
  const std::string_view rest = AsChars(data + 1, size - 1);
  const QString text = (data[0] & 1) ? Utf16Text(rest) : Utf8Text(rest);
  static const QLocale german(QLocale::German, QLocale::Germany);

  if (rest.size() >= sizeof(double)) {
    double raw = 0;
    std::memcpy(&raw, rest.data(), sizeof raw);
    if (auto f = CheckRoundings(raw)) return f;
    if (auto f = CheckDoubleTexts(raw)) return f;
    float rawSingle = 0;
    std::memcpy(&rawSingle, rest.data(), sizeof rawSingle);
    if (auto f = CheckSingleTexts(rawSingle, QLocale::c())) return f;
    if (auto f = CheckSingleTexts(rawSingle, german)) return f;
  }
  if (auto f = CheckLeadingNumber(text)) return f;
  for (const QLocale& locale : {QLocale::c(), german}) {
    if (auto f = CheckWholeKinds(text, locale)) return f;
    if (auto f = CheckSingle(text, locale)) return f;
  }
  return std::nullopt;
}

}  // namespace velmora::fuzz
