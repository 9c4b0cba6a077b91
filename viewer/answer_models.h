#pragma once

// The two tables of an explanation: the ranked hypotheses, and the peaks of
// the spectrum with what the chosen hypothesis says of each. Both read the
// same shared explanation; the window sorts them through proxies, whose sort
// role gives numbers as numbers.

#include "answer.h"

#include <QAbstractTableModel>

#include <vector>

namespace velmora::viewer {

inline constexpr int kSortRole = Qt::UserRole;
inline constexpr int kSourceRowRole = Qt::UserRole + 1;  // the row in the model, through any proxy

class HypothesisTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kRank, kNeutralMass, kScore, kPeaksExplained, kIons, kCompounds, kColumns };

  using QAbstractTableModel::QAbstractTableModel;

  void SetExplanation(SharedAnswer explanation);
  const SharedAnswer& explanation() const { return explanation_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  SharedAnswer explanation_;
};

// One row of the peak table: a peak, and the annotation of the chosen
// hypothesis that explains it (none for an unexplained peak). A peak that
// two ions explain has two rows.
struct PeakTableRow {
  int peak = 0;
  int annotation = -1;  // index into the hypothesis' annotations, -1 for none
};

class PeakTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column {
    kMz,
    kIntensity,
    kRelativeIntensity,
    kIon,
    kCharge,
    kIsotope,
    kTheoreticalMz,
    kErrorPpm,
    kErrorMda,
    kFragment,
    kLoss,
    kColumns
  };

  using QAbstractTableModel::QAbstractTableModel;

  // hypothesis: index into the explanation's hypotheses, -1 for none.
  void SetExplanation(SharedAnswer explanation, int hypothesis);
  void SetHypothesis(int hypothesis);
  const SharedAnswer& explanation() const { return explanation_; }
  int hypothesis() const { return hypothesis_; }
  // The chosen hypothesis, or null.
  const AnswerHypothesis* ChosenHypothesis() const;

  const PeakTableRow& RowAt(int row) const { return rows_[static_cast<std::size_t>(row)]; }
  const PeakAnnotation* AnnotationAt(int row) const;
  // The first row of the peak, -1 when there is none.
  int RowOfPeak(int peak) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  void Rebuild();

  SharedAnswer explanation_;
  int hypothesis_ = -1;
  double basePeak_ = 0;
  std::vector<PeakTableRow> rows_;
  std::vector<int> firstRowOfPeak_;
};

}  // namespace velmora::viewer
