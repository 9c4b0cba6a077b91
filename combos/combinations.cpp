#include "combinations.h"

#include "conversions.h"

#include <cstdint>
#include <limits>

namespace velmora {
namespace {

// Divides out of value, in list order, every divisor that divides it exactly
// at the moment it is looked at, and drops those from the list. 0 is divisible
// by every divisor. Fails only on a quotient outside 32 bits.
bool Sweep(std::int32_t& value, std::vector<std::int32_t>& divisors) {
  auto kept = divisors.begin();
  for (auto it = divisors.begin(); it != divisors.end(); ++it) {
    const std::int32_t divisor = *it;
    if (value % divisor == 0) {
      if (value == std::numeric_limits<std::int32_t>::min() && divisor == -1) return false;
      value /= divisor;
    } else {
      *kept++ = divisor;
    }
  }
  divisors.erase(kept, divisors.end());
  return true;
}

}  // namespace

std::int32_t CountCombinations(std::int32_t n, std::int32_t k) {
  if (k < 1) return 1;
  // The factors n, n-1, ... pass through 0 before reaching n-k+1, and a zero
  // product stays zero (unless an overflow ends it earlier, also with 0).
  // Answered at once, so a huge k costs neither time nor a huge divisor list.
  if (n >= 0 && k > n) return 0;

  // n-k+1 left to right, as 32-bit arithmetic evaluates it: n-k alone may
  // overflow even where n-k+1 would fit.
  std::int32_t last = 0;
  if (__builtin_sub_overflow(n, k, &last) || __builtin_add_overflow(last, 1, &last)) return 0;

  std::vector<std::int32_t> divisors;
  divisors.reserve(static_cast<std::size_t>(k));
  for (std::int32_t d = k; d >= 1; --d) divisors.push_back(d);

  std::int32_t product = 1;
  std::int32_t factor = n;
  while (true) {
    std::int32_t rest = factor;
    if (!Sweep(product, divisors) || !Sweep(rest, divisors)) return 0;
    if (__builtin_mul_overflow(product, rest, &product)) return 0;
    if (factor == last) break;
    if (__builtin_sub_overflow(factor, 1, &factor)) return 0;
  }
  return product;
}

CombinationListing::CombinationListing(std::span<const std::int16_t> numberPool, std::int32_t totalNumbers,
                                       std::int32_t pickCount, const bool& stopRequested, LineSink writeLine,
                                       BatchCallback afterBatch)
    : numberPool_(numberPool),
      totalNumbers_(totalNumbers),
      pickCount_(pickCount),
      stopRequested_(stopRequested),
      writeLine_(std::move(writeLine)),
      afterBatch_(std::move(afterBatch)) {
  // A depth beyond the pool is never reached (positions rise by one at least
  // per depth and end at n), so k texts are only needed when k fits the pool.
  if (pickCount_ >= 1 && pickCount_ <= static_cast<std::int64_t>(numberPool_.size()))
    pickedTexts_.resize(static_cast<std::size_t>(pickCount_));
}

void CombinationListing::ListCombinations(std::int32_t start, std::int32_t depth) {
  if (stopRequested_ || countFull_) return;
  if (pickCount_ < 1 || totalNumbers_ > static_cast<std::int64_t>(numberPool_.size())) return;
  if (depth < 1 || depth > pickCount_ || start < 1) return;

  // 64-bit, so that a very negative n cannot overflow; such an n simply
  // leaves no position to try.
  const std::int64_t last = std::int64_t{totalNumbers_} - pickCount_ + depth;
  for (std::int64_t p = start; p <= last; ++p) {
    pickedTexts_[static_cast<std::size_t>(depth - 1)] = PlainNumberText(numberPool_[static_cast<std::size_t>(p - 1)]);
    if (depth < pickCount_) {
      ListCombinations(static_cast<std::int32_t>(p + 1), depth + 1);
    } else {
      WriteLine();
      if (countFull_) return;
    }
  }
}

void CombinationListing::WriteLine() {
  QString line;
  for (const QString& text : pickedTexts_) {
    if (!line.isEmpty()) line += u'\t';
    line += text;
  }
  line += QStringLiteral("\r\n");
  writeLine_(line);
  // A pool of 33 numbers or fewer cannot fill the count; should a larger one
  // do so, the listing ends rather than let the count wrap.
  if (__builtin_add_overflow(linesWritten_, 1, &linesWritten_)) {
    linesWritten_ = std::numeric_limits<std::int32_t>::max();
    countFull_ = true;
    return;
  }
  if (linesWritten_ % kLinesPerBatch == 0 && afterBatch_) afterBatch_(linesWritten_);
}

}  // namespace velmora
