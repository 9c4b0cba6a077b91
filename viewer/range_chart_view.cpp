#include "range_chart_view.h"

#include <QChart>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRubberBand>
#include <QValueAxis>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace velmora::viewer {
namespace {

constexpr int kDragThreshold = 4;    // pixels a press moves before it is a drag
constexpr double kWheelStep = 1.25;  // zoom factor of one notch of the wheel

}  // namespace

RangeChartView::RangeChartView(QWidget* parent) : QChartView(parent) {
  setRenderHint(QPainter::Antialiasing);
  setRubberBand(QChartView::NoRubberBand);
  setFocusPolicy(Qt::StrongFocus);
  setDragMode(QGraphicsView::NoDrag);
  band_ = new QRubberBand(QRubberBand::Rectangle, viewport());
  band_->hide();
}

RangeChartView::~RangeChartView() = default;

void RangeChartView::ZoomBy(double factor, std::optional<double> about) {
  const auto [from, to] = VisibleRange();
  const double centre = about.value_or((from + to) / 2);
  ShowRange(centre - (centre - from) / factor, centre + (to - centre) / factor);
}

void RangeChartView::PanBy(double fraction) {
  const auto [from, to] = VisibleRange();
  const double shift = fraction * (to - from);
  ShowRange(from + shift, to + shift);
}

void RangeChartView::Hovered(QMouseEvent* event) { (void)event; }

void RangeChartView::mousePressEvent(QMouseEvent* event) {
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

void RangeChartView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (panFrom_) {
    const double shift = ValueAt(panFrom_->x()) - ValueAt(at.x());
    const auto [from, to] = VisibleRange();
    ShowRange(from + shift, to + shift);
    panFrom_ = at;
    event->accept();
    return;
  }
  if (pressAt_) {
    if (!dragged_ && std::abs(at.x() - pressAt_->x()) >= kDragThreshold) dragged_ = true;
    if (dragged_) {
      // A band from the bottom of the plot to its top: the x range is what
      // a plot is zoomed by; the intensity axis follows what is in it.
      const QRect area = mapFromScene(chart()->mapToScene(chart()->plotArea())).boundingRect();
      band_->setGeometry(QRect(QPoint(std::min(at.x(), pressAt_->x()), area.top()),
                               QPoint(std::max(at.x(), pressAt_->x()), area.bottom())));
      band_->show();
    }
    event->accept();
    return;
  }
  Hovered(event);
  QChartView::mouseMoveEvent(event);
}

void RangeChartView::mouseReleaseEvent(QMouseEvent* event) {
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
      const double a = ValueAt(pressAt_->x());
      const double b = ValueAt(at.x());
      ShowRange(std::min(a, b), std::max(a, b));
    } else {
      Clicked(at);
    }
    pressAt_.reset();
    dragged_ = false;
    event->accept();
    return;
  }
  QChartView::mouseReleaseEvent(event);
}

void RangeChartView::mouseDoubleClickEvent(QMouseEvent* event) {
  ResetZoom();
  event->accept();
}

void RangeChartView::wheelEvent(QWheelEvent* event) {
  const double steps = event->angleDelta().y() / 120.0;
  if (steps == 0) {
    event->ignore();
    return;
  }
  ZoomBy(std::pow(kWheelStep, steps), ValueAt(event->position().x()));
  event->accept();
}

void RangeChartView::keyPressEvent(QKeyEvent* event) {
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

double RoundTickStep(double rough) {
  if (!(rough > 0)) return 1;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  const double scaled = rough / power;
  return (scaled < 1.5 ? 1 : scaled < 3.5 ? 2 : scaled < 7.5 ? 5 : 10) * power;
}

void PaintChartFromPalette(QChartView& view, std::initializer_list<QValueAxis*> axes) {
  const QPalette& pal = view.palette();
  QChart* chart = view.chart();
  chart->setBackgroundBrush(pal.brush(QPalette::Base));
  chart->setBackgroundPen(Qt::NoPen);
  for (QValueAxis* axis : axes) {
    axis->setLabelsBrush(pal.brush(QPalette::Text));
    axis->setTitleBrush(pal.brush(QPalette::Text));
    axis->setLinePenColor(pal.color(QPalette::Text));
    QColor grid = pal.color(QPalette::Text);
    grid.setAlpha(40);
    axis->setGridLineColor(grid);
    axis->setLabelsFont(view.font());
    axis->setTitleFont(view.font());
  }
  view.setBackgroundBrush(pal.brush(QPalette::Base));
}

}  // namespace velmora::viewer
