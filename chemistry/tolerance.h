#pragma once

// How far an observed m/z may stand from a theoretical one: in parts per
// million of the theoretical value ("5ppm") or in absolute units ("0.005Da",
// "2mDa"). Every answer also carries its error both ways.

#include "expected.h"

#include <QString>
#include <QStringView>

namespace velmora::chemistry {

struct Tolerance {
  enum class Unit { kPpm, kDalton };
  double value = 5;  // the default: 5 ppm, what a calibrated Orbitrap or TOF holds
  Unit unit = Unit::kPpm;

  // The largest allowed absolute difference at this m/z.
  double AbsoluteAt(double mz) const { return unit == Unit::kPpm ? value * 1e-6 * mz : value; }
  bool Accepts(double observed, double theoretical) const;
};

// Reads "5ppm", "0.005Da", "2mDa" (white space between number and unit
// allowed, the unit's case ignored). A number without its unit is refused,
// since 5 ppm and 5 Da differ by a million, and so is a tolerance of 0.
Expected<Tolerance> ParseTolerance(QStringView text);

// Why a tolerance of 0 is refused, wherever it comes from: no measured peak
// is exact, so it would explain nothing.
QString NoErrorAllowedMessage(const Tolerance& tolerance);

// The tolerance as it is read back ("5ppm", "0.005Da").
QString ToleranceText(const Tolerance& tolerance);

// Signed errors, observed minus theoretical.
inline double ErrorPpm(double observed, double theoretical) { return (observed - theoretical) / theoretical * 1e6; }
inline double ErrorMilliDalton(double observed, double theoretical) { return (observed - theoretical) * 1e3; }

}  // namespace velmora::chemistry
