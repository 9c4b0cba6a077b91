/*
 * Draws a scan table as a trace with apex marks and a line at the chosen scan. The setters store
 * their value and call Redraw, which rebuilds all three series and then fits the intensity axis.
 * DataRange and HighestIn answer the base class from the same points_. A click arrives as a time
 * and leaves as a row through scanClicked; the line itself moves only through SetChosenScan.
 */
#include "chromatogram_plot.h"

#include <QChart>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>

namespace velmora::runview {

ChromatogramPlot::ChromatogramPlot(QWidget* parent) : TimeChart(parent) {
  chosenLine_ = new QLineSeries;
  trace_ = new QLineSeries;
  apexes_ = new QScatterSeries;
  apexes_->setMarkerShape(QScatterSeries::MarkerShapeTriangle);
  apexes_->setMarkerSize(8);
  Attach(chosenLine_);
  Attach(trace_);
  Attach(apexes_);
  connect(this, &TimeChart::timeClicked, this, [this](double rt) {
    if (!scans_) return;
    const int row = NearestScan(*scans_, rt);
    if (row >= 0) emit scanClicked(row);
  });
  // Comes last because it sets pens on the three series. In a constructor the virtual call runs
  // this class's version.
  ApplyPalette();
}

ChromatogramPlot::~ChromatogramPlot() = default;

void ChromatogramPlot::SetScans(std::shared_ptr<const std::vector<features::ScanSummary>> scans) {
  scans_ = std::move(scans);
  // The apexes and the chosen row refer to the old table, so they go before the new one is drawn.
  apexTimes_.clear();
  chosen_ = -1;
  Redraw();
  ResetZoom();
}

void ChromatogramPlot::SetKind(ChromatogramKind kind) {
  if (kind == kind_) return;
  kind_ = kind;
  // Taken before the redraw and put back after it, so changing the kind keeps the zoom.
  const auto range = VisibleRange();
  Redraw();
  ShowRange(range.first, range.second);
}

void ChromatogramPlot::SetApexes(const std::vector<double>& apexTimes) {
  apexTimes_ = apexTimes;
  Redraw();
}

void ChromatogramPlot::SetChosenScan(int row) {
  chosen_ = row;
  Redraw();
}

int ChromatogramPlot::apexMarks() const { return static_cast<int>(apexes_->count()); }

void ChromatogramPlot::Redraw() {
  points_ = scans_ ? Chromatogram(*scans_, kind_) : std::vector<ChromatogramPoint>{};
  QList<QPointF> line;
  line.reserve(static_cast<qsizetype>(points_.size()));
  for (const ChromatogramPoint& p : points_) line << QPointF(p.rt, p.intensity);
  trace_->replace(line);
  trace_->setName(kind_ == ChromatogramKind::kTotalIon ? QStringLiteral("TIC") : QStringLiteral("BPC"));

  // Each apex sits on the trace at the scan nearest to it.
  QList<QPointF> marks;
  if (scans_)
    for (double rt : apexTimes_) {
      const int row = NearestScan(*scans_, rt);
      // The mark keeps the apex's own time and takes only its height from the scan: with scans at
      // 10 and 15, an apex at 12 gets the height at 10.
      if (row >= 0) marks << QPointF(rt, points_[static_cast<std::size_t>(row)].intensity);
    }
  apexes_->replace(marks);

  QList<QPointF> chosen;
  if (chosen_ >= 0 && chosen_ < static_cast<int>(points_.size())) {
    const double rt = points_[static_cast<std::size_t>(chosen_)].rt;
    const double top = std::max_element(points_.begin(), points_.end(), [](const auto& a, const auto& b) {
                         return a.intensity < b.intensity;
                       })->intensity;
    // Twice the highest point of the run, so 500 gives a line up to 1000, above every point. With
    // all intensities at zero it goes to 1, as it would otherwise have no length.
    chosen << QPointF(rt, 0) << QPointF(rt, top > 0 ? top * 2 : 1);
  }
  chosenLine_->replace(chosen);
  FitIntensityAxis();
}

// First and last point give the span only because the scans are in order of time.
std::pair<double, double> ChromatogramPlot::DataRange() const {
  if (points_.empty()) return {0.0, 0.0};
  return {points_.front().rt, points_.back().rt};
}

// Both ends count as inside; 0 when no point lies in the range.
double ChromatogramPlot::HighestIn(double from, double to) const {
  double top = 0;
  for (const ChromatogramPoint& p : points_)
    if (p.rt >= from && p.rt <= to) top = std::max(top, p.intensity);
  return top;
}

void ChromatogramPlot::ApplyPalette() {
  TimeChart::ApplyPalette();
  const QPalette& pal = palette();
  trace_->setPen(QPen(QColor(0x1f, 0x77, 0xb4), 1.2));
  apexes_->setColor(QColor(0xd6, 0x27, 0x28));
  apexes_->setBorderColor(QColor(0xd6, 0x27, 0x28));
  QColor chosen = pal.color(QPalette::Highlight);
  chosen.setAlpha(180);
  chosenLine_->setPen(QPen(chosen, 2));
}

}  // namespace velmora::runview
