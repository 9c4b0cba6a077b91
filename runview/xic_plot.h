#pragma once

// The extracted-ion chromatograms of a group's features: one line a
// feature in its ion's colour, each scaled to its apex (so ions of very
// different heights compare in shape) or drawn at its own heights, and in
// the legend each ion with the correlation of its profile to the main ion's.

#include "time_chart.h"
#include "xic_traces.h"

#include <QColor>
#include <QString>

#include <vector>

class QLineSeries;

namespace velmora::runview {

class XicPlot : public TimeChart {
  Q_OBJECT

 public:
  explicit XicPlot(QWidget* parent = nullptr);
  ~XicPlot() override;

  void SetTraces(std::vector<XicTrace> traces);
  void SetAbsolute(bool absolute);
  bool absolute() const { return absolute_; }

  // The series drawn, and their legend texts, for the tests.
  int seriesCount() const { return static_cast<int>(series_.size()); }
  QStringList legendTexts() const;

  // The colour of the n-th trace.
  static QColor TraceColour(int trace);

 protected:
  std::pair<double, double> DataRange() const override;
  double HighestIn(double from, double to) const override;

 private:
  void Redraw();
  double Scale(const XicTrace& trace) const;

  std::vector<XicTrace> traces_;
  std::vector<QLineSeries*> series_;
  bool absolute_ = false;
};

}  // namespace velmora::runview
