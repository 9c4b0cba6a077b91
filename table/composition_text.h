#pragma once

// The texts of a fit as the composition search builds them: the result line
// in the file's encoding and the composition text of the output box, both
// kept row by row. A fit differs from the one before it in its last rows
// only, so only those are written again.

#include "byte_copy.h"

#include <QLatin1StringView>
#include <QString>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace velmora::search_detail {

// A byte buffer that keeps its storage: a line is rebuilt from a kept
// beginning at every count, so it must neither grow nor shrink there.
class LineBuffer {
 public:
  std::size_t size() const { return size_; }
  const char* data() const { return data_.get(); }
  void Truncate(std::size_t size) { size_ = size; }
  // Room for count more bytes at the end, to be written through the pointer
  // and then kept with Truncate: one check for a whole line.
  char* Room(std::size_t count) {
    if (size_ + count > capacity_) Grow(size_ + count);
    return data_.get() + size_;
  }
  void append(const char* bytes, std::size_t count) {
    if (size_ + count > capacity_) Grow(size_ + count);
    CopyShortBytes(data_.get() + size_, bytes, count);
    size_ += count;
  }
  void append(const std::string& bytes) { append(bytes.data(), bytes.size()); }
  void append(char byte) {
    if (size_ + 1 > capacity_) Grow(size_ + 1);
    data_[size_++] = byte;
  }

 private:
  void Grow(std::size_t needed) {
    const std::size_t capacity = std::max<std::size_t>(needed, 2 * capacity_ + 64);
    auto grown = std::make_unique<char[]>(capacity);
    if (size_ > 0) std::memcpy(grown.get(), data_.get(), size_);
    data_ = std::move(grown);
    capacity_ = capacity;
  }
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// The decimal digits of a count, as PlainNumberText writes a whole number.
template <class Text>
void AppendCount(Text& text, std::int64_t count) {
  // Room beyond the 20 digits and sign of any count, so that the short
  // copies of LineBuffer never read past it.
  char digits[64];
  const auto end = std::to_chars(digits, digits + sizeof digits, count).ptr;
  const auto length = static_cast<std::size_t>(end - digits);
  if constexpr (std::is_same_v<Text, QString>) {
    text.append(QLatin1StringView(digits, static_cast<qsizetype>(length)));
  } else {
    text.append(digits, length);
  }
}

inline std::size_t TextSize(const QString& text) { return static_cast<std::size_t>(text.size()); }
inline std::size_t TextSize(const LineBuffer& text) { return text.size(); }
inline void TruncateText(QString& text, std::size_t size) { text.truncate(static_cast<qsizetype>(size)); }
inline void TruncateText(LineBuffer& text, std::size_t size) { text.Truncate(size); }
inline void AppendChar(QString& text, char c) { text.append(QLatin1Char(c)); }
inline void AppendChar(LineBuffer& text, char c) { text.append(c); }
inline void AppendChar(std::string& text, char c) { text.push_back(c); }

// The composition text of the current counts: "[" and the term of row 0,
// then "+" or "-" and the term of every further row whose count is not 0.
// Text is QString for the window's output box or LineBuffer for UTF-8 bytes;
// Name is the matching form of a row's name (QString or std::string).
template <class Text, class Name>
class CompositionText {
 public:
  struct Row {
    std::int64_t lo = 0;
    std::int64_t hi = 0;
    Name name;
  };

  explicit CompositionText(std::vector<Row> rows) : rows_(std::move(rows)), ends_(rows_.size() + 1, 0) {
    for (std::size_t r = 0; r < rows_.size(); ++r) {
      Row& row = rows_[r];
      std::vector<Name> pieces;
      if (row.lo <= row.hi && row.hi - row.lo < kReadySpan) {
        for (std::int64_t count = row.hi; count >= row.lo; --count) pieces.push_back(Piece(r, count));
      }
      ready_.push_back(std::move(pieces));
    }
  }

  // The counts of row r on have changed since the last Build.
  void Changed(std::size_t r) { valid_ = std::min(valid_, r); }

  const Text& Build(const std::vector<std::int64_t>& counts) {
    TruncateText(text_, ends_[valid_]);
    for (std::size_t r = valid_; r < rows_.size(); ++r) {
      const std::int64_t count = counts[r];
      const std::vector<Name>& ready = ready_[r];
      if (!ready.empty()) {
        text_.append(ready[static_cast<std::size_t>(rows_[r].hi - count)]);
      } else if (r == 0 || count != 0) {
        text_.append(Piece(r, count));
      }
      ends_[r + 1] = TextSize(text_);
    }
    valid_ = rows_.size();
    return text_;
  }

 private:
  // Rows with at most this many counts keep their pieces ready.
  static constexpr std::int64_t kReadySpan = 64;

  Name Piece(std::size_t r, std::int64_t count) const {
    Name piece;
    if (r > 0 && count == 0) return piece;
    AppendChar(piece, r == 0 ? '[' : (count < 0 ? '-' : '+'));
    AppendCount(piece, count);
    piece.append(rows_[r].name);
    return piece;
  }

  std::vector<Row> rows_;
  std::vector<std::vector<Name>> ready_;  // by hi - count
  std::vector<std::size_t> ends_;         // the text's length after rows 0..r-1
  std::size_t valid_ = 0;                 // rows whose piece in text_ still holds
  Text text_;
};

}  // namespace velmora::search_detail
