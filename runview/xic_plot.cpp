/*
 * Draws ion traces as lines on the time chart, at relative or absolute height. SetTraces stores
 * the data, rebuilds the series and zooms out to all of it, while SetAbsolute rebuilds them and
 * keeps the time range. Scale alone decides a trace's height factor; Redraw uses it for the lines
 * and HighestIn for the axis, so the two agree.
 */
#include "xic_plot.h"

#include <QChart>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>
#include <array>
#include <limits>

namespace velmora::runview {
namespace {

// The spectrum plot's hypothesis colours: distinct on light and dark
// backgrounds alike.
constexpr std::array<QRgb, 8> kTraceColours = {0x1f77b4, 0xd62728, 0x2ca02c, 0x9467bd,
                                               0xff7f0e, 0x8c564b, 0xe377c2, 0x17becf};

}  // namespace

XicPlot::XicPlot(QWidget* parent) : TimeChart(parent) {
  chart()->legend()->setVisible(true);
  chart()->legend()->setAlignment(Qt::AlignRight);
  axisY()->setTitleText(QStringLiteral("Relative intensity"));
  // Called here because the base constructor cannot reach a subclass's override.
  ApplyPalette();
}

XicPlot::~XicPlot() = default;

QColor XicPlot::TraceColour(int trace) {
  const auto n = static_cast<int>(kTraceColours.size());
  // Wraps in both directions: trace 9 takes colour 1 and trace -1 colour 7. QColor ignores the
  // missing alpha and makes the colour opaque.
  return QColor(kTraceColours[static_cast<std::size_t>(((trace % n) + n) % n)]);
}

void XicPlot::SetTraces(std::vector<XicTrace> traces) {
  traces_ = std::move(traces);
  Redraw();
  ResetZoom();
}

void XicPlot::SetAbsolute(bool absolute) {
  if (absolute == absolute_) return;
  absolute_ = absolute;
  axisY()->setTitleText(absolute ? QStringLiteral("Intensity") : QStringLiteral("Relative intensity"));
  const auto range = VisibleRange();
  Redraw();
  ShowRange(range.first, range.second);
}

double XicPlot::Scale(const XicTrace& trace) const {
  // A trace whose apex is not above zero cannot be divided by it and keeps its own heights.
  if (absolute_ || !(trace.apex > 0)) return 1.0;
  return 1.0 / trace.apex;
}

void XicPlot::Redraw() {
  for (QLineSeries* series : series_) {
    // removeSeries hands ownership back to the caller, hence the delete.
    chart()->removeSeries(series);
    delete series;
  }
  series_.clear();
  for (std::size_t t = 0; t < traces_.size(); ++t) {
    auto* series = new QLineSeries;
    series->setName(traces_[t].label);
    series->setPen(QPen(TraceColour(static_cast<int>(t)), 1.6));
    series->setPointsVisible(true);
    series->setMarkerSize(4);
    const double scale = Scale(traces_[t]);
    QList<QPointF> points;
    for (const auto& [rt, intensity] : traces_[t].points) points << QPointF(rt, intensity * scale);
    series->replace(points);
    Attach(series);
    series_.push_back(series);
  }
  // The always-there anchor series of the chart has no name and no entry.
  for (QLegendMarker* marker : chart()->legend()->markers())
    if (marker->label().isEmpty()) marker->setVisible(false);
  FitIntensityAxis();
}

QStringList XicPlot::legendTexts() const {
  QStringList texts;
  for (const QLineSeries* series : series_) texts << series->name();
  return texts;
}

std::pair<double, double> XicPlot::DataRange() const {
  double from = std::numeric_limits<double>::max(), to = std::numeric_limits<double>::lowest();
  for (const XicTrace& trace : traces_)
    for (const auto& point : trace.points) {
      from = std::min(from, point.first);
      to = std::max(to, point.first);
    }
  // Without a single point the start values are still crossed; the empty range returned makes
  // ResetZoom fall back to its default minute.
  if (from > to) return {0.0, 0.0};
  return {from, to};
}

double XicPlot::HighestIn(double from, double to) const {
  double top = 0;
  for (const XicTrace& trace : traces_) {
    const double scale = Scale(trace);
    // Both ends count, but only points do: a line crossing the edge of the range between two
    // points does not raise the top.
    for (const auto& [rt, intensity] : trace.points)
      if (rt >= from && rt <= to) top = std::max(top, intensity * scale);
  }
  return top;
}

}  // namespace velmora::runview
