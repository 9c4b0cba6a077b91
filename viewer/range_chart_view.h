#pragma once

// A chart along one axis of values (m/z, retention time) that the mouse and
// the keys move about alike in every plot: drag to zoom into a range, wheel
// to zoom about the pointer, middle or right drag (or Shift and drag) to
// pan, double-click to show everything again; keys + and - zoom, Left and
// Right pan, Home shows everything. A plot says how a range is shown and
// what a click that is not a drag does.

#include <QChartView>
#include <QPoint>

#include <initializer_list>
#include <optional>
#include <utility>

class QRubberBand;
class QValueAxis;

namespace velmora::viewer {

class RangeChartView : public QChartView {
  Q_OBJECT

 public:
  explicit RangeChartView(QWidget* parent = nullptr);
  ~RangeChartView() override;

  // The range of the x axis shown.
  virtual std::pair<double, double> VisibleRange() const = 0;
  virtual void ShowRange(double from, double to) = 0;
  // Everything drawn.
  virtual void ResetZoom() = 0;
  // Narrower by factor about a value (the middle by default), or wider for
  // a factor below 1.
  void ZoomBy(double factor, std::optional<double> about = std::nullopt);
  // Along by a share of the range shown; negative to the left.
  void PanBy(double fraction);

 protected:
  // The x axis' value at a place of the view.
  virtual double ValueAt(double viewX) const = 0;
  // A left click that was no drag, at a place of the view.
  virtual void Clicked(const QPoint& at) = 0;
  // The pointer moving with no button held.
  virtual void Hovered(QMouseEvent* event);

  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QRubberBand* band_ = nullptr;
  std::optional<QPoint> pressAt_;
  std::optional<QPoint> panFrom_;
  bool dragged_ = false;
};

// 1, 2 or 5 times a power of ten: the tick steps a reader counts in.
double RoundTickStep(double rough);

// The chart's background and the axes' lines, labels and grid in the
// colours of the view's palette, so a dark desktop gets a dark plot.
void PaintChartFromPalette(QChartView& view, std::initializer_list<QValueAxis*> axes);

}  // namespace velmora::viewer
