/*
 * Reads chemical formulas into sorted element counts, does arithmetic on them and writes them in
 * Hill order. ParseFormula trims the text and hands it to ParseFormulaPart, which runs a
 * recursive-descent Reader that adds each group to a Formula through Formula::Add. A fault travels
 * back as a position and a reason, which ParseFormula wraps into a full message. The order by
 * symbol that Add maintains is what equality and HillNotation rely on.
 */
#include "molecular_formula.h"

#include "elements.h"

#include <algorithm>
#include <array>
#include <limits>

namespace velmora::chemistry {
namespace {

// The abbreviations of solvents and acids that adduct tables use; each reads
// as its formula. Names are matched exactly (case matters) and only when no
// lower-case letter follows, so "FAg" still reads as F and Ag.
constexpr std::array<Abbreviation, 7> kAbbreviations{{
    {"ACN", "C2H3N"},     // acetonitrile
    {"FA", "CH2O2"},      // formic acid
    {"Hac", "C2H4O2"},    // acetic acid
    {"MeOH", "CH4O"},     // methanol
    {"IsoProp", "C3H8O"}, // 2-propanol
    {"DMSO", "C2H6OS"},   // dimethyl sulfoxide
    {"TFA", "C2HF3O2"},   // trifluoroacetic acid
}};

constexpr int kMaxCount = kMaxAtomCount;

bool IsUpper(QChar c) { return c >= u'A' && c <= u'Z'; }
bool IsLower(QChar c) { return c >= u'a' && c <= u'z'; }
// Only ASCII digits pass, unlike with QChar::isDigit, so the subtraction of '0' in ReadCount
// yields 0 to 9.
bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The methods share a cursor, passed by reference and moved past what was read; a false result
// means fault_ is filled and reading stops. The text and the fault must outlive the reader.
class Reader {
 public:
  Reader(QStringView text, qsizetype end, FormulaFault& fault) : text_(text), end_(end), fault_(fault) {}

  // group := (element | abbreviation | "(" formula ")") count?
  bool ReadSequence(qsizetype& at, Formula& into, bool inside_bracket) {
    const qsizetype start = at;
    while (at < end_) {
      const QChar c = text_[at];
      if (c == u')') {
        if (!inside_bracket) return Fail(at, QStringLiteral("a \")\" without its \"(\""));
        break;
      }
      Formula group;
      if (c == u'(') {
        const qsizetype open = at;
        ++at;
        if (!ReadSequence(at, group, true)) return false;
        // Tested before the empty case, since a lone "(" at the end satisfies both conditions.
        // Both faults point at the opening bracket.
        if (at >= end_) return Fail(open, QStringLiteral("a \"(\" without its \")\""));
        if (at == open + 1) return Fail(open, QStringLiteral("empty brackets"));
        ++at;  // the ")"
      } else if (IsUpper(c)) {
        if (!ReadSymbol(at, group)) return false;
      } else if (IsDigit(c)) {
        return Fail(at, QStringLiteral("a count without an element before it"));
      } else {
        return Fail(at, QStringLiteral("\"%1\" is not part of a formula").arg(c));
      }
      int count = 1;
      if (at < end_ && IsDigit(text_[at]) && !ReadCount(at, count)) return false;
      // The group is complete before it is multiplied: "(CH3)3" adds C1H3 three times, giving
      // C3H9.
      into.Add(group, count);
    }
    if (at == start && !inside_bracket) return Fail(at, QStringLiteral("no formula"));
    return true;
  }

 private:
  bool ReadSymbol(qsizetype& at, Formula& group) {
    for (const Abbreviation& abbreviation : kAbbreviations) {
      const auto name = QLatin1StringView(abbreviation.name.data(), abbreviation.name.size());
      const qsizetype after = at + name.size();
      if (after > end_ || text_.sliced(at, name.size()) != name) continue;
      if (after < end_ && IsLower(text_[after])) continue;
      // Recursion ends after one level because the table's formulas hold plain elements only. They
      // must also be readable, as the result is dereferenced unchecked.
      const auto expanded =
          ParseFormula(QString::fromLatin1(abbreviation.formula.data(), abbreviation.formula.size()));
      group.Add(*expanded);
      at = after;
      return true;
    }
    qsizetype after = at + 1;
    while (after < end_ && IsLower(text_[after])) ++after;
    const std::string symbol = text_.sliced(at, after - at).toString().toStdString();
    if (FindElement(symbol) == nullptr) {
      // "Co" and "CO" differ; a run of lower-case letters may hold one symbol only.
      if (after - at > 2 || FindElement(symbol.substr(0, 1)) == nullptr)
        return Fail(at, QStringLiteral("\"%1\" is not an element").arg(QString::fromStdString(symbol)));
      // The first letter alone is an element, so the fault points at the second: "Cx" fails at
      // character 2, "Xy" at character 1.
      return Fail(at + 1, QStringLiteral("\"%1\" is not an element").arg(QString::fromStdString(symbol)));
    }
    group.Add(symbol, 1);
    at = after;
    return true;
  }

