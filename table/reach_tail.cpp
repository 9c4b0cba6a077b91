#include "reach_tail.h"

#include <algorithm>
#include <utility>

namespace velmora::search_detail {
namespace {

using Wide = ReachTail::Wide;

Wide FloorDiv(Wide a, Wide b) {
  const Wide q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
Wide CeilDiv(Wide a, Wide b) { return -FloorDiv(-a, b); }
Wide FloorMod(Wide a, Wide m) {
  const Wide r = a % m;
  return r < 0 ? r + m : r;
}
Wide Gcd(Wide a, Wide b) {
  if (a < 0) a = -a;
  if (b < 0) b = -b;
  while (b != 0) a = std::exchange(b, a % b);
  return a;
}
// The inverse of a modulo m, for a and m without a common factor; 0 for a
// modulus of 1.
Wide Inverse(Wide a, Wide m) {
  if (m == 1) return 0;
  Wide oldR = FloorMod(a, m), r = m, oldS = 1, s = 0;
  while (r != 0) {
    const Wide q = oldR / r;
    oldR = std::exchange(r, oldR - q * r);
    oldS = std::exchange(s, oldS - q * s);
  }
  return FloorMod(oldS, m);
}

// z * b = a modulo m as z = r mod m / g: g, m / g and the inverse that
// gives r.
void Congruence(Wide b, Wide m, Wide& g, Wide& reduced, Wide& inverse) {
  g = Gcd(FloorMod(b, m), m);
  if (g == 0) g = m;
  reduced = m / g;
  inverse = Inverse(b / g, reduced);
}

// The counts z with lo <= a - z * b <= hi narrow [zLo, zHi]; false when
// none is left.
bool Narrow(Wide a, Wide b, Wide lo, Wide hi, Wide& zLo, Wide& zHi) {
  if (b == 0) return a >= lo && a <= hi;
  if (b > 0) {
    zLo = std::max(zLo, CeilDiv(a - hi, b));
    zHi = std::min(zHi, FloorDiv(a - lo, b));
  } else {
    zLo = std::max(zLo, CeilDiv(a - lo, b));
    zHi = std::min(zHi, FloorDiv(a - hi, b));
  }
  return zLo <= zHi;
}

// A whole count (a / det) within 0..top.
bool WholeInRange(Wide a, Wide det, std::int64_t top) {
  if (a % det != 0) return false;
  const Wide x = a / det;
  return x >= 0 && x <= top;
}

}  // namespace

ReachTail::ReachTail(const std::vector<TailRow>& rows, std::int64_t chargeNumber) : chargeNumber_(chargeNumber) {
  levels_.assign(rows.size() + 1, Level{});
  std::vector<const TailRow*> moving;
  std::int64_t baseMass = 0, baseCharge = 0;
  for (std::size_t k = rows.size() + 1; k-- > 0;) {
    if (k < rows.size()) {
      const TailRow& row = rows[k];
      baseMass += row.lo * row.mass;
      baseCharge += row.lo * row.charge;
      if (row.span > 1 && (row.mass != 0 || row.charge != 0)) {
        if (moving.size() == 3) break;
        moving.push_back(&row);
        Tail tail;
        tail.moving = static_cast<int>(moving.size());
        // Put an independent pair first.
        std::vector<const TailRow*> order = moving;
        if (order.size() >= 2) {
          bool found = false;
          for (std::size_t i = 0; i < order.size() && !found; ++i) {
            for (std::size_t j = i + 1; j < order.size() && !found; ++j) {
              if (static_cast<Wide>(order[i]->mass) * order[j]->charge !=
                  static_cast<Wide>(order[j]->mass) * order[i]->charge) {
                std::swap(order[0], order[i]);
                std::swap(order[1], order[j]);
                found = true;
              }
            }
          }
          // Parallel steps: a line of sums, which this test leaves alone.
          if (!found) break;
        }
        for (std::size_t i = 0; i < order.size(); ++i) {
          tail.stepMass[i] = order[i]->mass;
          tail.stepCharge[i] = order[i]->charge;
          tail.top[i] = order[i]->span - 1;
          const std::int64_t m = tail.top[i] * tail.stepMass[i], q = tail.top[i] * tail.stepCharge[i];
          tail.massLo += std::min<std::int64_t>(m, 0);
          tail.massHi += std::max<std::int64_t>(m, 0);
          tail.chargeLo += std::min<std::int64_t>(q, 0);
          tail.chargeHi += std::max<std::int64_t>(q, 0);
        }
        if (order.size() >= 2) {
          tail.det = static_cast<Wide>(tail.stepMass[0]) * tail.stepCharge[1] -
                     static_cast<Wide>(tail.stepMass[1]) * tail.stepCharge[0];
        }
        if (order.size() == 3) {
          const Wide m3 = tail.stepMass[2], q3 = tail.stepCharge[2];
          tail.b1 = m3 * tail.stepCharge[1] - static_cast<Wide>(tail.stepMass[1]) * q3;
          tail.b2 = static_cast<Wide>(tail.stepMass[0]) * q3 - static_cast<Wide>(tail.stepCharge[0]) * m3;
          const Wide modulus = tail.det < 0 ? -tail.det : tail.det;
          Congruence(tail.b1, modulus, tail.g1, tail.m1, tail.inv1);
          Congruence(tail.b2, modulus, tail.g2, tail.m2, tail.inv2);
          tail.g12 = Gcd(tail.m1, tail.m2);
          tail.inv12 = Inverse(tail.m1 / tail.g12, tail.m2 / tail.g12);
          tail.lcm = tail.m1 / tail.g12 * tail.m2;
        }
        tails_.push_back(tail);
      }
    }
    if (moving.empty() && tails_.empty()) tails_.push_back(Tail{});
    levels_[k] = Level{static_cast<int>(tails_.size()) - 1, baseMass, baseCharge};
  }
}

bool ReachTail::Reaches(const Tail& tail, Wide dm, Wide dq) const {
  if (dm < tail.massLo || dm > tail.massHi || dq < tail.chargeLo || dq > tail.chargeHi) return false;
  switch (tail.moving) {
    case 0:
      return dm == 0 && dq == 0;
    case 1: {
      const std::int64_t m = tail.stepMass[0], q = tail.stepCharge[0];
      if (m != 0) {
        if (dm % m != 0) return false;
        const Wide x = dm / m;
        return dq == x * q && x >= 0 && x <= tail.top[0];
      }
      if (dm != 0 || dq % q != 0) return false;
      const Wide x = dq / q;
      return x >= 0 && x <= tail.top[0];
    }
    default:
      break;
  }
  const Wide a1 = dm * tail.stepCharge[1] - dq * tail.stepMass[1];
  const Wide a2 = dq * tail.stepMass[0] - dm * tail.stepCharge[0];
  if (tail.moving == 2) return WholeInRange(a1, tail.det, tail.top[0]) && WholeInRange(a2, tail.det, tail.top[1]);
  // Three rows: the counts z of the third that make the first two whole
  // and in range.
  if (FloorMod(a1, tail.g1) != 0 || FloorMod(a2, tail.g2) != 0) return false;
  const Wide r1 = FloorMod(FloorMod(a1 / tail.g1, tail.m1) * tail.inv1, tail.m1);
  const Wide r2 = FloorMod(FloorMod(a2 / tail.g2, tail.m2) * tail.inv2, tail.m2);
  if (FloorMod(r2 - r1, tail.g12) != 0) return false;
  const Wide step = tail.m2 / tail.g12;
  const Wide z0 = r1 + tail.m1 * FloorMod(FloorMod((r2 - r1) / tail.g12, step) * tail.inv12, step);
  Wide zLo = 0, zHi = tail.top[2];
  const Wide edge1 = tail.det * tail.top[0], edge2 = tail.det * tail.top[1];
  if (!Narrow(a1, tail.b1, std::min<Wide>(0, edge1), std::max<Wide>(0, edge1), zLo, zHi)) return false;
  if (!Narrow(a2, tail.b2, std::min<Wide>(0, edge2), std::max<Wide>(0, edge2), zLo, zHi)) return false;
  return zLo + FloorMod(z0 - zLo, tail.lcm) <= zHi;
}

bool ReachTail::Test(std::size_t level, std::int64_t mass, std::int64_t charge,
                     const std::vector<std::int64_t>& targets) const {
  if (!Has(level)) return true;
  const Level& at = levels_[level];
  const Tail& tail = tails_[static_cast<std::size_t>(at.tail)];
  const Wide dq = static_cast<Wide>(chargeNumber_) - charge - at.baseCharge;
  if (dq < tail.chargeLo || dq > tail.chargeHi) return false;
  const std::int64_t from = mass + at.baseMass;
  auto it = std::lower_bound(targets.begin(), targets.end(), from + tail.massLo);
  for (int tried = 0; it != targets.end() && *it <= from + tail.massHi; ++it, ++tried) {
    if (tried == kTargetsTried) return true;
    if (Reaches(tail, static_cast<Wide>(*it) - from, dq)) return true;
  }
  return false;
}

}  // namespace velmora::search_detail
