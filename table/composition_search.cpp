#include "composition_search.h"

#include "conversions.h"
#include "fit_lines.h"
#include "ordered_work.h"
#include "reach_grid.h"
#include "reach_hull.h"
#include "reach_lattice.h"
#include "reach_tail.h"
#include "search_progress_meter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <utility>

namespace velmora {

using search_detail::Box;
using search_detail::FitLines;
using search_detail::ProgressMeter;
using search_detail::ReachGrid;

namespace {

// Mass and charge sums stay far below 2^53 (32767 rows of 16-bit values
// times 16-bit counts), so a double compares equal to a sum only when it is
// a whole number of at most this magnitude.
constexpr double kExactWholeLimit = 9007199254740992.0;  // 2^53

// Observed values spanning less than this are found by direct index.
constexpr std::int64_t kDirectTargetRange = std::int64_t{1} << 20;

std::optional<std::int64_t> ComparableWhole(double value) {
  if (!(std::fabs(value) <= kExactWholeLimit) || std::floor(value) != value) return std::nullopt;
  return static_cast<std::int64_t>(value);
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }

// Narrows [lo, hi] to the counts c with low <= base + step * c <= high.
void NarrowCounts(std::int64_t base, std::int64_t step, std::int64_t low, std::int64_t high, std::int64_t& lo,
                  std::int64_t& hi) {
  if (step == 0) {
    if (base < low || base > high) hi = lo - 1;
    return;
  }
  if (step > 0) {
    lo = std::max(lo, CeilDiv(low - base, step));
    hi = std::min(hi, FloorDiv(high - base, step));
  } else {
    lo = std::max(lo, CeilDiv(high - base, step));
    hi = std::min(hi, FloorDiv(low - base, step));
  }
}

struct RowData {
  std::int64_t lo = 0;
  std::int64_t hi = 0;
  std::int64_t mass = 0;
  std::int64_t charge = 0;
};

// Where the pairs that a row must reach stand: a grid read at an offset, so
// that a row that adds nothing, or always the same amount, shares the grid
// of the row after it.
struct ReachView {
  const ReachGrid* grid = nullptr;
  std::int64_t massOffset = 0;
  std::int64_t chargeOffset = 0;
  bool Test(std::int64_t mass, std::int64_t charge) const {
    return grid->Test(mass + massOffset, charge + chargeOffset);
  }
};

// The state of one depth-first walk over the counts: the counts entered,
// the sums they make, the lines of the fits and where they go.
struct Walk {
  Walk(const SpeciesTable& table, CompositionSink& sink) : lines(table), sink(&sink) {}
  FitLines lines;
  CompositionSink* sink;
  SearchSummary summary;
  std::vector<std::int64_t> counts;
  std::vector<std::int64_t> lowestCounts;
  std::vector<std::int64_t> massSums;
  std::vector<std::int64_t> chargeSums;
  std::vector<std::int64_t> speciesCounts;
  std::optional<ProgressMeter> progress;  // made as the enumeration begins
  std::uint32_t tick = 0;
  // A chunk of the walk keeps each row r below pinLo.size() to the counts
  // pinLo[r]..pinHi[r].
  std::vector<std::int64_t> pinLo;
  std::vector<std::int64_t> pinHi;
  const std::atomic<bool>* alsoStop = nullptr;  // calls a chunk off
  const std::atomic<bool>* full = nullptr;      // the chunk holds all it may
  bool quiet = false;                           // reports no progress
  // Where the progress goes, when not to the search's own report.
  const std::function<void(const SearchProgress&)>* report = nullptr;
  // Since when output lines wait in the walk's block, as a tick first saw them.
  std::optional<std::chrono::steady_clock::time_point> heldSince;
};

const std::function<void(const SearchProgress&)> kNoReport;

// A part of the walk: rows 0..lo.size()-1 kept to lo[r]..hi[r], and its
// share of the box of counts.
struct Chunk {
  std::vector<std::int64_t> lo;
  std::vector<std::int64_t> hi;
  double share = 0;
};

// The lines of one chunk, as its walk gave them.
struct ChunkLines {
  std::size_t chunk = 0;
  SearchSummary summary;
  QByteArray results;  // the result lines, one after another
  std::vector<qsizetype> resultEnds;
  QByteArray output;  // the output lines
  bool full = false;  // cut short at the most a chunk may hold
};

// The storage of the chunks' lines, used again once they are handed on:
// a listing of millions of lines then takes no new memory from the system.
class ChunkStorage {
 public:
  ChunkLines Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (kept_.empty()) return {};
    ChunkLines lines = std::move(kept_.back());
    kept_.pop_back();
    return lines;
  }
  void Keep(ChunkLines lines) {
    lines.results.resize(0);
    lines.resultEnds.clear();
    lines.output.resize(0);
    lines.full = false;
    std::lock_guard<std::mutex> lock(mutex_);
    kept_.push_back(std::move(lines));
  }

