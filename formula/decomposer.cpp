#include "decomposer.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace velmora::formula {
namespace {

// Division rounding toward minus and plus infinity: window ends may be
// negative once the walked elements have taken their share.
std::int64_t FloorDiv(std::int64_t n, std::int64_t d) {
  const std::int64_t q = n / d;
  return (n % d != 0 && n < 0) ? q - 1 : q;
}
std::int64_t CeilDiv(std::int64_t n, std::int64_t d) {
  const std::int64_t q = n / d;
  return (n % d != 0 && n > 0) ? q + 1 : q;
}
std::int64_t FloorMod(std::int64_t n, std::int64_t d) {
  const std::int64_t r = n % d;
  return r < 0 ? r + d : r;
}

// Below this many counts of b, trying each is cheaper than the binary search.
constexpr std::int64_t kFewCounts = 16;

// The integer masses must stay well inside 64 bits: the window, the sums of
// the box and the products t*b all live there.
constexpr long double kLargestScaledMass = 4e18L;

}  // namespace

struct Decomposer::Search {
  const Decomposer& decomposer;
  MassWindow window;
  const StoppingVisitor& found;
  std::vector<int> shifted;  // counts above each minimum
  std::vector<int> counts;   // the counts handed to the visitor
  bool stopped = false;      // the visitor wants no more

  void Emit() {
    const std::size_t size = shifted.size();
    double mass = 0;
    for (std::size_t i = 0; i < size; ++i) {
      counts[i] = decomposer.ranges_[i].minimum + shifted[i];
      mass += counts[i] * decomposer.masses_[i];
    }
    // The exact check that drops what only the widened integer window let in.
    if (mass >= window.lowest && mass <= window.highest && !found(counts, mass)) stopped = true;
  }

  void Single(std::int64_t low, std::int64_t high) {
    const int e = decomposer.pairA_;
    const std::int64_t a = decomposer.scaled_[e];
    const std::int64_t first = std::max<std::int64_t>(0, CeilDiv(low, a));
    const std::int64_t last = std::min<std::int64_t>(decomposer.spans_[e], FloorDiv(high, a));
    for (std::int64_t n = first; n <= last && !stopped; ++n) {
      shifted[e] = static_cast<int>(n);
      Emit();
    }
  }

  // The counts of a and b that fill [low, high] exactly.
  void Pair(std::int64_t low, std::int64_t high) {
    const int ea = decomposer.pairA_;
    const int eb = decomposer.pairB_;
    const std::int64_t a = decomposer.scaled_[ea];
    const std::int64_t b = decomposer.scaled_[eb];
    const std::int64_t spanA = decomposer.spans_[ea];
    const std::int64_t firstT = std::max<std::int64_t>(0, CeilDiv(low - spanA * a, b));
    const std::int64_t lastT = std::min<std::int64_t>(decomposer.spans_[eb], FloorDiv(high, b));
    if (firstT > lastT) return;
    const auto tryCount = [&](std::int64_t t) {
      const std::int64_t rest = t * b;
      const std::int64_t firstN = std::max<std::int64_t>(0, CeilDiv(low - rest, a));
      const std::int64_t lastN = std::min<std::int64_t>(spanA, FloorDiv(high - rest, a));
      for (std::int64_t n = firstN; n <= lastN && !stopped; ++n) {
        shifted[eb] = static_cast<int>(t);
        shifted[ea] = static_cast<int>(n);
        Emit();
      }
    };
    const std::int64_t width = high - low;
    if (width >= a || lastT - firstT < kFewCounts) {
      for (std::int64_t t = firstT; t <= lastT && !stopped; ++t) tryCount(t);
      return;
    }
    // t*b + n*a lands in [low, high] for some n exactly when the residue of
    // t*b lies in [low mod a, low mod a + width], wrapping past a.
    const std::vector<Residue>& table = decomposer.residues_;
    const auto scan = [&](std::int64_t from, std::int64_t to) {
      auto it = std::lower_bound(table.begin(), table.end(), from,
                                 [](const Residue& r, std::int64_t value) { return r.residue < value; });
      for (; it != table.end() && it->residue <= to && !stopped; ++it) {
        if (it->count >= firstT && it->count <= lastT) tryCount(it->count);
      }
    };
    const std::int64_t start = FloorMod(low, a);
    const std::int64_t end = start + width;
    scan(start, std::min(end, a - 1));
    if (end >= a) scan(0, end - a);
  }

  void Walk(std::size_t depth, std::int64_t low, std::int64_t high) {
    if (depth == decomposer.walkOrder_.size()) {
      if (decomposer.pairB_ < 0) Single(low, high);
      else Pair(low, high);
      return;
    }
    const int e = decomposer.walkOrder_[depth];
    const std::int64_t mass = decomposer.scaled_[e];
    const std::int64_t first = std::max<std::int64_t>(0, CeilDiv(low - decomposer.restMaximum_[depth], mass));
    const std::int64_t last = std::min<std::int64_t>(decomposer.spans_[e], FloorDiv(high, mass));
    for (std::int64_t n = first; n <= last && !stopped; ++n) {
      shifted[e] = static_cast<int>(n);
      Walk(depth + 1, low - n * mass, high - n * mass);
    }
    shifted[e] = 0;
  }
};

