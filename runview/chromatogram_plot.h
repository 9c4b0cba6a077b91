#pragma once

// The run's chromatogram: total-ion or base-peak intensity over retention
// time, the apexes of the features marked, the scan shown in the spectrum
// plot picked out by a line. A click picks the scan nearest in time.

#include "chromatogram.h"
#include "time_chart.h"

#include <memory>
#include <vector>

class QLineSeries;
class QScatterSeries;

namespace velmora::runview {

class ChromatogramPlot : public TimeChart {
  Q_OBJECT

 public:
  explicit ChromatogramPlot(QWidget* parent = nullptr);
  ~ChromatogramPlot() override;

  void SetScans(std::shared_ptr<const std::vector<features::ScanSummary>> scans);
  void SetKind(ChromatogramKind kind);
  ChromatogramKind kind() const { return kind_; }
  // Retention times of the feature apexes, marked on the trace.
  void SetApexes(const std::vector<double>& apexTimes);
  // The scan picked out; -1 for none.
  void SetChosenScan(int row);
  int chosenScan() const { return chosen_; }

  // What is drawn, for the exports' titles and the tests.
  const std::vector<ChromatogramPoint>& points() const { return points_; }
  int apexMarks() const;

 signals:
  void scanClicked(int row);

 protected:
  std::pair<double, double> DataRange() const override;
  double HighestIn(double from, double to) const override;
  void ApplyPalette() override;

 private:
  void Redraw();

  std::shared_ptr<const std::vector<features::ScanSummary>> scans_;
  ChromatogramKind kind_ = ChromatogramKind::kTotalIon;
  std::vector<ChromatogramPoint> points_;
  std::vector<double> apexTimes_;
  int chosen_ = -1;
  QLineSeries* trace_ = nullptr;
  QScatterSeries* apexes_ = nullptr;
  QLineSeries* chosenLine_ = nullptr;
};

}  // namespace velmora::runview
