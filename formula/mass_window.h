#pragma once

// How far an observed mass may lie from a formula's theoretical mass. Errors
// are observed - theoretical; in ppm they are relative to the theoretical
// mass, so a formula at -4.9999 ppm and one at +4.9999 ppm both belong to a
// 5 ppm window.

#include "decomposer.h"
#include "tolerance.h"

namespace velmora::formula {

using chemistry::Tolerance;

// Every theoretical mass that the tolerance accepts for this observed mass
// (Tolerance::Accepts), and a hair more so that rounding never cuts a
// formula at the edge: callers keep what Accepts keeps.
inline MassWindow TheoreticalWindow(double observed, chemistry::Tolerance tolerance) {
  constexpr double kHair = 1e-12;
  if (tolerance.unit == chemistry::Tolerance::Unit::kDalton) {
    return {(observed - tolerance.value) * (1 - kHair), (observed + tolerance.value) * (1 + kHair)};
  }
  const double t = tolerance.value * 1e-6;
  const double highest = t < 1 ? observed / (1 - t) : observed * 1e6;
  return {observed / (1 + t) * (1 - kHair), highest * (1 + kHair)};
}

}  // namespace velmora::formula