 private:
  std::mutex mutex_;
  std::vector<ChunkLines> kept_;
};

// Takes the lines of a chunk in the forms the search's own sink takes, up
// to the most bytes a chunk may hold: then it says so, and the walk of the
// chunk stops.
class ChunkSink : public CompositionSink {
 public:
  ChunkSink(const CompositionSink& real, std::size_t most) : resultLines_(real.TakesResultLines()), most_(most) {}
  void Into(ChunkLines& lines) {
    lines_ = &lines;
    full_.store(false, std::memory_order_relaxed);
  }
  const std::atomic<bool>& full() const { return full_; }
  void ResultLine(QByteArrayView line) override {
    lines_->results.append(line);
    lines_->resultEnds.push_back(lines_->results.size());
    Grew();
  }
  void OutputLine(QStringView) override {}  // the lines come in blocks
  bool TakesOutputBlocks() const override { return true; }
  void OutputBlock(QByteArrayView lines) override {
    lines_->output.append(lines);
    Grew();
  }
  bool TakesResultLines() const override { return resultLines_; }

 private:
  void Grew() {
    if (static_cast<std::size_t>(lines_->results.size() + lines_->output.size()) < most_) return;
    lines_->full = true;
    full_.store(true, std::memory_order_relaxed);
  }
  bool resultLines_;
  std::size_t most_;
  ChunkLines* lines_ = nullptr;
  std::atomic<bool> full_{false};
};

class CompositionSearch {
 public:
  CompositionSearch(const SpeciesTable& table, const SearchInputs& inputs, CompositionSink& sink,
                    const SearchOptions& options)
      : table_(table), inputs_(inputs), sink_(sink), options_(options) {
    rows_.reserve(table.rows.size());
    for (const AdductSpecies& species : table.rows)
      rows_.push_back({species.minCount, species.maxCount, species.mass, species.charge});
  }

  SearchSummary Run() {
    if (rows_.empty() || !PrepareTargets()) return summary_;
    for (const RowData& row : rows_) {
      if (row.lo > row.hi) return summary_;
    }
    if (!PrepareBounds()) return summary_;
    // The projections are cheap and often prove at once that nothing fits
    // (even masses and an odd observed one): then no exact table is built.
    BuildProjections();
    if (!RowZeroCanEnter()) return summary_;
    BuildTables();
    if (summary_.stopped) return summary_;
    Walk walk(table_, sink_);
    PrepareWalk(walk, sink_);
    if (options_.workers > 1 && sink_.TakesOutputBlocks() && PlanChunks()) {
      EnumerateInChunks(walk);
    } else {
      Enumerate(walk);
      walk.lines.Flush(sink_);
      Add(walk.summary);
    }
    return summary_;
  }

 private:
  // The whole-numbered observed values, each with its pieces in text order.
  bool PrepareTargets() {
    const std::optional<std::int64_t> charge = ComparableWhole(inputs_.chargeNumber);
    if (!charge) return false;
    chargeNumber_ = *charge;
    std::vector<std::pair<std::int64_t, int>> wholes;
    for (std::size_t i = 0; i < inputs_.pieces.size(); ++i) {
      if (const auto value = ComparableWhole(inputs_.pieces[i].value)) wholes.emplace_back(*value, static_cast<int>(i));
    }
    if (wholes.empty()) return false;
    std::stable_sort(wholes.begin(), wholes.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [value, piece] : wholes) {
      if (targetValues_.empty() || targetValues_.back() != value) {
        targetValues_.push_back(value);
        targetStarts_.push_back(static_cast<int>(targetPieces_.size()));
      }
      targetPieces_.push_back(piece);
    }
    targetStarts_.push_back(static_cast<int>(targetPieces_.size()));
    if (targetValues_.back() - targetValues_.front() < kDirectTargetRange) {
      targetByMass_.assign(static_cast<std::size_t>(targetValues_.back() - targetValues_.front() + 1), -1);
      for (std::size_t i = 0; i < targetValues_.size(); ++i) {
        targetByMass_[static_cast<std::size_t>(targetValues_[i] - targetValues_.front())] = static_cast<int>(i);
      }
    }
    limitPlusOne_ = inputs_.typeLimit + 1;
    return true;
  }

