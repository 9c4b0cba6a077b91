#pragma once

// The rules by which the program turns texts into numbers and numbers into
// texts. Each window names the rule it applies; none restates one.
//
// Failures are values: a rule that can fail gives std::nullopt, and the caller
// reports it (see MessageTexts in message_texts.h).

#include <QLocale>
#include <QString>
#include <QStringView>

#include <concepts>
#include <cstdint>
#include <optional>

namespace velmora {

// Reads the number at the start of a text and never rejects a text: blanks,
// tabs and line feeds anywhere are dropped first, "&H"/"&O" open hexadecimal
// and octal whole numbers, "." is the decimal separator in every locale, and a
// text without a leading number gives 0. Fails only beyond the double range.
std::optional<double> LeadingNumber(QStringView text);

// Nearest whole number, halves to the even neighbour (2.5 gives 2, -2.5 gives
// -2): the rounding every count and mass of the program goes through. The
// range of a whole-number target is tested after rounding.
template <class Target>
std::optional<Target> RoundHalfEven(double value);
template <>
std::optional<std::int16_t> RoundHalfEven<std::int16_t>(double value);
template <>
std::optional<std::int32_t> RoundHalfEven<std::int32_t>(double value);
template <>
std::optional<double> RoundHalfEven<double>(double value);

// Reads the whole text as one number under the given locale (its decimal and
// thousands separators): white space around the number is ignored, anything
// else fails. The whole-number forms round halves to even and fail out of
// their range; SingleFromText fails beyond the single range.
template <class Target>
std::optional<Target> WholeFromText(QStringView text, const QLocale& locale = QLocale());
template <>
std::optional<std::int16_t> WholeFromText<std::int16_t>(QStringView text, const QLocale& locale);
template <>
std::optional<std::int32_t> WholeFromText<std::int32_t>(QStringView text, const QLocale& locale);
std::optional<float> SingleFromText(QStringView text, const QLocale& locale = QLocale());
// The same text as the nearest double: what SingleFromText reads, without
// its rounding to a single.
std::optional<double> DoubleFromText(QStringView text, const QLocale& locale = QLocale());

// Toward minus infinity, in the kind of the value.
inline float Floor(float value);
inline double Floor(double value);

// A number with a place for its sign: a blank before a value of zero or
// more, "-" before a negative one; "." always; no 0 before the point of a
// magnitude below 1 (" .5"). Singles keep 7 significant digits, doubles 15.
QString NumberText(std::int64_t value);
QString NumberText(double value);
QString NumberText(float value);
template <std::integral T>
QString NumberText(T value) { return NumberText(static_cast<std::int64_t>(value)); }

// A number without a place for its sign, with the locale's decimal separator
// and a 0 before it ("0.5"); a negative zero is "0".
QString PlainNumberText(std::int64_t value);
QString PlainNumberText(double value, const QLocale& locale = QLocale());
QString PlainNumberText(float value, const QLocale& locale = QLocale());
template <std::integral T>
QString PlainNumberText(T value) { return PlainNumberText(static_cast<std::int64_t>(value)); }

}  // namespace velmora

#include <cmath>

namespace velmora {
inline float Floor(float value) { return std::floor(value); }
inline double Floor(double value) { return std::floor(value); }
}  // namespace velmora
