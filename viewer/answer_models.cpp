#include "answer_models.h"

#include "answer_text.h"

#include <algorithm>

namespace velmora::viewer {
namespace {

QVariant NumberAlignment() { return QVariant(Qt::AlignRight | Qt::AlignVCenter); }

}  // namespace

void HypothesisTableModel::SetExplanation(SharedAnswer explanation) {
  beginResetModel();
  explanation_ = std::move(explanation);
  endResetModel();
}

int HypothesisTableModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() || !explanation_) return 0;
  return static_cast<int>(explanation_->hypotheses.size());
}

int HypothesisTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant HypothesisTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const AnswerHypothesis& hypothesis = explanation_->hypotheses[static_cast<std::size_t>(index.row())];
  if (role == kSourceRowRole) return index.row();
  if (role == Qt::TextAlignmentRole)
    return index.column() == kIons || index.column() == kCompounds ? QVariant() : NumberAlignment();
  const bool sort = role == kSortRole;
  if (role != Qt::DisplayRole && !sort) return {};
  switch (index.column()) {
    case kRank:
      return hypothesis.rank;
    case kNeutralMass:
      return sort ? QVariant(hypothesis.neutralMass) : QVariant(MassText(hypothesis.neutralMass));
    case kScore:
      return sort ? QVariant(hypothesis.score) : QVariant(ScoreText(hypothesis.score));
    case kPeaksExplained:
      return hypothesis.peaksExplained;
    case kIons:
      return hypothesis.ions.join(QStringLiteral(", "));
    case kCompounds:
      return hypothesis.compounds.join(QStringLiteral("; "));
    default:
      return {};
  }
}

QVariant HypothesisTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
    return QAbstractTableModel::headerData(section, orientation, role);
  switch (section) {
    case kRank:
      return QStringLiteral("Rank");
    case kNeutralMass:
      return QStringLiteral("Neutral mass");
    case kScore:
      return QStringLiteral("Score");
    case kPeaksExplained:
      return QStringLiteral("Peaks explained");
    case kIons:
      return QStringLiteral("Ions");
    case kCompounds:
      return QStringLiteral("Compounds");
    default:
      return {};
  }
}

void PeakTableModel::SetExplanation(SharedAnswer explanation, int hypothesis) {
  beginResetModel();
  explanation_ = std::move(explanation);
  hypothesis_ = hypothesis;
  Rebuild();
  endResetModel();
}

void PeakTableModel::SetHypothesis(int hypothesis) {
  if (hypothesis == hypothesis_) return;
  beginResetModel();
  hypothesis_ = hypothesis;
  Rebuild();
  endResetModel();
}

const AnswerHypothesis* PeakTableModel::ChosenHypothesis() const {
  if (!explanation_ || hypothesis_ < 0 || hypothesis_ >= static_cast<int>(explanation_->hypotheses.size()))
    return nullptr;
  return &explanation_->hypotheses[static_cast<std::size_t>(hypothesis_)];
}

void PeakTableModel::Rebuild() {
  rows_.clear();
  firstRowOfPeak_.clear();
  basePeak_ = 0;
  if (!explanation_) return;
  const auto& peaks = explanation_->spectrum.peaks;
  for (const spectra::Peak& peak : peaks) basePeak_ = std::max(basePeak_, peak.intensity);
  std::vector<std::vector<int>> byPeak(peaks.size());
  if (const AnswerHypothesis* chosen = ChosenHypothesis()) {
    for (std::size_t a = 0; a < chosen->annotations.size(); ++a) {
      const int peak = chosen->annotations[a].peak;
      if (peak >= 0 && peak < static_cast<int>(peaks.size()))
        byPeak[static_cast<std::size_t>(peak)].push_back(static_cast<int>(a));
    }
  }
  firstRowOfPeak_.assign(peaks.size(), -1);
  for (std::size_t p = 0; p < peaks.size(); ++p) {
    firstRowOfPeak_[p] = static_cast<int>(rows_.size());
    if (byPeak[p].empty()) {
      rows_.push_back({static_cast<int>(p), -1});
      continue;
    }
    for (int a : byPeak[p]) rows_.push_back({static_cast<int>(p), a});
  }
}

