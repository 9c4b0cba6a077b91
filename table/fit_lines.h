#pragma once

// The lines of the fits a composition search finds: the result line of the
// file, built term by term as the counts change and encoded once per row,
// and the output box's line for each observed piece a fit matches, as the
// window's text or as UTF-8 bytes for the command line.

#include "composition_search.h"
#include "composition_text.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora::search_detail {

class FitLines {
 public:
  // Encodes the rows' names and their ready terms.
  explicit FitLines(const SpeciesTable& table);

  // The leads of the observed pieces and the closing of every output line,
  // "]+1" and CR LF for the charge number 1; the forms the sink takes, and
  // the most result lines it may get.
  void Prepare(const SearchInputs& inputs, std::int64_t chargeNumber, const CompositionSink& sink,
               std::optional<std::int64_t> maxFits);

  // Before the first term: a line of no row.
  void Start() { lineEnds_.assign(rows_.size() + 1, 0); }

  // The term of row r in the result line. The composition text waits until
  // a fit is listed: most visited rows never show in one.
  void SetTerm(std::size_t r, std::int64_t count) {
    CompositionChanged(r);
    if (!resultLines_) return;
    const Row& row = rows_[r];
    line_.Truncate(lineEnds_[r]);
    if (!row.terms.empty()) {
      line_.append(row.terms[static_cast<std::size_t>(row.hi - count)]);
    } else {
      if (r > 0) line_.append("\t", 1);
      AppendCount(line_, count);
      line_.append(row.nameBytes);
    }
    lineEnds_[r + 1] = line_.size();
  }

  // The last row's term, which comes with the line end, ready to write.
  void SetLastTerm(std::size_t n, std::int64_t count) {
    CompositionChanged(n);
    if (!resultLines_) return;
    const Row& row = rows_[n];
    line_.Truncate(lineEnds_[n]);
    if (!row.lastTerms.empty()) {
      line_.append(row.lastTerms[static_cast<std::size_t>(row.hi - count)]);
    } else {
      if (n > 0) line_.append("\t", 1);
      AppendCount(line_, count);
      line_.append(row.nameBytes);
      line_.append("\r\n", 2);
    }
  }

  // Writes the lines of the composition of the counts, whose result line
  // is complete, for the observed pieces [piece, pieceEnd): a result line
  // for each, and an output line too where the fit is listed. False, with
  // overLimit set, at the first result line beyond the most allowed.
  bool Write(CompositionSink& sink, const int* piece, const int* pieceEnd, bool listed,
             const std::vector<std::int64_t>& counts, SearchSummary& summary);

  // The most result lines from now on, counted by the summary Write gets.
  void SetMaxFits(std::int64_t maxFits) { maxFits_ = maxFits; }

  // Hands the output lines still gathered to a sink that takes blocks.
  void Flush(CompositionSink& sink);
  // Whether output lines are gathered, not yet handed on.
  bool HoldsOutput() const { return blocks_ && outputUtf8_.size() != 0; }

 private:
  struct Row {
    std::int64_t lo = 0;
    std::int64_t hi = 0;
    std::string nameBytes;               // the name in the result file's encoding
    std::vector<std::string> terms;      // TAB (after row 0), count and name, from hi down
    std::vector<std::string> lastTerms;  // the same with the line end, for the last row
    QString name;
    std::string nameUtf8;  // for output lines kept as UTF-8
  };
  using TextComposition = CompositionText<QString, QString>;
  using Utf8Composition = CompositionText<LineBuffer, std::string>;

  void CompositionChanged(std::size_t r) {
    if (textComposition_) textComposition_->Changed(r);
    if (utf8Composition_) utf8Composition_->Changed(r);
  }

  // Made at the first listed fit: most searches list few, many none.
  template <class Composition, class Name>
  std::unique_ptr<Composition> MakeComposition(Name Row::*name) const {
    std::vector<typename Composition::Row> rows;
    rows.reserve(rows_.size());
    for (const Row& row : rows_) rows.push_back({row.lo, row.hi, row.*name});
    return std::make_unique<Composition>(std::move(rows));
  }

  std::vector<Row> rows_;
  std::vector<std::size_t> lineEnds_;
  LineBuffer line_;  // the result line of rows 0..r, in the file's encoding
  bool utf8Output_ = false;  // the sink takes its output lines as UTF-8
  bool blocks_ = false;      // ... in blocks, with LF line ends
  bool resultLines_ = true;  // the sink takes the result lines
  std::int64_t maxFits_ = -1;  // no limit when negative
  const SearchInputs* inputs_ = nullptr;  // the observed pieces, whose texts lead the lines
  QString closing_;                       // "]+1" and CR LF: the charge sum of every fit
  std::string closingUtf8_;  // with CR LF, or with LF alone for blocks
  std::unique_ptr<TextComposition> textComposition_;
  std::unique_ptr<Utf8Composition> utf8Composition_;
  QString output_;
  LineBuffer outputUtf8_;  // one line, or a block of them
};

}  // namespace velmora::search_detail
