/*
 * Turns tolerance text into a number with a unit and tests masses against it. ParseTolerance cuts
 * the trimmed text where its leading digits and points end, then lets the unit decide how the
 * number is stored. An mDa value is stored in daltons, so Accepts and ToleranceText deal with two
 * units only.
 */
#include "tolerance.h"

#include <cmath>

namespace velmora::chemistry {
namespace {

QString NoErrorAllowed(QStringView text) {
  return QStringLiteral("\"%1\" allows no error at all; give more than 0").arg(text);
}

}  // namespace

// The limit is inclusive, and a ppm width is taken from the theoretical value, not the observed
// one.
bool Tolerance::Accepts(double observed, double theoretical) const {
  return std::abs(observed - theoretical) <= AbsoluteAt(theoretical);
}

Expected<Tolerance> ParseTolerance(QStringView whole) {
  const QStringView text = whole.trimmed();
  qsizetype unit_at = 0;
  while (unit_at < text.size() && (text[unit_at].isDigit() || text[unit_at] == u'.')) ++unit_at;
  const QStringView number = text.first(unit_at);
  const QStringView unit = text.sliced(unit_at).trimmed();
  // Both arguments go in with one call, so a %2 typed by the user stays text and is not replaced
  // by the reason.
  auto fail = [&](const QString& reason, FailureKind kind = FailureKind::kInvalidInput) {
    return Failure{QStringLiteral("The tolerance \"%1\" cannot be used: %2.").arg(text.toString(), reason), kind};
  };
  bool read = false;
  const double value = number.toDouble(&read);
  // A sign ends the scan at once, so "-5ppm" leaves an empty number and is refused here.
  if (!read) return fail(QStringLiteral("it must start with a number of zero or more"));
  Tolerance tolerance;
  if (unit.compare(u"ppm", Qt::CaseInsensitive) == 0) {
    tolerance = {value, Tolerance::Unit::kPpm};
  } else if (unit.compare(u"Da", Qt::CaseInsensitive) == 0) {
    tolerance = {value, Tolerance::Unit::kDalton};
  } else if (unit.compare(u"mDa", Qt::CaseInsensitive) == 0) {
    tolerance = {value / 1000, Tolerance::Unit::kDalton};
  } else if (unit.isEmpty()) {
    return fail(QStringLiteral("the unit is missing (ppm, Da or mDa)"));
  } else {
    return fail(QStringLiteral("\"%1\" is not a unit (ppm, Da or mDa)").arg(unit.toString()));
  }
  if (!std::isfinite(tolerance.value)) return fail(QStringLiteral("the number is too large"));
  // Tested after the unit, so a bare "0" is refused for its missing unit instead.
  if (!(tolerance.value > 0)) return Failure{NoErrorAllowed(text)};
  return tolerance;
}

QString NoErrorAllowedMessage(const Tolerance& tolerance) {
  return NoErrorAllowed(ToleranceText(tolerance));
}

QString ToleranceText(const Tolerance& tolerance) {
  return QString::number(tolerance.value, 'g', 12) + (tolerance.unit == Tolerance::Unit::kPpm ? QStringLiteral("ppm") : QStringLiteral("Da"));
}

}  // namespace velmora::chemistry
