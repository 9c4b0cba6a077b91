#pragma once

// What a click of the combination window's button asks for, read from its two
// boxes, and the refusals of what cannot be listed: everything is checked
// before anything changes, so a refused click leaves the labels and the
// result file as they were.

#include "expected.h"

#include <QLocale>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>

namespace velmora {

// The message for a count of 0: an overflow, or k > n >= 0.
QString TooManyResultsMessage();

struct CombinationRequest {
  std::int32_t totalNumbers = 0;  // n, from Text1
  std::int32_t pickCount = 0;     // k, from Text2
  std::int32_t count = 0;         // CountCombinations(n, k), never 0
};

// Reads n from text1 and k from text2 (WholeFromText, 32 bits, halves to
// even), then, in this order:
//  1. a text that is not a whole number in the 32-bit range is refused,
//     naming the box and the text;
//  2. n above the pool size is refused before counting: no count could make
//     such a run possible, and counting a large n with a large k takes long;
//  3. k below 1 is refused: a combination holds one number or more;
//  4. k above the pool size with a negative n is refused, since its count
//     would take time and memory in proportion to k and its listing holds no
//     line at all (with n >= 0 such a k gives the count 0 and step 5 applies);
//  5. a count of 0 gives TooManyResultsMessage().
// A negative n with k from 1 to the pool size and a count other than 0 passes:
// its listing holds no line.
Expected<CombinationRequest> ReadCombinationRequest(QStringView text1, QStringView text2, std::size_t poolSize,
                                                    const QLocale& locale = QLocale());

}  // namespace velmora