  bool ReadCount(qsizetype& at, int& count) {
    const qsizetype start = at;
    long long value = 0;
    while (at < end_ && IsDigit(text_[at])) {
      value = value * 10 + (text_[at].unicode() - u'0');
      // Tested after each digit, so a long run of digits stops before value can overflow. The
      // limit itself is accepted.
      if (value > kMaxCount) return Fail(start, QStringLiteral("a count above %1").arg(kMaxCount));
      ++at;
    }
    count = static_cast<int>(value);
    return true;
  }

  // Turns the zero-based index into a position counted from 1, and returns false so that callers
  // can return its result directly.
  bool Fail(qsizetype at, const QString& reason) {
    fault_.position = static_cast<int>(at) + 1;
    fault_.reason = reason;
    return false;
  }

  QStringView text_;
  qsizetype end_;
  FormulaFault& fault_;
};

}  // namespace

// Inserts at the sorted place and erases a count that reaches zero, so adding −3 H to C2H3O2
// leaves C2O2 with no entry for H.
void Formula::Add(std::string_view symbol, int count) {
  if (count == 0) return;
  const auto at = std::lower_bound(counts_.begin(), counts_.end(), symbol,
                                   [](const ElementCount& e, std::string_view s) { return e.symbol < s; });
  if (at != counts_.end() && at->symbol == symbol) {
    at->count += count;
    if (at->count == 0) counts_.erase(at);
  } else {
    counts_.insert(at, ElementCount{std::string(symbol), count});
  }
}

void Formula::Add(const Formula& other, int factor) {
  for (const ElementCount& e : other.counts_) Add(e.symbol, e.count * factor);
}

int Formula::Count(std::string_view symbol) const {
  for (const ElementCount& e : counts_)
    if (e.symbol == symbol) return e.count;
  return 0;
}

bool Formula::HasNegativeCount() const {
  return std::any_of(counts_.begin(), counts_.end(), [](const ElementCount& e) { return e.count < 0; });
}

Formula Formula::Gains() const {
  Formula gains;
  for (const ElementCount& e : counts_)
    if (e.count > 0) gains.counts_.push_back(e);
  return gains;
}

// Copying in order keeps the result sorted, as equality needs.
Formula Formula::Losses() const {
  Formula losses;
  for (const ElementCount& e : counts_)
    if (e.count < 0) losses.counts_.push_back({e.symbol, -e.count});
  return losses;
}

// Each symbol must be a known element, since the lookup is dereferenced; the parser admits no
// others.
double MonoisotopicMass(const Formula& formula) {
  double mass = 0;
  for (const ElementCount& e : formula.Counts()) mass += e.count * FindElement(e.symbol)->monoisotopicMass;
  return mass;
}

std::vector<Abbreviation> Abbreviations() { return {kAbbreviations.begin(), kAbbreviations.end()}; }

// Fault positions count from the start of text, not from begin: an empty range at index 3 is
// faulted at character 4.
Expected<Formula> ParseFormulaPart(QStringView text, qsizetype begin, qsizetype end, FormulaFault& fault) {
  Formula formula;
  Reader reader(text, end, fault);
  qsizetype at = begin;
  if (!reader.ReadSequence(at, formula, false)) return Failure{fault.reason, FailureKind::kInvalidInput};
  return formula;
}

Expected<Formula> ParseFormula(QStringView text) {
  const QStringView trimmed = text.trimmed();
  FormulaFault fault;
  auto formula = ParseFormulaPart(trimmed, 0, trimmed.size(), fault);
  if (!formula)
    return Failure{QStringLiteral("The formula \"%1\" cannot be read at character %2: %3.")
                       .arg(trimmed.toString())
                       .arg(fault.position)
                       .arg(fault.reason),
                   FailureKind::kInvalidInput};
  return formula;
}

QString HillNotation(const Formula& formula) {
  std::vector<const ElementCount*> order;
  for (const ElementCount& e : formula.Counts()) order.push_back(&e);
  const bool has_carbon = formula.Count("C") != 0;
  auto rank = [has_carbon](const ElementCount* e) {
    if (has_carbon && e->symbol == "C") return 0;
    if (has_carbon && e->symbol == "H") return 1;
    return 2;
  };
  // Stability keeps the alphabetical order of Counts() within a rank. Without carbon all ranks are
  // equal, so H3PO4 is written "H3O4P".
  std::stable_sort(order.begin(), order.end(),
                   [&](const ElementCount* a, const ElementCount* b) { return rank(a) < rank(b); });
  QString text;
  for (const ElementCount* e : order) {
    text += QString::fromStdString(e->symbol);
    if (e->count != 1) text += QString::number(e->count);
  }
  return text;
}

}  // namespace velmora::chemistry