  // Interval bounds: the sums that rows 0..k-1 can make, and the window that
  // the partial sums after them must lie in for rows k..n to reach a target.
  bool PrepareBounds() {
    const std::size_t levels = rows_.size() + 1;
    domains_.assign(levels, Box{});
    std::vector<Box> prefix(levels), suffix(levels);
    prefix[0] = Box{0, 0, 0, 0};
    for (std::size_t r = 0; r < rows_.size(); ++r) {
      const RowData& row = rows_[r];
      const std::int64_t m1 = row.mass * row.lo, m2 = row.mass * row.hi;
      const std::int64_t q1 = row.charge * row.lo, q2 = row.charge * row.hi;
      prefix[r + 1] = {prefix[r].massLo + std::min(m1, m2), prefix[r].massHi + std::max(m1, m2),
                       prefix[r].chargeLo + std::min(q1, q2), prefix[r].chargeHi + std::max(q1, q2)};
    }
    suffix[levels - 1] = Box{0, 0, 0, 0};
    for (std::size_t r = rows_.size(); r-- > 0;) {
      const RowData& row = rows_[r];
      const std::int64_t m1 = row.mass * row.lo, m2 = row.mass * row.hi;
      const std::int64_t q1 = row.charge * row.lo, q2 = row.charge * row.hi;
      suffix[r] = {suffix[r + 1].massLo + std::min(m1, m2), suffix[r + 1].massHi + std::max(m1, m2),
                   suffix[r + 1].chargeLo + std::min(q1, q2), suffix[r + 1].chargeHi + std::max(q1, q2)};
    }
    const std::int64_t lowest = targetValues_.front();
    const std::int64_t highest = targetValues_.back();
    for (std::size_t k = 0; k < levels; ++k) {
      const Box window{lowest - suffix[k].massHi, highest - suffix[k].massLo, chargeNumber_ - suffix[k].chargeHi,
                       chargeNumber_ - suffix[k].chargeLo};
      domains_[k] = search_detail::Intersection(window, prefix[k]);
      // No partial sum at this level can complete to a fit.
      if (domains_[k].Empty()) return false;
    }
    return true;
  }

  // Mass and charge alone, the lattice of the steps, the polygon of the
  // count ranges, level by level, for the rows above the exact tables, and
  // the exact reach of the last three rows that move the sums.
  void BuildProjections() {
    const std::size_t levels = rows_.size() + 1;
    std::vector<search_detail::LineRow> massRows, chargeRows;
    std::vector<search_detail::LatticeRow> latticeRows;
    std::vector<search_detail::HullRow> hullRows;
    std::vector<search_detail::TailRow> tailRows;
    std::vector<search_detail::ReachLines::Range> massDomains, chargeDomains;
    for (const RowData& row : rows_) {
      massRows.push_back({row.lo, row.hi - row.lo + 1, row.mass});
      chargeRows.push_back({row.lo, row.hi - row.lo + 1, row.charge});
      latticeRows.push_back({row.lo, row.hi - row.lo + 1, row.mass, row.charge});
      hullRows.push_back({row.lo, row.hi - row.lo + 1, row.mass, row.charge});
      tailRows.push_back({row.lo, row.hi - row.lo + 1, row.mass, row.charge});
    }
    for (std::size_t k = 0; k < levels; ++k) {
      massDomains.push_back({domains_[k].massLo, domains_[k].massHi});
      chargeDomains.push_back({domains_[k].chargeLo, domains_[k].chargeHi});
    }
    const double budget = static_cast<double>(options_.projectionBudgetBytes);
    massLines_ = search_detail::ReachLines(massRows, massDomains, targetValues_, budget * 7 / 8);
    chargeLines_ = search_detail::ReachLines(chargeRows, chargeDomains, {chargeNumber_}, budget / 8);
    stepClasses_ = search_detail::ReachClasses(latticeRows, targetValues_, chargeNumber_);
    hulls_ = search_detail::ReachHulls(hullRows, options_.projectionBudgetBytes / 2);
    // A few words a level: no budget keeps none, like the other sets.
    if (options_.projectionBudgetBytes > 0) tail_ = search_detail::ReachTail(tailRows, chargeNumber_);
    BuildEdgeLine(budget / 4);
    projected_.assign(levels, false);
    for (std::size_t k = 0; k < levels; ++k) {
      projected_[k] = massLines_.Prunes(k) || chargeLines_.Prunes(k) || stepClasses_.Prunes(k) || hulls_.Has(k) ||
                      tail_.Has(k) || edgeLine_.Prunes(k);
    }
  }

