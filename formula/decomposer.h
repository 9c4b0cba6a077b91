#pragma once

// Every elemental formula whose monoisotopic mass lies in a mass window, for
// bounded counts of each element.
//
// The masses are scaled to integers (kScale units per dalton). A count vector
// whose real mass lies in the window has its integer mass within the window
// widened by the largest rounding error the counts can gather, so none is
// lost; every vector found in the widened window is then checked against the
// real masses, so none outside is kept.
//
// The search walks all elements but two with interval bounds (the remaining
// elements must still be able to fill the remaining window within their
// counts). The last two elements, a and b, are solved together through a
// residue table: for every count t of b, the residue of t*b modulo a, sorted.
// The counts of b that can complete a window [L, U] are exactly those whose
// residue lies in [L mod a, L mod a + (U - L)] (cyclically), found by binary
// search, so the cost follows the number of partial formulas that can still
// reach the window, not the box of counts. The table has one entry per count
// of b: its memory depends on the ranges, never on the mass or tolerance.

#include "element_ranges.h"
#include "expected.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace velmora::formula {

struct MassWindow {
  double lowest = 0;   // inclusive
  double highest = 0;  // inclusive
};

class Decomposer {
 public:
  // One unit of the integer masses is a nanodalton: rounding adds at most
  // half a nanodalton per atom, far below any tolerance a spectrometer needs.
  static constexpr double kScale = 1e9;

  // Fails for an empty alphabet or ranges so large that the scaled masses
  // would overflow.
  static Expected<Decomposer> Create(ElementRanges ranges);

  const ElementRanges& ranges() const { return ranges_; }

  // Calls found(counts, mass) for every count vector, in the order of the
  // ranges, whose real monoisotopic mass lies in the window.
  using Visitor = std::function<void(std::span<const int> counts, double mass)>;
  void Decompose(MassWindow window, const Visitor& found) const;

  // The same until found returns false: no vector is visited after that.
  using StoppingVisitor = std::function<bool(std::span<const int> counts, double mass)>;
  void DecomposeWhile(MassWindow window, const StoppingVisitor& found) const;

  // The count vectors of Decompose, one after another (ranges().size() each).
  std::vector<int> DecomposeAll(MassWindow window) const;

  // Bytes held by the tables, for the benchmark's memory figure.
  std::size_t TableBytes() const;

 private:
  struct Residue {
    std::int64_t residue;
    int count;
  };
  struct Search;

  explicit Decomposer(ElementRanges ranges);

  ElementRanges ranges_;
  std::vector<double> masses_;          // real masses, in the order of ranges_
  std::vector<std::int64_t> scaled_;    // integer masses, in the order of ranges_
  std::vector<int> spans_;              // maximum - minimum
  std::int64_t scaledBase_ = 0;         // integer mass of the minimum counts
  double roundingBound_ = 0;            // largest |real*kScale - integer| over the box
  // Order of the search: the walked elements, then a, then b.
  std::vector<int> walkOrder_;
  int pairA_ = -1;
  int pairB_ = -1;
  std::vector<std::int64_t> restMaximum_;  // per walked depth: the most the later elements can add
  std::vector<Residue> residues_;          // sorted by residue
};

}  // namespace velmora::formula
