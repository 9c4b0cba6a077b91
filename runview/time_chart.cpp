/*
 * Draws series over retention time and keeps the intensity axis fitted to whatever the time range
 * shows. A subclass supplies the numbers through DataRange and HighestIn and adds its series with
 * Attach. A new range, set by ShowRange or on the time axis itself, ends in FitIntensityAxis,
 * which asks HighestIn for the top. Pixels and times are converted through a permanent empty
 * series, so this works on an empty chart too.
 */
#include "time_chart.h"

#include <QChart>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace velmora::runview {
namespace {

constexpr double kHeadroom = 1.1;    // room above the highest point
constexpr double kNarrowest = 0.1;   // seconds: closer shows no more scans

}  // namespace

TimeChart::TimeChart(QWidget* parent) : RangeChartView(parent) {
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
  axisX_->setRange(0, 60);
  axisY_->setRange(0, 1);
  // Connected once the ranges are set: the subclass that fits the intensity
  // axis is not built yet.
  connect(axisX_, &QValueAxis::rangeChanged, this, [this] { FitIntensityAxis(); });
}

TimeChart::~TimeChart() = default;

void TimeChart::Attach(QAbstractSeries* series) {
  // The series must be in the chart before axes can be attached to it.
  chart()->addSeries(series);
  series->attachAxis(axisX_);
  series->attachAxis(axisY_);
}

std::pair<double, double> TimeChart::VisibleRange() const { return {axisX_->min(), axisX_->max()}; }

std::pair<double, double> TimeChart::IntensityRange() const { return {axisY_->min(), axisY_->max()}; }

void TimeChart::ShowRange(double from, double to) {
  // Written as a negation so that NaN is turned away along with empty and reversed ranges.
  if (!(to > from)) return;
  // A range of 10.00 to 10.04 is widened about its middle, 10.02, to 9.97 to 10.07.
  if (to - from < kNarrowest) {
    const double middle = (from + to) / 2;
    from = middle - kNarrowest / 2;
    to = middle + kNarrowest / 2;
  }
  axisX_->setTickType(QValueAxis::TicksDynamic);
  axisX_->setTickAnchor(0);
  const double interval = viewer::RoundTickStep((to - from) / 6);
  axisX_->setTickInterval(interval);
  axisX_->setLabelFormat(interval >= 1 ? QStringLiteral("%.0f") : QStringLiteral("%.1f"));
  axisX_->setRange(from, to);
  // The axis signals only a real change, so the fit is also asked for here in case the range is
  // the same.
  FitIntensityAxis();
}

void TimeChart::ResetZoom() {
  auto [from, to] = DataRange();
  // A single time or no data gets a minute: 100 s alone becomes 70 to 130, and with the padding
  // 68.8 to 131.2.
  if (!(to > from)) {
    from = std::max(0.0, from - 30);
    to = from + 60;
  }
  const double pad = 0.02 * (to - from);
  ShowRange(std::max(0.0, from - pad), to + pad);
}

void TimeChart::FitIntensityAxis() {
  const auto [from, to] = VisibleRange();
  const double top = HighestIn(from, to);
  // A top of 200 gives a height of 220; with nothing above zero the axis still needs a height, so
  // it gets 1.
  const double height = top > 0 ? top * kHeadroom : 1.0;
  // Round ticks, as on the time axis.
  axisY_->setTickType(QValueAxis::TicksDynamic);
  axisY_->setTickAnchor(0);
  axisY_->setTickInterval(viewer::RoundTickStep(height / 5));
  axisY_->setRange(0, height);
}

double TimeChart::ValueAt(double viewX) const {
  const QPointF scene = mapToScene(QPoint(static_cast<int>(viewX), 0));
  return chart()->mapToValue(chart()->mapFromScene(scene), anchor_).x();
}

int TimeChart::ViewXOf(double rt) const {
  const QPointF inChart = chart()->mapToPosition(QPointF(rt, 0), anchor_);
  return mapFromScene(chart()->mapToScene(inChart)).x();
}

void TimeChart::Clicked(const QPoint& at) { emit timeClicked(ValueAt(at.x())); }

void TimeChart::changeEvent(QEvent* event) {
  RangeChartView::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) ApplyPalette();
}

void TimeChart::ApplyPalette() {
  viewer::PaintChartFromPalette(*this, {axisX_, axisY_});
  chart()->legend()->setLabelBrush(palette().brush(QPalette::Text));
  chart()->legend()->setFont(font());
}

}  // namespace velmora::runview