  // Near an edge of the polygon the sums are sparse: few counts of each row
  // keep a composition that close to it. Measured across the edge, by the
  // weight w = b * mass - a * charge of the edge's direction (a, b), every
  // row gives up some of its largest weight, and together they give up
  // exactly what the observed mass lies inside the edge. The weights the
  // rows can still give up are a set of one coordinate as narrow as that
  // slack, exact where the mass and charge sets, thousands of times wider,
  // are coarse. Kept for one observed mass.
  void BuildEdgeLine(double budgetBytes) {
    if (targetValues_.size() != 1 || !hulls_.Has(0) || budgetBytes <= 0) return;
    const std::int64_t target = targetValues_.front();
    std::int64_t lo = 0, hi = 0;
    if (!hulls_.MassesAt(0, chargeNumber_, lo, hi)) return;
    const bool right = hi - target <= target - lo;
    std::int64_t a = 0, b = 0;
    if (!hulls_.EdgeAt(0, chargeNumber_, right, a, b)) return;
    const std::int64_t g = std::gcd(a < 0 ? -a : a, b);
    edgeMass_ = (right ? b : -b) / g;
    edgeCharge_ = (right ? -a : a) / g;
    // The largest weight of every row, and the slack: how far the observed
    // mass lies inside the edge.
    std::vector<Wide> most(rows_.size() + 1, 0);
    for (std::size_t r = 0; r < rows_.size(); ++r) {
      const Wide w = Weight(rows_[r].mass, rows_[r].charge);
      most[r + 1] = most[r] + std::max(w * rows_[r].lo, w * rows_[r].hi);
    }
    const Wide slack = most.back() - Weight(target, chargeNumber_);
    if (slack < 0 || slack > kEdgeSlackLimit) return;
    std::vector<search_detail::LineRow> lineRows;
    std::vector<search_detail::ReachLines::Range> lineDomains;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
      const RowData& row = rows_[r];
      const auto w = static_cast<std::int64_t>(Weight(row.mass, row.charge));
      std::int64_t first = row.lo, last = row.hi;
      // Only the counts within the slack of the row's largest weight.
      if (w > 0) first = std::max(first, last - static_cast<std::int64_t>(slack / w));
      if (w < 0) last = std::min(last, first + static_cast<std::int64_t>(slack / -w));
      lineRows.push_back({first, last - first + 1, w});
    }
    for (std::size_t k = 0; k <= rows_.size(); ++k)
      lineDomains.push_back({static_cast<std::int64_t>(most[k] - slack), static_cast<std::int64_t>(most[k])});
    edgeLine_ = search_detail::ReachLines(lineRows, lineDomains, {static_cast<std::int64_t>(most.back() - slack)},
                                          budgetBytes);
  }

  __extension__ using Wide = __int128;
  // Slacks past this keep no edge line: the observed mass lies deep inside
  // the polygon, where the sums are dense.
  static constexpr Wide kEdgeSlackLimit = Wide{1} << 40;

  Wide Weight(std::int64_t mass, std::int64_t charge) const {
    return static_cast<Wide>(edgeMass_) * mass + static_cast<Wide>(edgeCharge_) * charge;
  }
  bool EdgeLineAllows(std::size_t level, std::int64_t mass, std::int64_t charge) const {
    if (!edgeLine_.Prunes(level)) return true;
    const Wide w = Weight(mass, charge);
    if (w < INT64_MIN || w > INT64_MAX) return false;
    return edgeLine_.Test(level, static_cast<std::int64_t>(w));
  }

  bool ProjectionsAllow(std::size_t level, std::int64_t mass, std::int64_t charge) const {
    return massLines_.Test(level, mass) && chargeLines_.Test(level, charge) && EdgeLineAllows(level, mass, charge) &&
           stepClasses_.Test(level, mass, charge) && hulls_.Test(level, mass, charge, targetValues_, chargeNumber_) &&
           tail_.Test(level, mass, charge, targetValues_);
  }

  // Whether some count of row 0 leads anywhere by the projections.
  bool RowZeroCanEnter() {
    const RowData& row = rows_[0];
    std::int64_t lo = row.lo, hi = row.hi;
    NarrowCounts(0, row.mass, domains_[1].massLo, domains_[1].massHi, lo, hi);
    NarrowCounts(0, row.charge, domains_[1].chargeLo, domains_[1].chargeHi, lo, hi);
    if (!projected_[1]) return lo <= hi;
    for (std::int64_t count = hi; count >= lo; --count) {
      if (ProjectionsAllow(1, row.mass * count, row.charge * count)) return true;
    }
    return false;
  }

  bool StopRequested() const { return options_.stop && options_.stop->load(std::memory_order_relaxed); }
  // A walk of one chunk ends also when the chunks are called off.
  bool Stopped(const Walk& w) const {
    return StopRequested() || (w.alsoStop && w.alsoStop->load(std::memory_order_relaxed)) ||
           (w.full && w.full->load(std::memory_order_relaxed));
  }
  bool StopRequestedAfterLeaf(Walk& w) const {
    if (!Stopped(w)) return false;
    w.summary.stopped = true;
    return true;
  }

