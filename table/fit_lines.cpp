#include "fit_lines.h"

#include "conversions.h"

#include <QByteArray>
#include <QStringEncoder>

namespace velmora::search_detail {
namespace {

// Rows with at most this many counts keep their result line terms ready.
constexpr std::int64_t kReadyTermSpan = 64;

// The UTF-8 bytes of a text; the masses of a search are mostly ASCII.
void AppendUtf8(LineBuffer& buffer, QStringView text) {
  const std::size_t start = buffer.size();
  for (const QChar c : text) {
    if (c.unicode() >= 0x80) {
      buffer.Truncate(start);
      const QByteArray bytes = text.toUtf8();
      buffer.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
      return;
    }
    buffer.append(static_cast<char>(c.unicode()));
  }
}

// Writes the UTF-8 bytes of an ASCII text at to and gives their end, or
// gives nullptr for a text that is not all ASCII.
char* AsciiInto(char* to, QStringView text) {
  for (const QChar c : text) {
    const char16_t unit = c.unicode();
    if (unit >= 0x80) return nullptr;
    *to++ = static_cast<char>(unit);
  }
  return to;
}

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

void FitLines::Prepare(const SearchInputs& inputs, std::int64_t chargeNumber, const CompositionSink& sink,
                       std::optional<std::int64_t> maxFits) {
  // The pieces' texts are taken from the inputs line by line rather than
  // kept again for each piece: a masses file may hold millions.
  inputs_ = &inputs;
  blocks_ = sink.TakesOutputBlocks();
  utf8Output_ = blocks_ || sink.TakesUtf8Output();
  resultLines_ = sink.TakesResultLines();
  maxFits_ = maxFits ? *maxFits : -1;
  closing_ = (chargeNumber < 0 ? QStringLiteral("]-") : QStringLiteral("]+")) + PlainNumberText(chargeNumber) +
             QStringLiteral("\r\n");
  closingUtf8_ = closing_.toUtf8().toStdString();
  if (blocks_) closingUtf8_.erase(closingUtf8_.size() - 2, 1);
}

bool FitLines::Write(CompositionSink& sink, const int* piece, const int* pieceEnd, bool listed,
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
    if (summary.fitCount == maxFits_) {
      summary.overLimit = true;
      return false;
    }
    if (resultLines_) sink.ResultLine(line);
    ++summary.fitCount;
    if (!listed) continue;
    const auto at = static_cast<std::size_t>(*piece);
    if (blocks_) {
      // Piece, composition and closing meet at a blank, a "[" and a "]":
      // converted apart they give the bytes of the whole line. The whole
      // line goes in through one pointer: millions make up a listing.
      const QStringView text = inputs_->PieceText(at);
      const std::size_t tail = 1 + compositionUtf8->size() + closingUtf8_.size();
      char* end = AsciiInto(outputUtf8_.Room(static_cast<std::size_t>(text.size()) + tail), text);
      if (!end) {
        AppendUtf8(outputUtf8_, text);
        end = outputUtf8_.Room(tail);
      }
      *end++ = ' ';
      CopyShortBytes(end, compositionUtf8->data(), compositionUtf8->size());
      end += compositionUtf8->size();
      CopyShortBytes(end, closingUtf8_.data(), closingUtf8_.size());
      end += closingUtf8_.size();
      outputUtf8_.Truncate(static_cast<std::size_t>(end - outputUtf8_.data()));
      if (outputUtf8_.size() >= CompositionSink::kOutputBlockBytes) Flush(sink);
    } else if (utf8Output_) {
      outputUtf8_.Truncate(0);
      AppendUtf8(outputUtf8_, inputs_->PieceText(at));
      outputUtf8_.append(' ');
      outputUtf8_.append(compositionUtf8->data(), compositionUtf8->size());
      outputUtf8_.append(closingUtf8_);
      sink.OutputLineUtf8(QByteArrayView(outputUtf8_.data(), static_cast<qsizetype>(outputUtf8_.size())));
    } else {
      output_.resize(0);
      output_.append(inputs_->PieceText(at));
      output_.append(u' ');
      output_.append(*composition);
      output_.append(closing_);
      sink.OutputLine(output_);
    }
    ++summary.resultCount;
  }
  return true;
}

void FitLines::Flush(CompositionSink& sink) {
  if (!blocks_ || outputUtf8_.size() == 0) return;
  sink.OutputBlock(QByteArrayView(outputUtf8_.data(), static_cast<qsizetype>(outputUtf8_.size())));
  outputUtf8_.Truncate(0);
}

}  // namespace velmora::search_detail
