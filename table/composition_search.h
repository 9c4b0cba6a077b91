#pragma once

// The composition search behind Go of the table-driven window: every
// combination of counts, one per row of the species table, each count from
// the row's highest down to its lowest, row 0 varying slowest. A composition
// fits an observed mass when its mass sum equals the mass and its charge sum
// equals the charge number. Every fit goes to the result file; the fits that
// use no more species than the type limit (plus the molecule) go to the
// output box.
//
// The search gives exactly the lines of that depth-first enumeration, in its
// order, but skips every branch that cannot hold a fit, so its cost follows
// what it finds rather than the size of the whole box of counts.

#include "composition_sink.h"
#include "expected.h"
#include "observed_masses.h"
#include "species_table.h"

#include <QString>
#include <QStringView>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace velmora {

// Memory for the reachability tables of one search. Above it the leading
// rows fall back to the projections below and interval bounds, which prune
// less but never lose a fit.
inline constexpr std::size_t kDefaultTableBudgetBytes = std::size_t{48} << 20;
// Memory for the mass-only and charge-only reachability of every row: far
// smaller sets, exact in their one coordinate while they fit, in coarser
// buckets beyond.
inline constexpr std::size_t kDefaultProjectionBudgetBytes = std::size_t{32} << 20;

// How far a search has come.
struct SearchProgress {
  double fraction = 0;      // of the box of counts, 0 to 1, never going back
  std::int64_t fits = 0;    // lines written to the result file so far
  std::int64_t listed = 0;  // lines listed in the output box so far
};

struct SearchOptions {
  // Checked now and then; once set, the search ends early with stopped set.
  const std::atomic<bool>* stop = nullptr;
  // Called from the searching thread as it enters the enumeration, each time
  // the fraction grows by a thousandth, and at least every quarter second
  // in between, so that a search over very wide rows still shows its fits;
  // with workers, once the other threads have started, as each part of
  // the walk is handed on instead.
  std::function<void(const SearchProgress&)> progress;
  std::size_t tableBudgetBytes = kDefaultTableBudgetBytes;
  std::size_t projectionBudgetBytes = kDefaultProjectionBudgetBytes;
  // The most result lines the search may write: at the first fit beyond
  // them it stops, before writing it, with overLimit set. Unlimited without.
  std::optional<std::int64_t> maxFits;
  // Threads that walk parts of the counts at once for a sink that takes
  // its output lines in blocks; the lines and their order are those of one.
  int workers = 1;
  // How long such a search walks on its own thread before it starts the
  // others: a search of a moment starts none.
  std::chrono::milliseconds workersAfter{5};
  // The most bytes of lines a part of the walk holds on another thread; a
  // part of more is walked again on the search's own, its lines going out
  // as they come, so the memory stays bounded however the lines fall.
  std::size_t workerPartBytes = std::size_t{4} << 20;
  // For a sink that takes its output lines in blocks: how long found lines
  // may wait in a block not yet full before it is handed on all the same,
  // with OutputDue, so that the lines of a sparse listing reach a reader
  // soon; checked now and then, so they may wait a little longer.
  std::chrono::milliseconds outputWait{100};
};

struct SearchSummary {
  std::int64_t resultCount = 0;  // lines listed in the output box
  std::int64_t fitCount = 0;     // lines written to the result file
  bool stopped = false;          // ended by the stop flag, not complete
  bool overLimit = false;        // stopped at the first fit beyond maxFits
  // What the search did to find them: counts entered at any row, and
  // complete compositions reached.
  std::int64_t nodesVisited = 0;
  std::int64_t compositionsCompleted = 0;
  // Rows whose remaining part was checked by exact reachability tables
  // (the trailing ones); the rows above used interval bounds.
  std::int64_t tabulatedRows = 0;
  // Parts of the walk handed to other threads (with workers).
  std::int64_t workedChunks = 0;
};

// Runs the search over the table with inputs already read. Sums are formed
// in 64 bits, so no table of 16-bit values can overflow them. A table with
// no row, or with a row whose lowest count is above its highest, has no
// composition.
SearchSummary SearchCompositions(const SpeciesTable& table, const SearchInputs& inputs, CompositionSink& sink,
                                 const SearchOptions& options = {});

// The same from the three texts; fails as ReadSearchInputs does, before
// anything is written.
Expected<SearchSummary> SearchCompositions(const SpeciesTable& table, QStringView adductIonText,
                                           QStringView chargeNumText, QStringView maxTypeText,
                                           CompositionSink& sink, const SearchOptions& options = {});

// The text of lbStatus after a search: " 2 results!" (a blank for the sign,
// and "results" also for a count of 1).
QString StatusText(std::int64_t resultCount);

}  // namespace velmora