  // Exact reachability from the last row backwards, as far as the budget
  // allows; views_[k] answers for the partial sums after rows 0..k-1.
  void BuildTables() {
    const std::size_t levels = rows_.size() + 1;
    views_.assign(levels, ReachView{});
    firstTabulated_ = levels;
    double budget = static_cast<double>(options_.tableBudgetBytes);
    const Box& last = domains_[levels - 1];
    if (last.GridBytes() > budget) return;
    auto targets = std::make_unique<ReachGrid>(last);
    for (std::int64_t value : targetValues_) targets->Set(value, chargeNumber_);
    budget -= static_cast<double>(targets->Bytes());
    views_[levels - 1] = ReachView{targets.get(), 0, 0};
    grids_.push_back(std::move(targets));
    firstTabulated_ = levels - 1;
    for (std::size_t r = rows_.size(); r-- > 0;) {
      if (StopRequested()) {
        summary_.stopped = true;
        return;
      }
      const RowData& row = rows_[r];
      const ReachView& next = views_[r + 1];
      const std::int64_t span = row.hi - row.lo + 1;
      if ((row.mass == 0 && row.charge == 0) || span == 1) {
        // Every count moves the sums by the same amount: the set is the next
        // one, moved back by it.
        views_[r] = ReachView{next.grid, next.massOffset + row.mass * row.lo, next.chargeOffset + row.charge * row.lo};
      } else {
        std::optional<ReachGrid> grid = search_detail::SweepRow(*next.grid, next.massOffset, next.chargeOffset,
                                                                domains_[r], row.lo, span, row.mass, row.charge,
                                                                budget);
        if (!grid) break;
        budget -= static_cast<double>(grid->Bytes());
        grids_.push_back(std::make_unique<ReachGrid>(std::move(*grid)));
        views_[r] = ReachView{grids_.back().get(), 0, 0};
      }
      firstTabulated_ = r;
    }
    summary_.tabulatedRows = static_cast<std::int64_t>(levels - std::max<std::size_t>(firstTabulated_, 1));
  }

  // The counts of row r worth entering, given the sums of rows 0..r-1: those
  // that keep the sums inside the window of the next level.
  void EnterRow(Walk& w, std::size_t r) const {
    const RowData& row = rows_[r];
    std::int64_t lo = row.lo, hi = row.hi;
    const Box& next = domains_[r + 1];
    NarrowCounts(w.massSums[r], row.mass, next.massLo, next.massHi, lo, hi);
    NarrowCounts(w.chargeSums[r], row.charge, next.chargeLo, next.chargeHi, lo, hi);
    if (r < w.pinLo.size()) {
      lo = std::max(lo, w.pinLo[r]);
      hi = std::min(hi, w.pinHi[r]);
    }
    w.counts[r] = hi + 1;
    w.lowestCounts[r] = lo;
  }

  void Enumerate(Walk& w) const {
    const std::size_t n = rows_.size() - 1;
    const std::size_t levels = rows_.size() + 1;
    w.counts.assign(rows_.size(), 0);
    w.lowestCounts.assign(rows_.size(), 0);
    w.massSums.assign(levels, 0);
    w.chargeSums.assign(levels, 0);
    w.speciesCounts.assign(levels, 0);
    w.lines.Start();
    std::vector<ProgressMeter::Span> spans;
    spans.reserve(rows_.size());
    for (const RowData& row : rows_) spans.push_back({row.lo, row.hi});
    w.progress.emplace(spans, w.quiet ? kNoReport : w.report ? *w.report : options_.progress);

    if (n == 0) {
      EnterRow(w, 0);
      LeafRow(w);
      return;
    }
    std::size_t r = 0;
    EnterRow(w, 0);
    while (true) {
      if ((++w.tick & 1023U) == 0) {
        if (Stopped(w)) {
          w.summary.stopped = true;
          return;
        }
        Tick(w, r);
      }
      const RowData& row = rows_[r];
      std::int64_t count = w.counts[r] - 1;
      const std::int64_t lowest = w.lowestCounts[r];
      if (r + 1 >= firstTabulated_) {
        const ReachView& next = views_[r + 1];
        while (count >= lowest && !next.Test(w.massSums[r] + row.mass * count, w.chargeSums[r] + row.charge * count)) {
          --count;
        }
      } else if (projected_[r + 1]) {
        while (count >= lowest &&
               !ProjectionsAllow(r + 1, w.massSums[r] + row.mass * count, w.chargeSums[r] + row.charge * count)) {
          --count;
        }
      }
      if (count < lowest) {
        if (r == 0) break;
        --r;
        continue;
      }
      w.counts[r] = count;
      ++w.summary.nodesVisited;
      w.massSums[r + 1] = w.massSums[r] + row.mass * count;
      w.chargeSums[r + 1] = w.chargeSums[r] + row.charge * count;
      w.speciesCounts[r + 1] = w.speciesCounts[r] + (count != 0 ? 1 : 0);
      w.lines.SetTerm(r, count);
      if (w.progress->CountsAt(r)) w.progress->AtCount(r, w.counts, w.summary);
      EnterRow(w, r + 1);
      if (r + 1 < n) {
        ++r;
      } else if (!LeafRow(w)) {
        return;
      }
    }
  }

  // Now and then in a walk: the progress, and the output lines that have
  // waited long enough in a block not yet full, so that a sparse listing
  // shows its lines soon after they are found. Only a walk that writes
  // into the search's own sink hands them on; the clock is read here, a
  // tick in 1024 steps, only while lines wait.
  void Tick(Walk& w, std::size_t r) const {
    w.progress->NowAndThen(r, w.counts, w.summary);
    if (w.quiet || w.sink != &sink_) return;
    if (!w.lines.HoldsOutput()) {
      w.heldSince.reset();
      return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!w.heldSince) {
      w.heldSince = now;
    } else if (now - *w.heldSince >= options_.outputWait) {
      w.lines.Flush(sink_);
      sink_.OutputDue();
      w.heldSince.reset();
    }
  }

