#include "reach_hull.h"

#include <algorithm>

namespace velmora::search_detail {
namespace {

// Cross products of sums over thousands of rows pass 64 bits.
__extension__ using Wide = __int128;

Wide FloorDiv(Wide a, Wide b) {
  const Wide q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
Wide CeilDiv(Wide a, Wide b) { return -FloorDiv(-a, b); }

struct Step {
  std::int64_t mass;
  std::int64_t charge;
};

// Steps pointing up in charge (or along the positive mass axis), ordered by
// angle from the positive mass axis.
bool TurnsLater(const Step& a, const Step& b) {
  return static_cast<Wide>(a.mass) * b.charge - static_cast<Wide>(a.charge) * b.mass > 0;
}

// The mass of the chain at the charge, between its corners at or below and
// above it; rounded inwards.
template <bool kLeft, class Point>
std::int64_t ChainMass(const std::vector<Point>& chain, std::int64_t charge) {
  auto above = std::upper_bound(chain.begin(), chain.end(), charge,
                                [](std::int64_t value, const Point& p) { return value < p.charge; });
  if (above == chain.end()) --above;
  if (above == chain.begin()) return chain.front().mass;
  const Point& high = *above;
  const Point& low = *(above - 1);
  if (high.charge == low.charge) return kLeft ? std::min(low.mass, high.mass) : std::max(low.mass, high.mass);
  const Wide numerator =
      static_cast<Wide>(high.mass - low.mass) * (charge - low.charge) + static_cast<Wide>(low.mass) * (high.charge - low.charge);
  const Wide denominator = high.charge - low.charge;
  return static_cast<std::int64_t>(kLeft ? CeilDiv(numerator, denominator) : FloorDiv(numerator, denominator));
}

}  // namespace

bool SumPolygon::MassesAt(std::int64_t charge, std::int64_t& lo, std::int64_t& hi) const {
  if (left_.empty() || charge < left_.front().charge || charge > left_.back().charge) return false;
  // At the lowest and highest charge a chain may have a level edge: the
  // left chain starts at its left end, the right chain at its right end.
  lo = ChainMass<true>(left_, charge);
  hi = ChainMass<false>(right_, charge);
  return lo <= hi;
}

ReachHulls::ReachHulls(const std::vector<HullRow>& rows, std::size_t cornerBudget) {
  polygons_.assign(rows.size() + 1, SumPolygon{});
  std::vector<Step> steps;  // sorted by TurnsLater
  Step level{0, 0};         // the sum of the levels' steps along the mass axis
  std::int64_t baseMass = 0, baseCharge = 0;
  std::size_t corners = 0;
  for (std::size_t k = rows.size() + 1; k-- > 0;) {
    if (k < rows.size()) {
      const HullRow& row = rows[k];
      baseMass += row.lo * row.mass;
      baseCharge += row.lo * row.charge;
      Step step{(row.span - 1) * row.mass, (row.span - 1) * row.charge};
      if (step.charge < 0 || (step.charge == 0 && step.mass < 0)) {
        // Turned to point up: the polygon starts where this row is at its
        // highest count instead.
        baseMass += step.mass;
        baseCharge += step.charge;
        step = {-step.mass, -step.charge};
      }
      if (step.charge == 0 && step.mass > 0) {
        level.mass += step.mass;
      } else if (step.charge > 0) {
        // Parallel steps make one longer edge: the polygon keeps a corner
        // per direction, not per row, however many rows the table has.
        const auto at = std::lower_bound(steps.begin(), steps.end(), step, TurnsLater);
        if (at != steps.end() && !TurnsLater(step, *at)) {
          at->mass += step.mass;
          at->charge += step.charge;
        } else {
          steps.insert(at, step);
        }
      }
    }
    corners += 2 * (steps.size() + 2);
    if (corners > cornerBudget) break;
    SumPolygon& polygon = polygons_[k];
    // Lowest charge: from (base) to (base + level) along the mass axis.
    // The right chain turns left as late as it can, the left chain as soon.
    polygon.right_.push_back({baseMass + level.mass, baseCharge});
    for (const Step& step : steps) {
      const auto& last = polygon.right_.back();
      polygon.right_.push_back({last.mass + step.mass, last.charge + step.charge});
    }
    polygon.left_.push_back({baseMass, baseCharge});
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
      const auto& last = polygon.left_.back();
      polygon.left_.push_back({last.mass + it->mass, last.charge + it->charge});
    }
  }
}

bool ReachHulls::Test(std::size_t level, std::int64_t mass, std::int64_t charge,
                      const std::vector<std::int64_t>& targets, std::int64_t chargeNumber) const {
  if (!Has(level)) return true;
  std::int64_t lo = 0, hi = 0;
  if (!polygons_[level].MassesAt(chargeNumber - charge, lo, hi)) return false;
  const auto first = std::lower_bound(targets.begin(), targets.end(), mass + lo);
  return first != targets.end() && *first <= mass + hi;
}

}  // namespace velmora::search_detail
