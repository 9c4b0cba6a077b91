#pragma once

// A chart over retention time, zoomed and panned as the spectrum plot is
// (both are RangeChartViews); everything is the whole run. The intensity
// axis follows what is in the time range shown. A click that is not a drag
// reports its time.

#include "range_chart_view.h"

#include <optional>
#include <utility>

class QValueAxis;
class QAbstractSeries;

namespace velmora::runview {

class TimeChart : public viewer::RangeChartView {
  Q_OBJECT

 public:
  explicit TimeChart(QWidget* parent = nullptr);
  ~TimeChart() override;

  std::pair<double, double> VisibleRange() const override;
  void ShowRange(double from, double to) override;
  void ResetZoom() override;

  // The intensity axis' range.
  std::pair<double, double> IntensityRange() const;
  // Where a retention time stands on the view's x axis.
  int ViewXOf(double rt) const;

 signals:
  void timeClicked(double rt);

 protected:
  QValueAxis* axisX() const { return axisX_; }
  QValueAxis* axisY() const { return axisY_; }
  // Adds a series on both axes.
  void Attach(QAbstractSeries* series);
  // The time range of everything drawn, and the highest value in a range.
  virtual std::pair<double, double> DataRange() const = 0;
  virtual double HighestIn(double from, double to) const = 0;
  // Fits the intensity axis to what is shown now.
  void FitIntensityAxis();
  virtual void ApplyPalette();

  double ValueAt(double viewX) const override;
  void Clicked(const QPoint& at) override;
  void changeEvent(QEvent* event) override;

 private:

  QValueAxis* axisX_ = nullptr;
  QValueAxis* axisY_ = nullptr;
  QAbstractSeries* anchor_ = nullptr;  // a series on both axes, for the mapping of points
};

}  // namespace velmora::runview
