#pragma once

// How far a composition search has come, read from the counts of its first
// rows that have a choice: how far each has counted down, each weighted by
// the share of the rows before it. The search tells the meter where it
// stands; the meter decides when a report is due.

#include "composition_search.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace velmora::search_detail {

class ProgressMeter {
 public:
  struct Span {
    std::int64_t lo = 0;
    std::int64_t hi = 0;
  };

  // The thousandths come from three rows, checked at every count they
  // enter; the reports in between read more rows, so that a search over
  // very wide rows still shows it moves. Without a report function the
  // meter says nothing.
  ProgressMeter(const std::vector<Span>& rows, const std::function<void(const SearchProgress&)>& report);

  // Whether the count of row r feeds the thousandths.
  bool CountsAt(std::size_t r) const { return slot_[r] >= 0; }

  // Each time the fraction grows by a thousandth; counts are those of the
  // rows down to r.
  void AtCount(std::size_t r, const std::vector<std::int64_t>& counts, const SearchSummary& summary);

  // And now and then in between, for the fits found while the fraction
  // stands still (a search over very wide rows).
  void NowAndThen(std::size_t r, const std::vector<std::int64_t>& counts, const SearchSummary& summary);

 private:
  struct Row {
    std::size_t row;
    std::int64_t hi;
    double share;  // 1 / product of the spans of this row and the ones before
  };

  double FractionDone(std::size_t r, const std::vector<std::int64_t>& counts, const std::vector<Row>& rows) const;
  void Report(double done, const SearchSummary& summary);

  const std::function<void(const SearchProgress&)>& report_;
  std::vector<int> slot_;
  std::vector<Row> rows_;
  std::vector<Row> fineRows_;
  int reportedPermille_ = -1;
  double reported_ = 0;  // the fraction last reported, which never goes back
  std::chrono::steady_clock::time_point lastReport_;
};

}  // namespace velmora::search_detail
