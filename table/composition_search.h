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

#include "expected.h"
#include "species_table.h"
#include "text_files.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velmora {

// Where the search puts its lines, in the order in which it finds the fits.
class CompositionSink {
 public:
  virtual ~CompositionSink() = default;
  // One line of 1.txt: the terms of all rows joined by TAB, then CR LF,
  // already encoded in the system's locale encoding.
  virtual void ResultLine(QByteArrayView line) = 0;
  // One line of the output box: the observed piece, a blank, the composition
  // text, then CR LF.
  virtual void OutputLine(QStringView line) = 0;
};

// Result lines gathered into large blocks for the result file writer, so
// that a search with millions of fits makes one write per block rather than
// one per line. Flush before committing the file.
class ResultFileSink : public CompositionSink {
 public:
  explicit ResultFileSink(ResultFileWriter& writer) : writer_(writer), block_(std::size_t{1} << 16) {}
  void ResultLine(QByteArrayView line) override;
  void Flush();

 private:
  ResultFileWriter& writer_;
  std::vector<char> block_;
  std::size_t used_ = 0;
};

// One piece of the observed-mass text: what the output box shows, and the
// value it is compared by.
struct ObservedPiece {
  QString text;
  double value = 0;
};

// The three texts of a search, read once.
struct SearchInputs {
  std::vector<ObservedPiece> pieces;  // txtAdductIon split at every blank
  double chargeNumber = 0;            // txtChargeNum
  double typeLimit = 0;               // txtMaxType
};

// Splits the observed-mass text at every single blank (two blanks give an
// empty piece between them; an empty text gives no piece) and reads each
// piece, the charge number and the type limit with LeadingNumber. Fails,
// naming the box and the text, on a number beyond the double range.
Expected<SearchInputs> ReadSearchInputs(QStringView adductIonText, QStringView chargeNumText,
                                        QStringView maxTypeText);

// Memory for the reachability tables of one search. Above it the leading
// rows fall back to interval bounds, which are slower but just as exact.
inline constexpr std::size_t kDefaultTableBudgetBytes = std::size_t{48} << 20;

struct SearchOptions {
  // Checked now and then; once set, the search ends early with stopped set.
  const std::atomic<bool>* stop = nullptr;
  // Called from the searching thread with the fraction done (0 to 1) each
  // time it grows by a thousandth or more.
  std::function<void(double)> progress;
  std::size_t tableBudgetBytes = kDefaultTableBudgetBytes;
};

struct SearchSummary {
  std::int64_t resultCount = 0;  // lines listed in the output box
  std::int64_t fitCount = 0;     // lines written to the result file
  bool stopped = false;          // ended by the stop flag, not complete
  // What the search did to find them: counts entered at any row, and
  // complete compositions reached.
  std::int64_t nodesVisited = 0;
  std::int64_t compositionsCompleted = 0;
  // Rows whose remaining part was checked by exact reachability tables
  // (the trailing ones); the rows above used interval bounds.
  std::int64_t tabulatedRows = 0;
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

// The composition text: "[" and the term of row 0, then "+" or "-" and the
// term of every further row whose count is not 0, then "]+" (or "]-" for a
// negative charge sum) and the charge sum. A negative count or charge sum
// therefore shows two minus signs in a row, as in [1M--1H]--1.
QString FormatComposition(const QStringList& termTexts, std::int64_t chargeSum);

// The text of lbStatus after a search: " 2 results!" (a blank for the sign,
// and "results" also for a count of 1).
QString StatusText(std::int64_t resultCount);

}  // namespace velmora
