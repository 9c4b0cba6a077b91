#pragma once

// How far the composition search can still get from a partial sum, with
// mass and charge taken together: the rows k.. can add only the (mass,
// charge) pairs of the polygon spanned by their count ranges (a sum of
// segments, one per row). Interval bounds take mass and charge apart and
// keep the corners of a box that no composition reaches; the polygon cuts
// them off, and on wide count ranges, where nearly every whole point of the
// polygon of the right lattice class is some composition, it is close to
// exact at a few comparisons per test.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora::search_detail {

struct HullRow {
  std::int64_t lo = 0;
  std::int64_t span = 0;
  std::int64_t mass = 0;
  std::int64_t charge = 0;
};

// For every level k, within a budget of memory counted from the last level
// up, the polygon of the sums the rows k.. add. Its edges are the rows'
// steps in the order of their direction, and all levels share one tree of
// partial sums over that order, each level adding the part its row changes:
// a table of thousands of rows of as many directions keeps a polygon at
// every level in a few megabytes, and a test walks the tree once.
class ReachHulls {
 public:
  ReachHulls() = default;
  ReachHulls(const std::vector<HullRow>& rows, std::size_t budgetBytes);

  // Whether the level keeps a polygon.
  bool Has(std::size_t level) const { return level < levels_.size() && levels_[level].root >= 0; }
  // Whether one of the sorted targets at the charge number lies in the
  // polygon moved by (mass, charge) taken from it; true where the level
  // keeps no polygon.
  bool Test(std::size_t level, std::int64_t mass, std::int64_t charge, const std::vector<std::int64_t>& targets,
            std::int64_t chargeNumber) const;
  // The whole masses lo..hi that the level's polygon holds at the charge;
  // false when it holds none or the level keeps no polygon.
  bool MassesAt(std::size_t level, std::int64_t charge, std::int64_t& lo, std::int64_t& hi) const;
  // The step, pointing up in charge, of the rows that make the polygon's
  // edge at the charge on its side of most mass (right) or of least; false
  // where the level keeps no polygon or no row moves the charge.
  bool EdgeAt(std::size_t level, std::int64_t charge, bool right, std::int64_t& mass, std::int64_t& chargeStep) const;

 private:
  // The sums of the steps of a range of directions, and the parts of its
  // two halves (0 is the empty part).
  struct Node {
    std::int64_t mass = 0;
    std::int64_t charge = 0;
    std::int32_t left = 0;
    std::int32_t right = 0;
  };
  struct Level {
    std::int32_t root = -1;
    // The polygon's lowest corner on the left, and the length of its edge
    // along the mass axis (the rows that move the mass only).
    std::int64_t baseMass = 0;
    std::int64_t baseCharge = 0;
    std::int64_t levelMass = 0;
  };
  std::int32_t Insert(std::int32_t node, std::int32_t first, std::int32_t last, std::int32_t slot, std::int64_t mass,
                      std::int64_t charge);
  // The mass the steps in direction order add up to at charge u, rounded
  // down: the right chain of the polygon without its mass-axis edge.
  std::int64_t ChainMass(std::int32_t root, std::int64_t u) const;

  std::vector<Node> nodes_;
  std::vector<Level> levels_;
  std::int32_t slots_ = 0;
};

}  // namespace velmora::search_detail
