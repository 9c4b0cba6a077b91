#include "search_progress_meter.h"

#include <algorithm>

namespace velmora::search_detail {
namespace {

// The longest a search goes without telling its progress.
constexpr std::chrono::milliseconds kProgressInterval{250};

}  // namespace

ProgressMeter::ProgressMeter(const std::vector<Span>& rows, const std::function<void(const SearchProgress&)>& report)
    : report_(report), slot_(rows.size(), -1) {
  double share = 1;
  for (std::size_t r = 0; r < rows.size() && fineRows_.size() < 16; ++r) {
    const double span = static_cast<double>(rows[r].hi - rows[r].lo + 1);
    if (span <= 1) continue;
    share /= span;
    if (rows_.size() < 3) {
      slot_[r] = static_cast<int>(rows_.size());
      rows_.push_back({r, rows[r].hi, share});
    }
    fineRows_.push_back({r, rows[r].hi, share});
  }
}

double ProgressMeter::FractionDone(std::size_t r, const std::vector<std::int64_t>& counts,
                                   const std::vector<Row>& rows) const {
  double done = 0;
  for (const Row& row : rows) {
    if (row.row > r) break;
    done += static_cast<double>(row.hi - counts[row.row]) * row.share;
  }
  return std::min(done, 1.0);
}

void ProgressMeter::Report(double done, const SearchSummary& summary) {
  lastReport_ = std::chrono::steady_clock::now();
  reported_ = std::max(reported_, done);
  report_(SearchProgress{reported_, summary.fitCount, summary.resultCount});
}

void ProgressMeter::AtCount(std::size_t r, const std::vector<std::int64_t>& counts, const SearchSummary& summary) {
  if (!report_) return;
  const double done = FractionDone(r, counts, rows_);
  const int permille = static_cast<int>(done * 1000);
  if (permille > reportedPermille_) {
    reportedPermille_ = permille;
    Report(done, summary);
  }
}

void ProgressMeter::NowAndThen(std::size_t r, const std::vector<std::int64_t>& counts, const SearchSummary& summary) {
  if (!report_ || std::chrono::steady_clock::now() - lastReport_ < kProgressInterval) return;
  Report(FractionDone(r, counts, fineRows_), summary);
}

}  // namespace velmora::search_detail
