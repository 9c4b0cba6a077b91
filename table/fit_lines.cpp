#include "fit_lines.h"

#include "conversions.h"

#include <QByteArray>
#include <QStringEncoder>

namespace velmora::search_detail {
namespace {

// Rows with at most this many counts keep their result line terms ready.
constexpr std::int64_t kReadyTermSpan = 64;

}  // namespace

FitLines::FitLines(const SpeciesTable& table) {
  rows_.reserve(table.rows.size());
  QStringEncoder encoder(QStringConverter::System, QStringConverter::Flag::Stateless);
  for (const AdductSpecies& species : table.rows) {
    Row row;
    row.lo = species.minCount;
    row.hi = species.maxCount;
    // The file's encoding is ASCII-compatible and stateless, so encoding
    // each name once and joining the bytes gives the bytes of the line.
    row.nameBytes = QByteArray(encoder.encode(species.name)).toStdString();
    row.name = species.name;
    row.nameUtf8 = species.name.toUtf8().toStdString();
    if (row.lo <= row.hi && row.hi - row.lo < kReadyTermSpan) {
      for (std::int64_t count = row.hi; count >= row.lo; --count) {
        std::string term = rows_.empty() ? std::string() : std::string(1, '\t');
        AppendCount(term, count);
        row.terms.push_back(term + row.nameBytes);
        row.lastTerms.push_back(term + row.nameBytes + "\r\n");
      }
    }
    rows_.push_back(std::move(row));
  }
}

void FitLines::Prepare(const SearchInputs& inputs, std::int64_t chargeNumber, bool utf8Output) {
  pieceLeads_.reserve(inputs.pieces.size());
  for (const ObservedPiece& piece : inputs.pieces) pieceLeads_.push_back(piece.text + u' ');
  utf8Output_ = utf8Output;
  if (utf8Output_) {
    // Piece, composition and closing meet at a blank, a "[" and a "]":
    // converted apart they give the bytes of the whole line.
    for (const QString& lead : pieceLeads_) pieceLeadsUtf8_.push_back(lead.toUtf8().toStdString());
  }
  closing_ = (chargeNumber < 0 ? QStringLiteral("]-") : QStringLiteral("]+")) + PlainNumberText(chargeNumber) +
             QStringLiteral("\r\n");
  closingUtf8_ = closing_.toUtf8().toStdString();
}

void FitLines::Write(CompositionSink& sink, const int* piece, const int* pieceEnd, bool listed,
                     const std::vector<std::int64_t>& counts, SearchSummary& summary) {
  const QString* composition = nullptr;
  const LineBuffer* compositionUtf8 = nullptr;
  if (listed && utf8Output_) {
    if (!utf8Composition_) utf8Composition_ = MakeComposition<Utf8Composition>(&Row::nameUtf8);
    compositionUtf8 = &utf8Composition_->Build(counts);
  } else if (listed) {
    if (!textComposition_) textComposition_ = MakeComposition<TextComposition>(&Row::name);
    composition = &textComposition_->Build(counts);
  }
  const QByteArrayView line(line_.data(), static_cast<qsizetype>(line_.size()));
  for (; piece != pieceEnd; ++piece) {
    sink.ResultLine(line);
    ++summary.fitCount;
    if (!listed) continue;
    const auto at = static_cast<std::size_t>(*piece);
    if (utf8Output_) {
      outputUtf8_.Truncate(0);
      outputUtf8_.append(pieceLeadsUtf8_[at]);
      outputUtf8_.append(compositionUtf8->data(), compositionUtf8->size());
      outputUtf8_.append(closingUtf8_);
      sink.OutputLineUtf8(QByteArrayView(outputUtf8_.data(), static_cast<qsizetype>(outputUtf8_.size())));
    } else {
      output_.resize(0);
      output_.append(pieceLeads_[at]);
      output_.append(*composition);
      output_.append(closing_);
      sink.OutputLine(output_);
    }
    ++summary.resultCount;
  }
}

}  // namespace velmora::search_detail
