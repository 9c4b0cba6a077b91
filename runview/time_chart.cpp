#include "time_chart.h"

#include <QChart>
#include <QKeyEvent>
#include <QLineSeries>
#include <QMouseEvent>
#include <QRubberBand>
#include <QValueAxis>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace velmora::runview {
namespace {

constexpr int kDragThreshold = 4;    // pixels a press moves before it is a drag
constexpr double kHeadroom = 1.1;    // room above the highest point
constexpr double kWheelStep = 1.25;  // zoom factor of one notch of the wheel
constexpr double kNarrowest = 0.1;   // seconds: closer shows no more scans

// 1, 2 or 5 times a power of ten, the tick steps a reader counts in.
double NiceStep(double rough) {
  if (!(rough > 0)) return 1;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  const double scaled = rough / power;
  return (scaled < 1.5 ? 1 : scaled < 3.5 ? 2 : scaled < 7.5 ? 5 : 10) * power;
}

}  // namespace

TimeChart::TimeChart(QWidget* parent) : QChartView(parent) {
  auto* chart = new QChart;
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->setMargins(QMargins(4, 4, 4, 4));
  chart->legend()->hide();
  axisX_ = new QValueAxis;
  axisX_->setTitleText(QStringLiteral("Retention time (s)"));
  axisX_->setLabelFormat(QStringLiteral("%.0f"));
  axisY_ = new QValueAxis;
  axisY_->setTitleText(QStringLiteral("Intensity"));
  axisY_->setLabelFormat(QStringLiteral("%.3g"));
  chart->addAxis(axisX_, Qt::AlignBottom);
  chart->addAxis(axisY_, Qt::AlignLeft);
  setChart(chart);
  // An empty series that is always there: points map through it even when
  // nothing else is drawn.
  auto* anchor = new QLineSeries;
  chart->addSeries(anchor);
  anchor->attachAxis(axisX_);
  anchor->attachAxis(axisY_);
  anchor_ = anchor;
  setRenderHint(QPainter::Antialiasing);
  setRubberBand(QChartView::NoRubberBand);
  setFocusPolicy(Qt::StrongFocus);
  setDragMode(QGraphicsView::NoDrag);
  band_ = new QRubberBand(QRubberBand::Rectangle, viewport());
  band_->hide();
  axisX_->setRange(0, 60);
  axisY_->setRange(0, 1);
  // Connected once the ranges are set: the subclass that fits the intensity
  // axis is not built yet.
  connect(axisX_, &QValueAxis::rangeChanged, this, [this] { FitIntensityAxis(); });
}

TimeChart::~TimeChart() = default;

void TimeChart::Attach(QAbstractSeries* series) {
  chart()->addSeries(series);
  series->attachAxis(axisX_);
  series->attachAxis(axisY_);
}

std::pair<double, double> TimeChart::VisibleRange() const { return {axisX_->min(), axisX_->max()}; }

std::pair<double, double> TimeChart::IntensityRange() const { return {axisY_->min(), axisY_->max()}; }

void TimeChart::ShowRange(double from, double to) {
  if (!(to > from)) return;
  if (to - from < kNarrowest) {
    const double middle = (from + to) / 2;
    from = middle - kNarrowest / 2;
    to = middle + kNarrowest / 2;
  }
  axisX_->setTickType(QValueAxis::TicksDynamic);
  axisX_->setTickAnchor(0);
  const double interval = NiceStep((to - from) / 6);
  axisX_->setTickInterval(interval);
  axisX_->setLabelFormat(interval >= 1 ? QStringLiteral("%.0f") : QStringLiteral("%.1f"));
  axisX_->setRange(from, to);
  FitIntensityAxis();
}

void TimeChart::ResetZoom() {
  auto [from, to] = DataRange();
  if (!(to > from)) {
    from = std::max(0.0, from - 30);
    to = from + 60;
  }
  const double pad = 0.02 * (to - from);
  ShowRange(std::max(0.0, from - pad), to + pad);
}

void TimeChart::ZoomBy(double factor, std::optional<double> about) {
  const auto [from, to] = VisibleRange();
  const double centre = about.value_or((from + to) / 2);
  ShowRange(centre - (centre - from) / factor, centre + (to - centre) / factor);
}

void TimeChart::PanBy(double fraction) {
  const auto [from, to] = VisibleRange();
  const double shift = fraction * (to - from);
  ShowRange(from + shift, to + shift);
}

void TimeChart::FitIntensityAxis() {
  const auto [from, to] = VisibleRange();
  const double top = HighestIn(from, to);
  const double height = top > 0 ? top * kHeadroom : 1.0;
  // Round ticks, as on the time axis.
  axisY_->setTickType(QValueAxis::TicksDynamic);
  axisY_->setTickAnchor(0);
  axisY_->setTickInterval(NiceStep(height / 5));
  axisY_->setRange(0, height);
}

