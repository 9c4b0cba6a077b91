#pragma once

// A chart over retention time, zoomed and panned as the spectrum plot is:
// drag to zoom into a time range, wheel to zoom about the pointer, middle or
// right drag (or Shift and drag) to pan, double-click to show the whole run
// again; keys + and - zoom, Left and Right pan, Home shows everything. The
// intensity axis follows what is in the time range shown. A click that is
// not a drag reports its time.

#include <QChartView>
#include <QPoint>

#include <optional>
#include <utility>

class QRubberBand;
class QValueAxis;
class QAbstractSeries;

namespace velmora::runview {

class TimeChart : public QChartView {
  Q_OBJECT

 public:
  explicit TimeChart(QWidget* parent = nullptr);
  ~TimeChart() override;

  std::pair<double, double> VisibleRange() const;
  void ShowRange(double from, double to);
  void ResetZoom();
  void ZoomBy(double factor, std::optional<double> about = std::nullopt);
  void PanBy(double fraction);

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

  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  double TimeAt(double viewX) const;

  QValueAxis* axisX_ = nullptr;
  QValueAxis* axisY_ = nullptr;
  QAbstractSeries* anchor_ = nullptr;  // a series on both axes, for the mapping of points
  QRubberBand* band_ = nullptr;
  std::optional<QPoint> pressAt_;
  std::optional<QPoint> panFrom_;
  bool dragged_ = false;
};

}  // namespace velmora::runview
