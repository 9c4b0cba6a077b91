#pragma once

// Chemical formulas: element symbols with counts ("C2H3O2"), brackets
// ("(CH3)3"), and the solvent and acid abbreviations of the field, which
// stand for their formulas wherever a formula is read. Counts are signed so
// that a formula can also say what an ion lost.

#include "expected.h"

#include <QString>
#include <QStringView>

#include <compare>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::chemistry {

// The most atoms of one element a formula holds: enough for any molecule,
// few enough that sums never overflow.
inline constexpr int kMaxAtomCount = 1000000;

struct ElementCount {
  std::string symbol;
  int count = 0;
  friend auto operator<=>(const ElementCount&, const ElementCount&) = default;
};

class Formula {
 public:
  Formula() = default;

  // Adds factor times the other formula.
  void Add(const Formula& other, int factor = 1);
  void Add(std::string_view symbol, int count);
  int Count(std::string_view symbol) const;
  bool IsEmpty() const { return counts_.empty(); }
  bool HasNegativeCount() const;
  // Only the elements of positive count, or of negative count made positive.
  Formula Gains() const;
  Formula Losses() const;

  // Sorted by symbol, no zero counts: equal formulas compare equal.
  const std::vector<ElementCount>& Counts() const { return counts_; }
  friend bool operator==(const Formula&, const Formula&) = default;
  friend Formula operator-(const Formula& a, const Formula& b) {
    Formula difference = a;
    difference.Add(b, -1);
    return difference;
  }
  friend Formula operator+(const Formula& a, const Formula& b) {
    Formula sum = a;
    sum.Add(b);
    return sum;
  }

 private:
  std::vector<ElementCount> counts_;
};

// The sum of the monoisotopic masses of the atoms (negative counts subtract).
double MonoisotopicMass(const Formula& formula);

// The abbreviations that a formula may use, with the formulas they stand for.
struct Abbreviation {
  std::string_view name;
  std::string_view formula;
};
std::vector<Abbreviation> Abbreviations();

// Where a text stopped being a formula, counting characters from 1, and why.
struct FormulaFault {
  int position = 0;
  QString reason;
};

// Reads text[begin, end) as a formula; the positions of a fault count in the
// whole text, so a caller that reads a formula inside a longer notation can
// show where the fault stands in it.
Expected<Formula> ParseFormulaPart(QStringView text, qsizetype begin, qsizetype end, FormulaFault& fault);

// Reads a whole text as a formula ("C6H12O6", "CH3COO", "ACN", "(CH3)2SO").
// White space around it is ignored. The failure shows the text and the
// character at which it went wrong.
Expected<Formula> ParseFormula(QStringView text);

// Hill order: C first, then H, then the other symbols alphabetically; without
// carbon every symbol alphabetically. A count of 1 is not written. A negative
// count is written with its sign ("H-1"), which the reader does not take.
QString HillNotation(const Formula& formula);

}  // namespace velmora::chemistry