double TimeChart::TimeAt(double viewX) const {
  const QPointF scene = mapToScene(QPoint(static_cast<int>(viewX), 0));
  return chart()->mapToValue(chart()->mapFromScene(scene), anchor_).x();
}

int TimeChart::ViewXOf(double rt) const {
  const QPointF inChart = chart()->mapToPosition(QPointF(rt, 0), anchor_);
  return mapFromScene(chart()->mapToScene(inChart)).x();
}

void TimeChart::mousePressEvent(QMouseEvent* event) {
  const bool pan = event->button() == Qt::MiddleButton || event->button() == Qt::RightButton ||
                   (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier));
  if (pan) {
    panFrom_ = event->position().toPoint();
    setCursor(Qt::ClosedHandCursor);
    event->accept();
    return;
  }
  if (event->button() == Qt::LeftButton) {
    pressAt_ = event->position().toPoint();
    dragged_ = false;
    event->accept();
    return;
  }
  QChartView::mousePressEvent(event);
}

void TimeChart::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (panFrom_) {
    const double shift = TimeAt(panFrom_->x()) - TimeAt(at.x());
    const auto [from, to] = VisibleRange();
    ShowRange(from + shift, to + shift);
    panFrom_ = at;
    event->accept();
    return;
  }
  if (pressAt_) {
    if (!dragged_ && std::abs(at.x() - pressAt_->x()) >= kDragThreshold) dragged_ = true;
    if (dragged_) {
      const QRect area = mapFromScene(chart()->mapToScene(chart()->plotArea())).boundingRect();
      band_->setGeometry(QRect(QPoint(std::min(at.x(), pressAt_->x()), area.top()),
                               QPoint(std::max(at.x(), pressAt_->x()), area.bottom())));
      band_->show();
    }
    event->accept();
    return;
  }
  QChartView::mouseMoveEvent(event);
}

void TimeChart::mouseReleaseEvent(QMouseEvent* event) {
  if (panFrom_) {
    panFrom_.reset();
    unsetCursor();
    event->accept();
    return;
  }
  if (pressAt_ && event->button() == Qt::LeftButton) {
    const QPoint at = event->position().toPoint();
    if (dragged_) {
      band_->hide();
      const double a = TimeAt(pressAt_->x());
      const double b = TimeAt(at.x());
      ShowRange(std::min(a, b), std::max(a, b));
    } else {
      emit timeClicked(TimeAt(at.x()));
    }
    pressAt_.reset();
    dragged_ = false;
    event->accept();
    return;
  }
  QChartView::mouseReleaseEvent(event);
}

void TimeChart::mouseDoubleClickEvent(QMouseEvent* event) {
  ResetZoom();
  event->accept();
}

void TimeChart::wheelEvent(QWheelEvent* event) {
  const double steps = event->angleDelta().y() / 120.0;
  if (steps == 0) {
    event->ignore();
    return;
  }
  ZoomBy(std::pow(kWheelStep, steps), TimeAt(event->position().x()));
  event->accept();
}

void TimeChart::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      ZoomBy(kWheelStep);
      break;
    case Qt::Key_Minus:
      ZoomBy(1 / kWheelStep);
      break;
    case Qt::Key_Left:
      PanBy(-0.2);
      break;
    case Qt::Key_Right:
      PanBy(0.2);
      break;
    case Qt::Key_Home:
      ResetZoom();
      break;
    default:
      QChartView::keyPressEvent(event);
      return;
  }
  event->accept();
}

void TimeChart::changeEvent(QEvent* event) {
  QChartView::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) ApplyPalette();
}

void TimeChart::ApplyPalette() {
  // The chart follows the window's palette, so a dark desktop gets a dark plot.
  const QPalette& pal = palette();
  QChart* chart = this->chart();
  chart->setBackgroundBrush(pal.brush(QPalette::Base));
  chart->setBackgroundPen(Qt::NoPen);
  chart->legend()->setLabelBrush(pal.brush(QPalette::Text));
  chart->legend()->setFont(font());
  for (QValueAxis* axis : {axisX_, axisY_}) {
    axis->setLabelsBrush(pal.brush(QPalette::Text));
    axis->setTitleBrush(pal.brush(QPalette::Text));
    axis->setLinePenColor(pal.color(QPalette::Text));
    QColor grid = pal.color(QPalette::Text);
    grid.setAlpha(40);
    axis->setGridLineColor(grid);
    axis->setLabelsFont(font());
    axis->setTitleFont(font());
  }
  setBackgroundBrush(pal.brush(QPalette::Base));
}

}  // namespace velmora::runview