  // The last row, counted down in one go: each count that passes completes
  // a composition. False when the search was stopped.
  bool LeafRow(Walk& w) const {
    const std::size_t n = rows_.size() - 1;
    const RowData& row = rows_[n];
    const std::int64_t lowest = w.lowestCounts[n];
    const bool tabulated = n + 1 >= firstTabulated_;
    const ReachView next = tabulated ? views_[n + 1] : ReachView{};
    const std::int64_t baseMass = w.massSums[n];
    const std::int64_t baseCharge = w.chargeSums[n];
    const std::int64_t baseSpecies = w.speciesCounts[n];
    const bool reportsProgress = w.progress->CountsAt(n);
    std::int64_t completed = 0;
    for (std::int64_t count = w.counts[n] - 1; count >= lowest; --count) {
      const std::int64_t mass = baseMass + row.mass * count;
      const std::int64_t charge = baseCharge + row.charge * count;
      if (tabulated && !next.Test(mass, charge)) continue;
      ++completed;
      if (reportsProgress) {
        w.counts[n] = count;
        w.progress->AtCount(n, w.counts, w.summary);
      }
      const int target = charge == chargeNumber_ ? FindTarget(mass) : -1;
      if (target < 0) {
        if ((++w.tick & 1023U) == 0) {
          if (Stopped(w)) break;
          Tick(w, n);
        }
        continue;
      }
      w.counts[n] = count;
      w.lines.SetLastTerm(n, count);
      const bool listed = static_cast<double>(baseSpecies + (count != 0 ? 1 : 0)) <= limitPlusOne_;
      const int* pieces = targetPieces_.data();
      if (!w.lines.Write(*w.sink, pieces + targetStarts_[static_cast<std::size_t>(target)],
                        pieces + targetStarts_[static_cast<std::size_t>(target) + 1], listed, w.counts, w.summary)) {
        break;
      }
      // A sink may set the stop flag itself: heed it before the next fit.
      if (Stopped(w)) break;
      if ((++w.tick & 1023U) == 0) Tick(w, n);
    }
    w.summary.nodesVisited += completed;
    w.summary.compositionsCompleted += completed;
    if (w.summary.overLimit) {
      w.summary.stopped = true;
      return false;
    }
    if (StopRequestedAfterLeaf(w)) return false;
    w.counts[n] = lowest - 1;
    return true;
  }

  // Chunks of the walk for several threads: rows 0..k-2 at one count each
  // and row k-1 at a range of counts, in the walk's order, enough of them
  // that every thread stays busy. False for a table too small or too wide
  // to pay: each chunk sets up every row again.
  bool PlanChunks() {
    const std::size_t n = rows_.size() - 1;
    if (n == 0 || rows_.size() > kMostChunkedRows) return false;
    const double wanted = static_cast<double>(kChunksPerWorker) * options_.workers;
    std::size_t k = 1;
    double before = 1;  // the prefixes of rows 0..k-2
    while (k < n && before * Span(k - 1) < wanted) before *= Span(k++ - 1);
    const double span = Span(k - 1);
    const auto ranges = static_cast<std::int64_t>(std::min(span, std::ceil(wanted / before)));
    if (before * static_cast<double>(ranges) < 2.0 * options_.workers) return false;
    std::vector<std::int64_t> at(k - 1);
    for (std::size_t r = 0; r + 1 < k; ++r) at[r] = rows_[r].hi;
    const RowData& split = rows_[k - 1];
    const std::int64_t width = split.hi - split.lo + 1;
    while (true) {
      for (std::int64_t i = 0; i < ranges; ++i) {
        Chunk chunk;
        chunk.lo.assign(at.begin(), at.end());
        chunk.hi.assign(at.begin(), at.end());
        const std::int64_t top = split.hi - width * i / ranges;
        const std::int64_t bottom = split.hi - width * (i + 1) / ranges + 1;
        chunk.lo.push_back(bottom);
        chunk.hi.push_back(top);
        chunk.share = static_cast<double>(top - bottom + 1) / (span * before);
        chunks_.push_back(std::move(chunk));
      }
      // The next prefix, the last of rows 0..k-2 counting down fastest.
      std::size_t r = k - 1;
      while (r > 0 && at[r - 1] == rows_[r - 1].lo) {
        at[r - 1] = rows_[r - 1].hi;
        --r;
      }
      if (r == 0) break;
      --at[r - 1];
    }
    return true;
  }

  double Span(std::size_t r) const { return static_cast<double>(rows_[r].hi - rows_[r].lo + 1); }