Expected<Decomposer> Decomposer::Create(ElementRanges ranges) {
  if (ranges.empty()) return Failure{QStringLiteral("no elements given"), FailureKind::kInvalidInput};
  long double largest = 0;
  for (const ElementRange& range : ranges) {
    if (!range.element || range.minimum < 0 || range.maximum < range.minimum || range.element->monoisotopicMass <= 0) {
      return Failure{QStringLiteral("element ranges must be counts from 0 upwards"), FailureKind::kInvalidInput};
    }
    largest += static_cast<long double>(range.maximum) * range.element->monoisotopicMass * kScale;
  }
  if (largest > kLargestScaledMass) {
    return Failure{QStringLiteral("element ranges too large: the heaviest formula would weigh more than %1 Da")
                       .arg(static_cast<double>(kLargestScaledMass / kScale), 0, 'g', 3),
                   FailureKind::kRefused};
  }
  return Decomposer(std::move(ranges));
}

Decomposer::Decomposer(ElementRanges ranges) : ranges_(std::move(ranges)) {
  const int size = static_cast<int>(ranges_.size());
  for (const ElementRange& range : ranges_) {
    const double mass = range.element->monoisotopicMass;
    const std::int64_t scaled = std::llround(mass * kScale);
    masses_.push_back(mass);
    scaled_.push_back(scaled);
    spans_.push_back(range.maximum - range.minimum);
    scaledBase_ += range.minimum * scaled;
    roundingBound_ += range.maximum * std::abs(mass * kScale - static_cast<double>(scaled));
  }

  // The two elements with the widest count ranges are solved through the
  // residue table: walking them would cost the most.
  std::vector<int> order(size);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [this](int x, int y) {
    if (spans_[x] != spans_[y]) return spans_[x] > spans_[y];
    return scaled_[x] > scaled_[y];
  });
  if (size == 1) {
    pairA_ = order[0];
  } else {
    pairB_ = order[0];  // the widest range: one table entry per count
    pairA_ = order[1];
    walkOrder_.assign(order.begin() + 2, order.end());
    // Heavy elements first: they have the fewest counts that fit.
    std::stable_sort(walkOrder_.begin(), walkOrder_.end(), [this](int x, int y) { return scaled_[x] > scaled_[y]; });
  }

  std::int64_t rest = std::int64_t{spans_[pairA_]} * scaled_[pairA_];
  if (pairB_ >= 0) rest += std::int64_t{spans_[pairB_]} * scaled_[pairB_];
  restMaximum_.assign(walkOrder_.size(), 0);
  for (std::size_t depth = walkOrder_.size(); depth-- > 0;) {
    restMaximum_[depth] = rest;
    rest += std::int64_t{spans_[walkOrder_[depth]]} * scaled_[walkOrder_[depth]];
  }

  if (pairB_ >= 0) {
    const std::int64_t a = scaled_[pairA_];
    const std::int64_t b = scaled_[pairB_];
    residues_.reserve(spans_[pairB_] + 1);
    for (int t = 0; t <= spans_[pairB_]; ++t) residues_.push_back({FloorMod(t * b, a), t});
    std::sort(residues_.begin(), residues_.end(), [](const Residue& x, const Residue& y) {
      return x.residue != y.residue ? x.residue < y.residue : x.count < y.count;
    });
  }
}

void Decomposer::Decompose(MassWindow window, const Visitor& found) const {
  DecomposeWhile(window, [&found](std::span<const int> counts, double mass) {
    found(counts, mass);
    return true;
  });
}

void Decomposer::DecomposeWhile(MassWindow window, const StoppingVisitor& found) const {
  if (!(window.lowest <= window.highest)) return;
  // Two more units for the rounding of the window ends themselves.
  const double margin = roundingBound_ + 2;
  const double lowScaled = std::floor(window.lowest * kScale - margin);
  const double highScaled = std::ceil(window.highest * kScale + margin);
  const double top = static_cast<double>(kLargestScaledMass);
  if (highScaled < 0 || lowScaled > top) return;
  const std::int64_t low = static_cast<std::int64_t>(std::max(lowScaled, -top)) - scaledBase_;
  const std::int64_t high = static_cast<std::int64_t>(std::min(highScaled, top)) - scaledBase_;
  Search search{*this, window, found, std::vector<int>(ranges_.size(), 0), std::vector<int>(ranges_.size(), 0), false};
  search.Walk(0, low, high);
}

std::vector<int> Decomposer::DecomposeAll(MassWindow window) const {
  std::vector<int> all;
  Decompose(window, [&all](std::span<const int> counts, double) { all.insert(all.end(), counts.begin(), counts.end()); });
  return all;
}

std::size_t Decomposer::TableBytes() const {
  return residues_.capacity() * sizeof(Residue) +
         (masses_.capacity() + restMaximum_.capacity()) * sizeof(double) +
         scaled_.capacity() * sizeof(std::int64_t) + (spans_.capacity() + walkOrder_.capacity()) * sizeof(int);
}

}  // namespace velmora::formula
