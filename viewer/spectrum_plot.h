#pragma once

// The stick plot of an explained spectrum, drawn with Qt Charts: peaks as
// sticks, those of the chosen hypothesis in its colour with their ions (a
// product-ion spectrum's fragments with their losses or formulas) written
// above them, peaks that another hypothesis explains in that one's
// colour, unexplained ones grey, isotope peaks marked. Labels that would
// overlap leave the stage to the more intense peak's.
//
// The intensity axis shows percent of the base peak by default, the
// intensities as measured by a switch; either way its ticks are round
// numbers and it fits the peaks in the m/z range shown.
//
// Zoomed and panned along m/z as every RangeChartView is; a click on a
// peak picks it, and the pointer over one shows what it is.

#include "answer.h"
#include "range_chart_view.h"

#include <QColor>
#include <QPointer>

#include <optional>
#include <vector>

class QGraphicsSimpleTextItem;
class QLineSeries;
class QScatterSeries;
class QValueAxis;

namespace velmora::viewer {

class SpectrumPlot : public RangeChartView {
  Q_OBJECT

 public:
  explicit SpectrumPlot(QWidget* parent = nullptr);
  ~SpectrumPlot() override;

  // hypothesis: index into the explanation's hypotheses, -1 for none.
  void SetExplanation(SharedAnswer explanation, int hypothesis);
  void SetHypothesis(int hypothesis);
  // The peak drawn picked out; -1 for none.
  void SetHighlightedPeak(int peak);
  int highlightedPeak() const { return highlighted_; }

  // Intensities as measured (true) or as percent of the base peak (false,
  // the default).
  void SetAbsoluteIntensity(bool absolute);
  bool absoluteIntensity() const { return absolute_; }
  // The intensity axis: its top and the step between its ticks.
  std::pair<double, double> IntensityAxisTopAndStep() const;
  // The text shown on an empty plot, saying how to get a spectrum in; empty
  // once a spectrum is shown.
  QString HintText() const;

  // The colour of a hypothesis by its place in the list.
  static QColor HypothesisColour(int hypothesis);

  // The labels now shown, as their texts, from left to right.
  QStringList VisibleLabels() const;

  // Where the top of a peak's stick stands in the view.
  QPointF PeakTopInView(int peak) const;
  // The peak nearest to a point of the view within a few pixels, -1 if none.
  int PeakAt(const QPoint& viewPoint) const;
  // What the tooltip of a peak says.
  QString PeakToolTip(int peak) const;

  // The m/z range shown; everything is the whole spectrum.
  std::pair<double, double> VisibleRange() const override;
  void ShowRange(double from, double to) override;
  void ResetZoom() override;

 signals:
  void peakClicked(int peak);

 protected:
  double ValueAt(double viewX) const override;
  void Clicked(const QPoint& at) override;
  void Hovered(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct Label {
    QGraphicsSimpleTextItem* item = nullptr;
    int peak = 0;
    bool isotope = false;  // stands above the isotope's dot
  };

  void Rebuild();
  void FitIntensityAxis();
  void PlaceLabels();
  void ApplyPalette();
  // A peak's height on the intensity axis.
  double PlotY(double intensity) const;
  void PlaceHint();
  std::pair<double, double> FullRange() const;

  SharedAnswer explanation_;
  int hypothesis_ = -1;
  int highlighted_ = -1;
  QValueAxis* axisX_ = nullptr;
  QValueAxis* axisY_ = nullptr;
  std::vector<QLineSeries*> sticks_;
  QLineSeries* highlight_ = nullptr;
  QScatterSeries* isotopeMarks_ = nullptr;
  std::vector<Label> labels_;
  QGraphicsSimpleTextItem* hint_ = nullptr;
  bool absolute_ = false;
  double basePeak_ = 0;
};

}  // namespace velmora::viewer