const PeakAnnotation* PeakTableModel::AnnotationAt(int row) const {
  const AnswerHypothesis* chosen = ChosenHypothesis();
  if (!chosen || row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
  const int annotation = rows_[static_cast<std::size_t>(row)].annotation;
  return annotation < 0 ? nullptr : &chosen->annotations[static_cast<std::size_t>(annotation)];
}

int PeakTableModel::RowOfPeak(int peak) const {
  if (peak < 0 || peak >= static_cast<int>(firstRowOfPeak_.size())) return -1;
  return firstRowOfPeak_[static_cast<std::size_t>(peak)];
}

int PeakTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int PeakTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant PeakTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (role == kSourceRowRole) return index.row();
  if (role == Qt::TextAlignmentRole)
    return index.column() == kIon || index.column() == kFragment || index.column() == kLoss ? QVariant()
                                                                                           : NumberAlignment();
  const bool sort = role == kSortRole;
  if (role != Qt::DisplayRole && !sort) return {};
  const spectra::Peak& peak = explanation_->spectrum.peaks[static_cast<std::size_t>(RowAt(index.row()).peak)];
  const PeakAnnotation* annotation = AnnotationAt(index.row());
  // Unexplained peaks sort after every explained one in the annotation columns.
  const QVariant none = sort ? QVariant() : QVariant(QString());
  switch (index.column()) {
    case kMz:
      return sort ? QVariant(peak.mz) : QVariant(MassText(peak.mz));
    case kIntensity:
      // A precursor that is no peak has no intensity to show.
      if (explanation_->missingPrecursor == RowAt(index.row()).peak) return none;
      return sort ? QVariant(peak.intensity) : QVariant(IntensityText(peak.intensity));
    case kRelativeIntensity: {
      if (explanation_->missingPrecursor == RowAt(index.row()).peak) return none;
      const double relative = basePeak_ > 0 ? 100.0 * peak.intensity / basePeak_ : 0.0;
      return sort ? QVariant(relative) : QVariant(QString::number(relative, 'f', 2));
    }
    case kIon:
      return annotation ? QVariant(annotation->ion) : none;
    case kCharge:
      return annotation ? QVariant(annotation->charge) : none;
    case kIsotope:
      return annotation ? QVariant(annotation->isotope) : none;
    case kTheoreticalMz:
      if (!annotation) return none;
      return sort ? QVariant(annotation->theoreticalMz) : QVariant(MassText(annotation->theoreticalMz));
    case kErrorPpm:
      if (!annotation) return none;
      return sort ? QVariant(annotation->errorPpm) : QVariant(ErrorText(annotation->errorPpm));
    case kErrorMda:
      if (!annotation) return none;
      return sort ? QVariant(annotation->errorMda) : QVariant(ErrorText(annotation->errorMda));
    case kFragment:
      return annotation ? QVariant(annotation->fragment) : none;
    case kLoss:
      return annotation ? QVariant(annotation->loss) : none;
    default:
      return {};
  }
}

QVariant PeakTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
    return QAbstractTableModel::headerData(section, orientation, role);
  switch (section) {
    case kMz:
      return QStringLiteral("m/z");
    case kIntensity:
      return QStringLiteral("Intensity");
    case kRelativeIntensity:
      return QStringLiteral("Relative (%)");
    case kIon:
      return QStringLiteral("Ion");
    case kCharge:
      return QStringLiteral("Charge");
    case kIsotope:
      return QStringLiteral("Isotope");
    case kTheoreticalMz:
      return QStringLiteral("Theoretical m/z");
    case kErrorPpm:
      return QStringLiteral("Error (ppm)");
    case kErrorMda:
      return QStringLiteral("Error (mDa)");
    case kFragment:
      return QStringLiteral("Fragment");
    case kLoss:
      return QStringLiteral("Loss");
    default:
      return {};
  }
}

}  // namespace velmora::viewer
