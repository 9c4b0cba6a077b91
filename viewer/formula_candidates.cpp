#include "formula_candidates.h"

#include "answer_models.h"
#include "answer_text.h"
#include "explain_bridge.h"
#include "hypothesis_formulas.h"

namespace velmora::viewer {

Expected<std::vector<formula::FormulaCandidate>> HypothesisFormulaCandidates(const Answer& explanation,
                                                                             int hypothesis, int top) {
  if (!explanation.engine || hypothesis < 0 ||
      hypothesis >= static_cast<int>(explanation.engine->answer.hypotheses.size()))
    return std::vector<formula::FormulaCandidate>{};
  const EngineAnswer& engine = *explanation.engine;
  // A product-ion spectrum's candidates were scored by its fragments with
  // the explanation itself.
  if (engine.productIons) {
    std::vector<formula::FormulaCandidate> scored = engine.candidates.at(static_cast<std::size_t>(hypothesis));
    if (top > 0 && static_cast<int>(scored.size()) > top) scored.resize(static_cast<std::size_t>(top));
    return scored;
  }
  const Expected<formula::Decomposer>& decomposer = SharedDecomposer();
  if (!decomposer) return decomposer.failure();
  return formula::HypothesisFormulas(*decomposer, engine.answer,
                                     engine.answer.hypotheses[static_cast<std::size_t>(hypothesis)], engine.request,
                                     formula::RuleSet::Golden(), top);
}

void FormulaTableModel::SetCandidates(std::vector<formula::FormulaCandidate> candidates) {
  beginResetModel();
  candidates_ = std::move(candidates);
  endResetModel();
}

int FormulaTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(candidates_.size());
}

int FormulaTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant FormulaTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const formula::FormulaCandidate& candidate = candidates_[static_cast<std::size_t>(index.row())];
  if (role == kSourceRowRole) return index.row();
  if (role == Qt::TextAlignmentRole)
    return index.column() == kFormula ? QVariant() : QVariant(Qt::AlignRight | Qt::AlignVCenter);
  const bool sort = role == kSortRole;
  if (role != Qt::DisplayRole && !sort) return {};
  auto number = [&](double value, const QString& text) { return sort ? QVariant(value) : QVariant(text); };
  switch (index.column()) {
    case kRank:
      return candidate.rank;
    case kFormula:
      return candidate.formula;
    case kMass:
      return number(candidate.mass, MassText(candidate.mass));
    case kErrorPpm:
      return number(candidate.errorPpm, ErrorText(candidate.errorPpm));
    case kErrorMda:
      return number(candidate.errorMilliDalton, ErrorText(candidate.errorMilliDalton));
    case kRdbe:
      return number(candidate.rdbe, QString::number(candidate.rdbe, 'f', 1));
    case kIsotopeScore:
      if (!candidate.isotopeScore) return sort ? QVariant() : QVariant(QString());
      return number(*candidate.isotopeScore, QString::number(*candidate.isotopeScore, 'f', 3));
    case kFragmentScore:
      if (!candidate.fragmentScore) return sort ? QVariant() : QVariant(QString());
      return number(*candidate.fragmentScore, QString::number(*candidate.fragmentScore, 'f', 3));
    case kScore:
      return number(candidate.score, QString::number(candidate.score, 'f', 3));
    default:
      return {};
  }
}

QVariant FormulaTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
    return QAbstractTableModel::headerData(section, orientation, role);
  switch (section) {
    case kRank:
      return QStringLiteral("Rank");
    case kFormula:
      return QStringLiteral("Formula");
    case kMass:
      return QStringLiteral("Mass");
    case kErrorPpm:
      return QStringLiteral("Error (ppm)");
    case kErrorMda:
      return QStringLiteral("Error (mDa)");
    case kRdbe:
      return QStringLiteral("RDBE");
    case kIsotopeScore:
      return QStringLiteral("Isotope score");
    case kFragmentScore:
      return QStringLiteral("Fragment score");
    case kScore:
      return QStringLiteral("Score");
    default:
      return {};
  }
}

}  // namespace velmora::viewer