  // The chunks in order: the first ones on this thread, straight into the
  // sink, so that a search of a moment starts no thread; once it has taken
  // a while, the rest on every worker, each into a sink of its own, and
  // handed on to the sink in order. The lines are those of one walk.
  void EnumerateInChunks(Walk& walk) {
    const auto start = std::chrono::steady_clock::now();
    const std::function<void(const SearchProgress&)> report = [this](const SearchProgress& done) { Report(done); };
    if (options_.progress) walk.report = &report;
    std::size_t next = 0;
    for (; next < chunks_.size(); ++next) {
      if (std::chrono::steady_clock::now() - start >= options_.workersAfter) break;
      if (!WalkChunk(walk, chunks_[next])) {
        walk.lines.Flush(sink_);
        Add(walk.summary);
        return;
      }
      ReportChunk(next, walk.summary);
    }
    walk.lines.Flush(sink_);
    Add(walk.summary);
    if (next == chunks_.size()) return;

    dueAt_ = std::chrono::steady_clock::now();
    std::mutex idleMutex;
    std::vector<std::unique_ptr<Worker>> idle;
    ChunkStorage storage;
    std::atomic<bool> callOff{false};
    bool done = false;
    auto work = [&](std::size_t index) {
      std::unique_ptr<Worker> worker;
      {
        std::lock_guard<std::mutex> lock(idleMutex);
        if (!idle.empty()) {
          worker = std::move(idle.back());
          idle.pop_back();
        }
      }
      if (!worker) {
        worker = std::make_unique<Worker>(table_, sink_, options_.workerPartBytes);
        PrepareWalk(worker->walk, worker->sink);
        worker->walk.quiet = true;
        worker->walk.alsoStop = &callOff;
        worker->walk.full = &worker->sink.full();
      }
      ChunkLines lines = storage.Take();
      lines.chunk = index;
      worker->walk.summary = SearchSummary{};
      worker->sink.Into(lines);
      WalkChunk(worker->walk, chunks_[index]);
      worker->walk.lines.Flush(worker->sink);
      lines.summary = worker->walk.summary;
      std::lock_guard<std::mutex> lock(idleMutex);
      idle.push_back(std::move(worker));
      return lines;
    };
    auto deliver = [&](ChunkLines& lines) {
      if (done) return;
      const std::int64_t most = options_.maxFits ? *options_.maxFits : -1;
      if (lines.full || lines.summary.overLimit ||
          (most >= 0 && summary_.fitCount + lines.summary.fitCount > most)) {
        // Walked again here, straight into the sink: a chunk of more lines
        // than it may hold, or one that passes the limit on the fits, whose
        // lines then end exactly where one walk would have stopped.
        walk.summary = SearchSummary{};
        walk.lines.SetMaxFits(most < 0 ? -1 : most - summary_.fitCount);
        WalkChunk(walk, chunks_[lines.chunk]);
        walk.lines.Flush(sink_);
        Add(walk.summary);
        if (walk.summary.stopped) {
          callOff.store(true, std::memory_order_relaxed);
          done = true;
          return;
        }
        ReportChunk(lines.chunk, summary_);
        return;
      }
      qsizetype from = 0;
      for (const qsizetype end : lines.resultEnds) {
        sink_.ResultLine(QByteArrayView(lines.results).sliced(from, end - from));
        from = end;
      }
      if (!lines.output.isEmpty()) {
        sink_.TakeOutputBlock(lines.output);
        // Parts of few lines are gathered by the sink into one write, yet
        // not for longer than the wait between two parts handed on.
        const auto now = std::chrono::steady_clock::now();
        if (now - dueAt_ >= options_.outputWait) {
          sink_.OutputDue();
          dueAt_ = now;
        }
      }
      Add(lines.summary);
      ++summary_.workedChunks;
      if (lines.summary.stopped || StopRequested()) {
        summary_.stopped = true;
        callOff.store(true, std::memory_order_relaxed);
        done = true;
        return;
      }
      ReportChunk(lines.chunk, summary_);
    };
    auto write = [&](ChunkLines lines) {
      deliver(lines);
      storage.Keep(std::move(lines));
    };
    OrderedWork<std::size_t, ChunkLines> pool(options_.workers, work, write);
    for (; next < chunks_.size() && !done; ++next) pool.Submit(next);
    if (!done) pool.Finish();
    callOff.store(true, std::memory_order_relaxed);
  }

  // One chunk of the walk; false when the walk ended early.
  bool WalkChunk(Walk& w, const Chunk& chunk) const {
    w.pinLo = chunk.lo;
    w.pinHi = chunk.hi;
    Enumerate(w);
    return !w.summary.stopped;
  }

