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

struct Step {
  std::int64_t mass;
  std::int64_t charge;
};

// Steps pointing up in charge, ordered by angle from the positive mass axis.
bool TurnsLater(const Step& a, const Step& b) {
  return static_cast<Wide>(a.mass) * b.charge - static_cast<Wide>(a.charge) * b.mass > 0;
}

// A row's step over its whole count range, turned to point up (or along the
// positive mass axis), and the corner the polygon starts from for it.
Step UpStep(const HullRow& row, std::int64_t& baseMass, std::int64_t& baseCharge) {
  baseMass += row.lo * row.mass;
  baseCharge += row.lo * row.charge;
  Step step{(row.span - 1) * row.mass, (row.span - 1) * row.charge};
  if (step.charge < 0 || (step.charge == 0 && step.mass < 0)) {
    // The polygon starts where this row is at its highest count instead.
    baseMass += step.mass;
    baseCharge += step.charge;
    step = {-step.mass, -step.charge};
  }
  return step;
}

}  // namespace

ReachHulls::ReachHulls(const std::vector<HullRow>& rows, std::size_t budgetBytes) {
  levels_.assign(rows.size() + 1, Level{});
  // The directions of every row that moves the charge, in angle order;
  // parallel rows share one.
  std::vector<Step> directions;
  for (const HullRow& row : rows) {
    std::int64_t mass = 0, charge = 0;
    const Step step = UpStep(row, mass, charge);
    if (step.charge > 0) directions.push_back(step);
  }
  std::sort(directions.begin(), directions.end(), TurnsLater);
  directions.erase(std::unique(directions.begin(), directions.end(),
                               [](const Step& a, const Step& b) { return !TurnsLater(a, b) && !TurnsLater(b, a); }),
                   directions.end());
  slots_ = static_cast<std::int32_t>(std::max<std::size_t>(directions.size(), 1));
  nodes_.assign(1, Node{});

  std::int32_t root = 0;
  std::int64_t baseMass = 0, baseCharge = 0, levelMass = 0;
  for (std::size_t k = rows.size() + 1; k-- > 0;) {
    if (k < rows.size()) {
      const Step step = UpStep(rows[k], baseMass, baseCharge);
      if (step.charge == 0) {
        levelMass += step.mass;
      } else {
        const auto at = std::lower_bound(directions.begin(), directions.end(), step, TurnsLater);
        root = Insert(root, 0, slots_ - 1, static_cast<std::int32_t>(at - directions.begin()), step.mass, step.charge);
      }
    }
    if (nodes_.size() * sizeof(Node) > budgetBytes) break;
    levels_[k] = Level{root, baseMass, baseCharge, levelMass};
  }
}

std::int32_t ReachHulls::Insert(std::int32_t node, std::int32_t first, std::int32_t last, std::int32_t slot,
                                std::int64_t mass, std::int64_t charge) {
  // A new part for every range on the way to the slot; the parts off the way
  // are the earlier level's.
  Node made = nodes_[static_cast<std::size_t>(node)];
  made.mass += mass;
  made.charge += charge;
  if (first < last) {
    const std::int32_t middle = first + (last - first) / 2;
    if (slot <= middle) {
      made.left = Insert(made.left, first, middle, slot, mass, charge);
    } else {
      made.right = Insert(made.right, middle + 1, last, slot, mass, charge);
    }
  }
  nodes_.push_back(made);
  return static_cast<std::int32_t>(nodes_.size() - 1);
}

std::int64_t ReachHulls::ChainMass(std::int32_t root, std::int64_t u) const {
  std::int64_t mass = 0, charge = 0;
  std::int32_t node = root, first = 0, last = slots_ - 1;
  while (first < last) {
    const Node& at = nodes_[static_cast<std::size_t>(node)];
    const Node& left = nodes_[static_cast<std::size_t>(at.left)];
    const std::int32_t middle = first + (last - first) / 2;
    if (charge + left.charge >= u) {
      node = at.left;
      last = middle;
    } else {
      mass += left.mass;
      charge += left.charge;
      node = at.right;
      first = middle + 1;
    }
  }
  if (u == charge) return mass;
  // Part of the way along this direction's edge.
  const Node& edge = nodes_[static_cast<std::size_t>(node)];
  return mass + static_cast<std::int64_t>(FloorDiv(static_cast<Wide>(u - charge) * edge.mass, edge.charge));
}

bool ReachHulls::MassesAt(std::size_t level, std::int64_t charge, std::int64_t& lo, std::int64_t& hi) const {
  if (!Has(level)) return false;
  const Level& at = levels_[level];
  const Node& whole = nodes_[static_cast<std::size_t>(at.root)];
  const std::int64_t u = charge - at.baseCharge;
  if (u < 0 || u > whole.charge) return false;
  // The right chain holds the most mass at each charge; the left chain, by
  // the polygon's symmetry, is the right one read from the top down.
  hi = at.baseMass + at.levelMass + ChainMass(at.root, u);
  lo = at.baseMass + whole.mass - ChainMass(at.root, whole.charge - u);
  return lo <= hi;
}

bool ReachHulls::EdgeAt(std::size_t level, std::int64_t charge, bool right, std::int64_t& mass,
                        std::int64_t& chargeStep) const {
  if (!Has(level)) return false;
  const Level& at = levels_[level];
  const Node& whole = nodes_[static_cast<std::size_t>(at.root)];
  if (whole.charge == 0) return false;
  std::int64_t u = charge - at.baseCharge;
  if (!right) u = whole.charge - u;
  // The first direction whose edge ends at or above u (above the lowest
  // corner at u = 0).
  const std::int64_t wanted = std::clamp<std::int64_t>(u, 1, whole.charge);
  std::int64_t below = 0;
  std::int32_t node = at.root, first = 0, last = slots_ - 1;
  while (first < last) {
    const Node& here = nodes_[static_cast<std::size_t>(node)];
    const Node& left = nodes_[static_cast<std::size_t>(here.left)];
    const std::int32_t middle = first + (last - first) / 2;
    if (below + left.charge >= wanted) {
      node = here.left;
      last = middle;
    } else {
      below += left.charge;
      node = here.right;
      first = middle + 1;
    }
  }
  const Node& edge = nodes_[static_cast<std::size_t>(node)];
  mass = edge.mass;
  chargeStep = edge.charge;
  return edge.charge > 0;
}

bool ReachHulls::Test(std::size_t level, std::int64_t mass, std::int64_t charge,
                      const std::vector<std::int64_t>& targets, std::int64_t chargeNumber) const {
  if (!Has(level)) return true;
  std::int64_t lo = 0, hi = 0;
  if (!MassesAt(level, chargeNumber - charge, lo, hi)) return false;
  const auto first = std::lower_bound(targets.begin(), targets.end(), mass + lo);
  return first != targets.end() && *first <= mass + hi;
}

}  // namespace velmora::search_detail
