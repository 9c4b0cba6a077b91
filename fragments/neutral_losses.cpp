/*
 * Parses lists of neutral losses, one formula a line, into formulas with their monoisotopic
 * masses. One parser serves both the compiled-in list and lists of one's own, and a flag decides
 * whether "include default" is allowed. The compiled-in list is parsed once, on first use, and
 * other lists copy their defaults from it.
 */
#include "neutral_losses.h"

#include "text_files.h"
#include "text_reading.h"

#include <algorithm>

namespace velmora::fragments {
namespace {

Expected<LossList> ReadLines(QStringView text, const QString& source, bool mayInclude) {
  LossList list;
  const QStringList lines = SplitLines(text);
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const auto fault = [&](const QString& problem) {
      return Failure{QStringLiteral("%1:%2: %3").arg(source).arg(i + 1).arg(problem), FailureKind::kInvalidInput};
    };
    QStringView line = lines[i];
    const qsizetype hash = line.indexOf(u'#');
    if (hash >= 0) line = line.first(hash);
    line = line.trimmed();
    if (line.isEmpty()) continue;
    if (line.compare(u"include default", Qt::CaseInsensitive) == 0) {
      if (!mayInclude) return fault(QStringLiteral("the shipped list includes no other"));
      for (const NeutralLoss& loss : ShippedLosses()) {
        // An entry already listed wins over the shipped one of the same formula and keeps its own
        // name. The reverse order fails: a formula repeated after the include is refused as a
        // duplicate below.
        if (std::none_of(list.begin(), list.end(), [&](const NeutralLoss& l) { return l.formula == loss.formula; }))
          list.push_back(loss);
      }
      continue;
    }
    auto formula = chemistry::ParseFormula(line);
    if (!formula) return fault(formula.message());
    if (formula->IsEmpty() || formula->HasNegativeCount() || !(chemistry::MonoisotopicMass(*formula) > 0))
      return fault(QStringLiteral("\"%1\" is no molecule that a fragment could lose").arg(line));
    // Compares formulas, not spellings, so CH2O2 after HCOOH counts as a repeat.
    if (std::any_of(list.begin(), list.end(), [&](const NeutralLoss& l) { return l.formula == *formula; }))
      return fault(QStringLiteral("\"%1\" is listed twice").arg(line));
    list.push_back({line.toString(), *formula, chemistry::MonoisotopicMass(*formula)});
  }
  if (list.empty()) return Failure{QStringLiteral("%1: the list names no loss").arg(source), FailureKind::kRefused};
  return list;
}

}  // namespace

Expected<LossList> ReadLossList(QStringView text, const QString& source) { return ReadLines(text, source, true); }

const LossList& ShippedLosses() {
  static const LossList list = [] {
    // The false matters: an include here would call ShippedLosses() again while its static is
    // still being initialised.
    auto read = ReadLines(QString::fromUtf8(kShippedLosses), QStringLiteral("neutral_losses.txt"), false);
    return read ? std::move(*read) : LossList{};
  }();
  return list;
}

Expected<LossList> LoadLossList(const QString& path) {
  Expected<QString> text = ReadBoundedTextFile(path);
  if (!text) return Failure{text.message(), FailureKind::kInputOutput};
  return ReadLossList(*text, TextSourceName(path));
}

}  // namespace velmora::fragments
