#include "spectrum_plot.h"

#include "answer_text.h"
#include "label_layout.h"
#include "range_chart_view.h"

#include <QApplication>
#include <QChart>
#include <QGraphicsSimpleTextItem>
#include <QKeyEvent>
#include <QLineSeries>
#include <QMouseEvent>
#include <QRubberBand>
#include <QScatterSeries>
#include <QToolTip>
#include <QValueAxis>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>

namespace velmora::viewer {
namespace {

// Distinct on light and dark backgrounds alike, and apart from the grey of
// the unexplained peaks.
constexpr std::array<QRgb, 8> kHypothesisColours = {0x1f77b4, 0xd62728, 0x2ca02c, 0x9467bd,
                                                     0xff7f0e, 0x8c564b, 0xe377c2, 0x17becf};

constexpr int kPickRadius = 6;       // pixels around a stick that still pick it
constexpr double kHeadroom = 1.2;    // room above the tallest peak for its label
constexpr double kIsotopeMarkSize = 7;  // pixels across the dot on an isotope peak
constexpr int kIntensityTicks = 5;    // about this many steps up the intensity axis

// How a tick value is written for a step: no more digits than the step has.
QString LabelFormatFor(double step) {
  return step >= 1 ? QStringLiteral("%.0f") : step >= 0.1 ? QStringLiteral("%.1f")
         : step >= 0.01 ? QStringLiteral("%.2f") : QStringLiteral("%.3f");
}

QColor UnexplainedColour(const QPalette& palette) {
  const bool dark = palette.color(QPalette::Base).lightness() < 128;
  return dark ? QColor(0x80, 0x80, 0x80) : QColor(0xa0, 0xa0, 0xa0);
}

}  // namespace

SpectrumPlot::SpectrumPlot(QWidget* parent) : RangeChartView(parent) {
  auto* chart = new QChart;
  chart->legend()->hide();
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->setMargins(QMargins(4, 4, 4, 4));
  axisX_ = new QValueAxis;
  axisX_->setTitleText(QStringLiteral("m/z"));
  axisX_->setLabelFormat(QStringLiteral("%.2f"));
  axisY_ = new QValueAxis;
  axisY_->setTickType(QValueAxis::TicksDynamic);
  axisY_->setTickAnchor(0);
  chart->addAxis(axisX_, Qt::AlignBottom);
  chart->addAxis(axisY_, Qt::AlignLeft);
  setChart(chart);
  setMouseTracking(true);

  highlight_ = new QLineSeries;
  isotopeMarks_ = new QScatterSeries;
  isotopeMarks_->setMarkerShape(QScatterSeries::MarkerShapeCircle);
  isotopeMarks_->setMarkerSize(kIsotopeMarkSize);
  hint_ = new QGraphicsSimpleTextItem(chart);
  hint_->setZValue(20);

  connect(chart, &QChart::plotAreaChanged, this, [this] {
    PlaceLabels();
    PlaceHint();
  });
  connect(axisX_, &QValueAxis::rangeChanged, this, [this] {
    FitIntensityAxis();
    PlaceLabels();
  });
  connect(axisY_, &QValueAxis::rangeChanged, this, [this] { PlaceLabels(); });
  ApplyPalette();
  Rebuild();
}

SpectrumPlot::~SpectrumPlot() = default;

QColor SpectrumPlot::HypothesisColour(int hypothesis) {
  const auto n = static_cast<int>(kHypothesisColours.size());
  return QColor(kHypothesisColours[static_cast<std::size_t>(((hypothesis % n) + n) % n)]);
}

void SpectrumPlot::SetExplanation(SharedAnswer explanation, int hypothesis) {
  const bool sameSpectrum = explanation_ && explanation && explanation_->spectrum.index == explanation->spectrum.index &&
                            explanation_->spectrumName == explanation->spectrumName &&
                            explanation_->spectrum.peaks.size() == explanation->spectrum.peaks.size();
  const auto range = VisibleRange();
  explanation_ = std::move(explanation);
  hypothesis_ = hypothesis;
  highlighted_ = -1;
  Rebuild();
  // A new answer for the same spectrum (a changed setting) keeps the zoom.
  if (sameSpectrum)
    ShowRange(range.first, range.second);
  else
    ResetZoom();
}

void SpectrumPlot::SetAbsoluteIntensity(bool absolute) {
  if (absolute == absolute_) return;
  absolute_ = absolute;
  const auto range = VisibleRange();
  Rebuild();
  ShowRange(range.first, range.second);
}

double SpectrumPlot::PlotY(double intensity) const {
  if (absolute_) return intensity;
  return basePeak_ > 0 ? 100.0 * intensity / basePeak_ : 0.0;
}

std::pair<double, double> SpectrumPlot::IntensityAxisTopAndStep() const {
  return {axisY_->max(), axisY_->tickInterval()};
}

QString SpectrumPlot::HintText() const { return hint_->isVisible() ? hint_->text() : QString(); }

void SpectrumPlot::PlaceHint() {
  const bool empty = !explanation_ || explanation_->spectrum.peaks.empty();
  hint_->setVisible(empty);
  if (!empty) return;
  const QRectF area = chart()->plotArea();
  const QRectF text = hint_->boundingRect();
  hint_->setPos(area.center() - QPointF(text.width() / 2, text.height() / 2));
}

void SpectrumPlot::SetHypothesis(int hypothesis) {
  if (hypothesis == hypothesis_) return;
  hypothesis_ = hypothesis;
  const auto range = VisibleRange();
  Rebuild();
  ShowRange(range.first, range.second);
}

void SpectrumPlot::SetHighlightedPeak(int peak) {
  highlighted_ = peak;
  QList<QPointF> points;
  if (explanation_ && peak >= 0 && peak < static_cast<int>(explanation_->spectrum.peaks.size())) {
    const spectra::Peak& p = explanation_->spectrum.peaks[static_cast<std::size_t>(peak)];
    points = {QPointF(p.mz, 0), QPointF(p.mz, PlotY(p.intensity))};
  }
  highlight_->replace(points);
}

void SpectrumPlot::Rebuild() {
  QChart* chart = this->chart();
  for (QLineSeries* series : sticks_) {
    chart->removeSeries(series);
    delete series;
  }
  sticks_.clear();
  for (Label& label : labels_) delete label.item;
  labels_.clear();
  if (highlight_->chart()) chart->removeSeries(highlight_);
  if (isotopeMarks_->chart()) chart->removeSeries(isotopeMarks_);

  const std::vector<spectra::Peak> none;
  const auto& peaks = explanation_ ? explanation_->spectrum.peaks : none;
  basePeak_ = 0;
  for (const spectra::Peak& peak : peaks) basePeak_ = std::max(basePeak_, peak.intensity);
  axisY_->setTitleText(absolute_ ? QStringLiteral("Intensity") : QStringLiteral("Relative intensity (%)"));
  const int hypotheses = explanation_ ? static_cast<int>(explanation_->hypotheses.size()) : 0;
  // Each peak in the colour of the chosen hypothesis if that one explains it,
  // else of the best-ranked one that does, else grey.
  std::vector<int> group(peaks.size(), -1);
  auto mark = [&](int h) {
    for (const PeakAnnotation& a : explanation_->hypotheses[static_cast<std::size_t>(h)].annotations)
      if (a.peak >= 0 && a.peak < static_cast<int>(peaks.size()) && group[static_cast<std::size_t>(a.peak)] < 0)
        group[static_cast<std::size_t>(a.peak)] = h;
  };
  if (hypothesis_ >= 0 && hypothesis_ < hypotheses) mark(hypothesis_);
  for (int h = 0; h < hypotheses; ++h) mark(h);

  // The picked peak is drawn first, as a broad amber band behind its stick,
  // so that it stands out whatever its own colour.
  QPen highlightPen(QColor(0xff, 0xb0, 0x00, 200), 7.0);
  highlightPen.setCapStyle(Qt::FlatCap);
  highlight_->setPen(highlightPen);
  chart->addSeries(highlight_);
  highlight_->attachAxis(axisX_);
  highlight_->attachAxis(axisY_);
  SetHighlightedPeak(highlighted_);

  std::vector<QList<QPointF>> points(static_cast<std::size_t>(hypotheses) + 1);
  for (std::size_t p = 0; p < peaks.size(); ++p) {
    // Down and up again along the base line: one series draws many sticks.
    auto& list = points[static_cast<std::size_t>(group[p] + 1)];
    list << QPointF(peaks[p].mz, 0) << QPointF(peaks[p].mz, PlotY(peaks[p].intensity)) << QPointF(peaks[p].mz, 0);
  }
  const QPalette& pal = palette();
  for (int g = 0; g <= hypotheses; ++g) {
    auto* series = new QLineSeries;
    const int h = g - 1;
    QColor colour = h < 0 ? UnexplainedColour(pal) : HypothesisColour(h);
    qreal penWidth = 1.0;
    if (h >= 0 && h != hypothesis_) colour.setAlpha(150);
    if (h >= 0 && h == hypothesis_) penWidth = 2.0;
    QPen pen(colour, penWidth);
    pen.setCapStyle(Qt::FlatCap);
    series->setPen(pen);
    series->replace(points[static_cast<std::size_t>(g)]);
    chart->addSeries(series);
    series->attachAxis(axisX_);
    series->attachAxis(axisY_);
    sticks_.push_back(series);
  }

  QList<QPointF> isotopePoints;
  if (hypothesis_ >= 0 && hypothesis_ < hypotheses) {
    const AnswerHypothesis& chosen = explanation_->hypotheses[static_cast<std::size_t>(hypothesis_)];
    const QColor colour = HypothesisColour(hypothesis_);
    // One label a peak: a peak that two ions explain shows both.
    std::vector<QStringList> texts(peaks.size());
    for (const PeakAnnotation& a : chosen.annotations) {
      if (a.peak < 0 || a.peak >= static_cast<int>(peaks.size())) continue;
      const QString text = AnnotationLabel(a);
      if (!texts[static_cast<std::size_t>(a.peak)].contains(text)) texts[static_cast<std::size_t>(a.peak)] << text;
      if (a.isotope > 0) {
        const spectra::Peak& p = peaks[static_cast<std::size_t>(a.peak)];
        isotopePoints << QPointF(p.mz, PlotY(p.intensity));
      }
    }
    for (std::size_t p = 0; p < peaks.size(); ++p) {
      if (texts[p].isEmpty()) continue;
      auto* item = new QGraphicsSimpleTextItem(texts[p].join(QStringLiteral(" / ")), chart);
      item->setBrush(colour);
      item->setFont(font());
      item->setZValue(10);
      const bool isotope = std::all_of(texts[p].begin(), texts[p].end(),
                                       [](const QString& text) { return text.startsWith(u'+'); });
      labels_.push_back({item, static_cast<int>(p), isotope});
    }
    isotopeMarks_->setColor(colour);
    isotopeMarks_->setBorderColor(colour);
  }
  isotopeMarks_->replace(isotopePoints);
  chart->addSeries(isotopeMarks_);
  isotopeMarks_->attachAxis(axisX_);
  isotopeMarks_->attachAxis(axisY_);
  hint_->setText(QStringLiteral("Open a spectrum file (Ctrl+O), drop one here, or paste spectrum text (Ctrl+V)"));
  hint_->setFont(font());
  hint_->setBrush(palette().brush(QPalette::PlaceholderText));
  FitIntensityAxis();
  PlaceLabels();
  PlaceHint();
}

std::pair<double, double> SpectrumPlot::FullRange() const {
  if (!explanation_ || explanation_->spectrum.peaks.empty()) return {0.0, 1000.0};
  const auto& peaks = explanation_->spectrum.peaks;
  const auto [low, high] = std::minmax_element(peaks.begin(), peaks.end(),
                                               [](const spectra::Peak& a, const spectra::Peak& b) { return a.mz < b.mz; });
  const double pad = std::max(1.0, 0.05 * (high->mz - low->mz));
  return {std::max(0.0, low->mz - pad), high->mz + pad};
}

std::pair<double, double> SpectrumPlot::VisibleRange() const { return {axisX_->min(), axisX_->max()}; }

void SpectrumPlot::ShowRange(double from, double to) {
  if (!(to > from)) return;
  // m/z is never below 0: a view that would reach past it is moved up.
  if (from < 0) {
    to -= from;
    from = 0;
  }
  // No closer than a hundredth of a unit: deeper zoom shows only rounding.
  if (to - from < 0.01) {
    const double middle = (from + to) / 2;
    from = middle - 0.005;
    to = middle + 0.005;
  }
  axisX_->setTickType(QValueAxis::TicksDynamic);
  axisX_->setTickAnchor(0);
  const double interval = RoundTickStep((to - from) / 6);
  axisX_->setTickInterval(interval);
  axisX_->setLabelFormat(LabelFormatFor(interval));
  axisX_->setRange(from, to);
  FitIntensityAxis();
}

void SpectrumPlot::ResetZoom() {
  const auto [from, to] = FullRange();
  ShowRange(from, to);
}

void SpectrumPlot::FitIntensityAxis() {
  double top = 0;
  if (explanation_) {
    const auto [from, to] = VisibleRange();
    for (const spectra::Peak& peak : explanation_->spectrum.peaks)
      if (peak.mz >= from && peak.mz <= to) top = std::max(top, PlotY(peak.intensity));
  }
  // Round ticks up to the top of the tallest peak shown, with room above it
  // for its label.
  const double reach = top > 0 ? top * kHeadroom : absolute_ ? 1.0 : 100.0;
  const double step = RoundTickStep(reach / kIntensityTicks);
  axisY_->setTickInterval(step);
  axisY_->setLabelFormat(LabelFormatFor(step));
  axisY_->setRange(0, reach);
}

void SpectrumPlot::PlaceLabels() {
  if (labels_.empty()) return;
  QChart* chart = this->chart();
  const QRectF area = chart->plotArea();
  std::vector<LabelCandidate> candidates(labels_.size());
  const auto& peaks = explanation_->spectrum.peaks;
  for (std::size_t i = 0; i < labels_.size(); ++i) {
    const spectra::Peak& peak = peaks[static_cast<std::size_t>(labels_[i].peak)];
    const QPointF top = chart->mapToPosition(QPointF(peak.mz, PlotY(peak.intensity)), highlight_);
    const QRectF text = labels_[i].item->boundingRect();
    const double lift = labels_[i].isotope ? kIsotopeMarkSize / 2 + 2 : 2;
    QRectF box(top.x() - text.width() / 2, top.y() - text.height() - lift, text.width(), text.height());
    labels_[i].item->setPos(box.topLeft());
    // Off the plot, a label is not a candidate: an empty box is never shown.
    if (top.x() < area.left() || top.x() > area.right()) box = QRectF();
    candidates[i] = {box, peak.intensity};
  }
  std::vector<bool> shown(labels_.size(), false);
  for (int index : ChooseVisibleLabels(candidates)) shown[static_cast<std::size_t>(index)] = true;
  for (std::size_t i = 0; i < labels_.size(); ++i) labels_[i].item->setVisible(shown[i]);
}

QStringList SpectrumPlot::VisibleLabels() const {
  std::vector<const Label*> visible;
  for (const Label& label : labels_)
    if (label.item->isVisible()) visible.push_back(&label);
  std::sort(visible.begin(), visible.end(), [](const Label* a, const Label* b) { return a->peak < b->peak; });
  QStringList texts;
  for (const Label* label : visible) texts << label->item->text();
  return texts;
}

double SpectrumPlot::ValueAt(double viewX) const {
  const QPointF scene = mapToScene(QPoint(static_cast<int>(viewX), 0));
  return chart()->mapToValue(chart()->mapFromScene(scene), highlight_).x();
}

QPointF SpectrumPlot::PeakTopInView(int peak) const {
  const spectra::Peak& p = explanation_->spectrum.peaks.at(static_cast<std::size_t>(peak));
  const QPointF chartTop = chart()->mapToPosition(QPointF(p.mz, PlotY(p.intensity)), highlight_);
  return mapFromScene(chart()->mapToScene(chartTop));
}

int SpectrumPlot::PeakAt(const QPoint& viewPoint) const {
  if (!explanation_) return -1;
  const auto& peaks = explanation_->spectrum.peaks;
  const auto [from, to] = VisibleRange();
  int best = -1;
  double bestDistance = kPickRadius + 1;
  for (std::size_t p = 0; p < peaks.size(); ++p) {
    if (peaks[p].mz < from || peaks[p].mz > to) continue;
    const QPointF top = PeakTopInView(static_cast<int>(p));
    const double dx = std::abs(top.x() - viewPoint.x());
    if (dx > kPickRadius || viewPoint.y() < top.y() - kPickRadius) continue;
    if (dx < bestDistance ||
        (dx == bestDistance && best >= 0 && peaks[p].intensity > peaks[static_cast<std::size_t>(best)].intensity)) {
      best = static_cast<int>(p);
      bestDistance = dx;
    }
  }
  return best;
}

QString SpectrumPlot::PeakToolTip(int peak) const {
  if (!explanation_ || peak < 0 || peak >= static_cast<int>(explanation_->spectrum.peaks.size())) return {};
  const spectra::Peak& p = explanation_->spectrum.peaks[static_cast<std::size_t>(peak)];
  QStringList lines;
  const bool missing = explanation_->missingPrecursor == peak;
  lines << QStringLiteral("m/z %1").arg(MassText(p.mz))
        << (missing ? QStringLiteral("the precursor, no peak") : QStringLiteral("intensity %1").arg(IntensityText(p.intensity)));
  if (hypothesis_ >= 0 && hypothesis_ < static_cast<int>(explanation_->hypotheses.size())) {
    for (const PeakAnnotation& a : explanation_->hypotheses[static_cast<std::size_t>(hypothesis_)].annotations) {
      if (a.peak != peak) continue;
      QString ion = a.fragment.isEmpty() ? a.ion : a.fragment;
      if (!a.loss.isEmpty()) ion += QStringLiteral(" (precursor - %1)").arg(a.loss);
      if (a.isotope > 0) ion += QStringLiteral(" (isotope +%1)").arg(a.isotope);
      lines << QStringLiteral("%1, %2 ppm").arg(ion, ErrorText(a.errorPpm));
    }
  }
  if (lines.size() == 2) lines << QStringLiteral("unexplained");
  return lines.join(QLatin1Char('\n'));
}

void SpectrumPlot::Hovered(QMouseEvent* event) {
  const int peak = PeakAt(event->position().toPoint());
  if (peak >= 0)
    QToolTip::showText(event->globalPosition().toPoint(), PeakToolTip(peak), this);
  else
    QToolTip::hideText();
}

void SpectrumPlot::Clicked(const QPoint& at) {
  const int peak = PeakAt(at);
  if (peak >= 0) emit peakClicked(peak);
}

void SpectrumPlot::changeEvent(QEvent* event) {
  RangeChartView::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
    ApplyPalette();
    const auto range = VisibleRange();
    Rebuild();
    ShowRange(range.first, range.second);
  }
}

void SpectrumPlot::ApplyPalette() {
  PaintChartFromPalette(*this, {axisX_, axisY_});
}

}  // namespace velmora::viewer
