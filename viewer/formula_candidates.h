#pragma once

// The formula candidates of a hypothesis, as the formula table shows them:
// the elemental compositions (CHNOPS, golden rules) whose ion fits the
// hypothesis' strongest explained peak, scored by its isotope envelope; for
// a product-ion spectrum those of the precursor, scored by the fragments
// their subformulas explain as well.

#include "answer.h"
#include "expected.h"
#include "formula_search.h"

#include <QAbstractTableModel>

#include <vector>

namespace velmora::viewer {

inline constexpr int kFormulaCandidatesShown = 10;

// Runs on a worker thread; the first call builds the decomposition tables
// that every later one shares.
Expected<std::vector<formula::FormulaCandidate>> HypothesisFormulaCandidates(const Answer& explanation,
                                                                             int hypothesis, int top);

class FormulaTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kRank, kFormula, kMass, kErrorPpm, kErrorMda, kRdbe, kIsotopeScore, kFragmentScore, kScore, kColumns };

  using QAbstractTableModel::QAbstractTableModel;

  void SetCandidates(std::vector<formula::FormulaCandidate> candidates);
  const std::vector<formula::FormulaCandidate>& candidates() const { return candidates_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  std::vector<formula::FormulaCandidate> candidates_;
};

}  // namespace velmora::viewer
