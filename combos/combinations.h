#pragma once

// The combination count and the combination listing of the combination
// window, free of any window: the window hands in its fields and two
// callbacks, one for each line and one for every 8192nd line.

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace velmora {

// The numbers the listing combines, in this order.
inline constexpr std::array<std::int16_t, 10> kNumberPool{2, 7, 10, 13, 14, 17, 19, 20, 29, 30};

// Label1 is refreshed and pending window events run after every this many
// lines; a power of two, so the test is a cheap remainder.
inline constexpr std::int32_t kLinesPerBatch = 8192;

// The number of k-combinations of n as a cancelling product in 32-bit
// arithmetic: for each factor from n down to n-k+1, the divisors k, k-1, ...,
// 1 that divide the running product exactly are divided out of it and
// dropped, then those that divide the factor, and the product takes what is
// left of the factor. A divisor that never divides exactly stays, and so does
// its factor: (13, 8) gives 5148, not 1287. Users know the figures this
// gives, so the quirk is kept. Every n from 0 to 12 with k from 0 to n gives
// the true count. Any overflow gives 0, as does k > n >= 0 (a factor is 0);
// k below 1 gives 1 (no factor at all).
std::int32_t CountCombinations(std::int32_t n, std::int32_t k);

// Writes every k-combination of the first n pool numbers, one line each: the
// values in ascending pool position, TAB between them, CR LF at the end. The
// lines come in ascending order of position tuples, the last position varying
// fastest.
class CombinationListing {
 public:
  using LineSink = std::function<void(QStringView line)>;
  // Runs after every kLinesPerBatch-th line with the lines written so far; it
  // may let window events run, which may set the stop flag.
  using BatchCallback = std::function<void(std::int32_t linesWritten)>;

  // stopRequested is read on every entry of ListCombinations and may change
  // while the listing runs (from inside the batch callback).
  CombinationListing(std::span<const std::int16_t> numberPool, std::int32_t totalNumbers,
                     std::int32_t pickCount, const bool& stopRequested, LineSink writeLine,
                     BatchCallback afterBatch);

  // One depth of the listing: tries the pool positions from start on for the
  // number at this depth (1 to k). A run calls it once with (1, 1).
  //
  // The stop flag is tested here only, on entry: a stop lets the innermost
  // loop write its remaining lines, and every shallower loop then runs on
  // with calls that return at once.
  //
  // Writes nothing when k is below 1 or n exceeds the pool; a negative n
  // leaves no position to try and writes nothing either.
  void ListCombinations(std::int32_t start, std::int32_t depth);

  std::int32_t LinesWritten() const { return linesWritten_; }

 private:
  std::span<const std::int16_t> numberPool_;
  std::int32_t totalNumbers_;
  std::int32_t pickCount_;
  const bool& stopRequested_;
  LineSink writeLine_;
  BatchCallback afterBatch_;
  std::int32_t linesWritten_ = 0;
  std::vector<QString> pickedTexts_;  // position depth - 1 holds depth's number
  bool countFull_ = false;
  void WriteLine();
};

}  // namespace velmora