  // The share of the chunks up to this one, reported from the search's own
  // thread, never going back.
  void ReportChunk(std::size_t index, const SearchSummary& sofar) {
    chunkShare_ += chunks_[index].share;
    if (!options_.progress) return;
    const auto now = std::chrono::steady_clock::now();
    const int permille = static_cast<int>(std::min(1.0, chunkShare_) * 1000);
    if (permille <= reportedPermille_ && now - reportedAt_ < std::chrono::milliseconds(250)) return;
    reportedPermille_ = permille;
    reportedAt_ = now;
    Report(SearchProgress{std::min(1.0, chunkShare_), sofar.fitCount, sofar.resultCount});
  }

  // The walk's own reports and those of the chunks, the fraction never
  // going back between them.
  void Report(SearchProgress done) {
    done.fraction = std::max(done.fraction, reportedFraction_);
    reportedFraction_ = done.fraction;
    options_.progress(done);
  }

  void PrepareWalk(Walk& w, const CompositionSink& sink) const {
    w.lines.Prepare(inputs_, chargeNumber_, sink, options_.maxFits);
  }

  // The counts and lines of a walk that ended, added to the search's.
  void Add(const SearchSummary& walk) {
    summary_.resultCount += walk.resultCount;
    summary_.fitCount += walk.fitCount;
    summary_.nodesVisited += walk.nodesVisited;
    summary_.compositionsCompleted += walk.compositionsCompleted;
    summary_.stopped = summary_.stopped || walk.stopped;
    summary_.overLimit = summary_.overLimit || walk.overLimit;
  }

  // The index of the observed value equal to the mass, or -1.
  int FindTarget(std::int64_t mass) const {
    if (!targetByMass_.empty()) {
      const std::int64_t at = mass - targetValues_.front();
      if (at < 0 || at >= static_cast<std::int64_t>(targetByMass_.size())) return -1;
      return targetByMass_[static_cast<std::size_t>(at)];
    }
    const auto found = std::lower_bound(targetValues_.begin(), targetValues_.end(), mass);
    if (found == targetValues_.end() || *found != mass) return -1;
    return static_cast<int>(found - targetValues_.begin());
  }

  // A thread's walk over chunks, into a sink of its own.
  struct Worker {
    Worker(const SpeciesTable& table, const CompositionSink& real, std::size_t most)
        : sink(real, most), walk(table, sink) {}
    ChunkSink sink;
    Walk walk;
  };

  // Tables of more rows make chunks that cost more to set up than they save.
  static constexpr std::size_t kMostChunkedRows = 4096;
  static constexpr int kChunksPerWorker = 128;

  const SpeciesTable& table_;
  const SearchInputs& inputs_;
  CompositionSink& sink_;
  const SearchOptions& options_;
  std::vector<RowData> rows_;
  SearchSummary summary_;

  std::int64_t chargeNumber_ = 0;
  double limitPlusOne_ = 0;
  std::vector<std::int64_t> targetValues_;  // ascending, distinct
  std::vector<int> targetStarts_;           // pieces of value i: targetStarts_[i] .. targetStarts_[i+1]-1
  std::vector<int> targetByMass_;           // value index by mass - lowest value, for a small span
  std::vector<int> targetPieces_;           // piece indices, in text order within a value

  std::vector<Box> domains_;
  std::vector<std::unique_ptr<ReachGrid>> grids_;
  std::vector<ReachView> views_;
  std::size_t firstTabulated_ = 0;
  search_detail::ReachLines massLines_;
  search_detail::ReachLines chargeLines_;
  search_detail::ReachClasses stepClasses_;
  search_detail::ReachHulls hulls_;
  search_detail::ReachTail tail_;
  search_detail::ReachLines edgeLine_;  // the weights across the nearest edge
  std::int64_t edgeMass_ = 0;           // the weight of a unit of mass
  std::int64_t edgeCharge_ = 0;         // and of charge
  std::vector<bool> projected_;  // levels where a projection can rule a count out

  std::vector<Chunk> chunks_;
  double chunkShare_ = 0;
  double reportedFraction_ = 0;
  int reportedPermille_ = -1;
  std::chrono::steady_clock::time_point reportedAt_;
  std::chrono::steady_clock::time_point dueAt_;  // when the sink was last told its lines are due

};

}  // namespace

SearchSummary SearchCompositions(const SpeciesTable& table, const SearchInputs& inputs, CompositionSink& sink,
                                 const SearchOptions& options) {
  CompositionSearch search(table, inputs, sink, options);
  return search.Run();
}

Expected<SearchSummary> SearchCompositions(const SpeciesTable& table, QStringView adductIonText,
                                           QStringView chargeNumText, QStringView maxTypeText,
                                           CompositionSink& sink, const SearchOptions& options) {
  Expected<SearchInputs> inputs = ReadSearchInputs(adductIonText, chargeNumText, maxTypeText);
  if (!inputs) return inputs.failure();
  return SearchCompositions(table, *inputs, sink, options);
}

QString StatusText(std::int64_t resultCount) { return NumberText(resultCount) + QStringLiteral(" results!"); }

}  // namespace velmora
