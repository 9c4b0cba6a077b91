#include "spectrum_plot.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace velmora::viewer {
namespace {

// Caffeine, M = 194.080376: [M+H]+ at 195.087652 with its 13C peak, [M+Na]+
// at 217.069596, and beside the [M+Na]+ a weaker peak that [M+H-H2O]+ of a
// heavier M would explain, close enough for the two labels to collide.
SharedAnswer Crowded() {
  auto explanation = std::make_shared<Answer>();
  explanation->spectrumName = QStringLiteral("caffeine");
  explanation->spectrum.peaks = {{195.0879, 1000}, {196.0911, 100}, {217.0699, 500}, {217.2, 450}, {300.12, 20}};
  AnswerHypothesis first;
  first.neutralMass = 194.080376;
  first.annotations = {{0, QStringLiteral("[M+H]+"), 1, 0, 195.087652, 1.27, 0.25},
                       {1, QStringLiteral("[M+H]+"), 1, 1, 196.091007, 0.47, 0.09},
                       {2, QStringLiteral("[M+Na]+"), 1, 0, 217.069596, 1.40, 0.30},
                       {3, QStringLiteral("[M+H-H2O]+"), 1, 0, 217.2004, -1.84, -0.40}};
  explanation->hypotheses = {first};
  return explanation;
}

class SpectrumPlotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plot_.resize(640, 360);
    plot_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot_));
    plot_.SetExplanation(Crowded(), 0);
  }
  void TearDown() override { plot_.close(); }

  SpectrumPlot plot_;
};

TEST_F(SpectrumPlotTest, OverlappingLabelsLeaveTheMoreIntensePeaksLabel) {
  EXPECT_EQ(plot_.VisibleLabels(), (QStringList{"[M+H]+", "+1", "[M+Na]+"}));
  // Zoomed in, the two labels near 217 stand apart and both show.
  plot_.ShowRange(216.8, 217.5);
  EXPECT_EQ(plot_.VisibleLabels(), (QStringList{"[M+Na]+", "[M+H-H2O]+"}));
  plot_.ResetZoom();
  EXPECT_EQ(plot_.VisibleLabels(), (QStringList{"[M+H]+", "+1", "[M+Na]+"}));
}

TEST_F(SpectrumPlotTest, TheToolTipOfAPeakSaysItsMzIntensityIonAndError) {
  EXPECT_EQ(plot_.PeakToolTip(2), QStringLiteral("m/z 217.069900\nintensity 500\n[M+Na]+, 1.40 ppm"));
  EXPECT_EQ(plot_.PeakToolTip(1), QStringLiteral("m/z 196.091100\nintensity 100\n[M+H]+ (isotope +1), 0.47 ppm"));
  EXPECT_EQ(plot_.PeakToolTip(4), QStringLiteral("m/z 300.120000\nintensity 20\nunexplained"));
}

TEST_F(SpectrumPlotTest, WheelAndKeysZoomAboutTheViewAndHomeShowsItAll) {
  const auto whole = plot_.VisibleRange();
  plot_.ZoomBy(2);
  const auto zoomed = plot_.VisibleRange();
  EXPECT_NEAR(zoomed.second - zoomed.first, (whole.second - whole.first) / 2, 1e-9);
  QTest::keyClick(&plot_, Qt::Key_Right);
  EXPECT_NEAR(plot_.VisibleRange().first - zoomed.first, 0.2 * (zoomed.second - zoomed.first), 1e-9);
  QTest::keyClick(&plot_, Qt::Key_Home);
  EXPECT_EQ(plot_.VisibleRange(), whole);
}

TEST_F(SpectrumPlotTest, IntensityIsPercentOfTheBasePeakInRoundTicksAndAbsoluteByASwitch) {
  // The base peak is 1000: 100 %, with a fifth above it for its label.
  EXPECT_FALSE(plot_.absoluteIntensity());
  EXPECT_EQ(plot_.IntensityAxisTopAndStep(), std::make_pair(120.0, 20.0));
  plot_.SetAbsoluteIntensity(true);
  EXPECT_EQ(plot_.IntensityAxisTopAndStep(), std::make_pair(1200.0, 200.0));
  plot_.SetAbsoluteIntensity(false);
  // Zoomed onto the weak peak at 300.12 (20 of 1000, 2 %), the axis fits it.
  plot_.ShowRange(299, 301);
  const auto [top, step] = plot_.IntensityAxisTopAndStep();
  EXPECT_NEAR(top, 2.4, 1e-9);
  EXPECT_NEAR(step, 0.5, 1e-9);
}

TEST_F(SpectrumPlotTest, ZoomingOutNeverShowsNegativeMz) {
  plot_.ShowRange(1, 101);
  plot_.ZoomBy(0.25);
  const auto [from, to] = plot_.VisibleRange();
  EXPECT_EQ(from, 0);
  EXPECT_NEAR(to - from, 400, 1e-9);
}

TEST(SpectrumPlotHintTest, AnEmptyPlotSaysHowToOpenASpectrum) {
  SpectrumPlot plot;
  plot.resize(640, 360);
  EXPECT_TRUE(plot.HintText().contains(QStringLiteral("Ctrl+O"))) << plot.HintText().toStdString();
  plot.SetExplanation(Crowded(), 0);
  EXPECT_TRUE(plot.HintText().isEmpty());
}

// Just below the top of a peak's stick, where the mouse would point at it.
QPoint PeakTop(const SpectrumPlot& plot, int peak) { return plot.PeakTopInView(peak).toPoint() + QPoint(0, 3); }

TEST_F(SpectrumPlotTest, AClickOnAPeakPicksItAndADragZoomsIntoItsMzRange) {
  const SharedAnswer crowded = Crowded();
  const auto& peaks = crowded->spectrum.peaks;
  QSignalSpy clicked(&plot_, &SpectrumPlot::peakClicked);
  QTest::mouseClick(plot_.viewport(), Qt::LeftButton, {}, PeakTop(plot_, 4));
  ASSERT_EQ(clicked.count(), 1);
  EXPECT_EQ(clicked.front().front().toInt(), 4);
  EXPECT_EQ(plot_.PeakAt(PeakTop(plot_, 0)), 0);

  // From just left of the 195 peak to just right of the 196 one.
  const QPoint from = PeakTop(plot_, 0) - QPoint(4, -20);
  const QPoint to = PeakTop(plot_, 1) + QPoint(4, 20);
  QTest::mousePress(plot_.viewport(), Qt::LeftButton, {}, from);
  QTest::mouseMove(plot_.viewport(), to);
  QTest::mouseRelease(plot_.viewport(), Qt::LeftButton, {}, to);
  const auto [low, high] = plot_.VisibleRange();
  EXPECT_LT(low, peaks[0].mz);
  EXPECT_GT(high, peaks[1].mz);
  EXPECT_LT(high, peaks[2].mz);
  EXPECT_EQ(clicked.count(), 1);  // a drag is no click
  EXPECT_EQ(plot_.VisibleLabels(), (QStringList{"[M+H]+", "+1"}));

  QTest::mouseDClick(plot_.viewport(), Qt::LeftButton, {}, to);
  EXPECT_EQ(plot_.VisibleLabels(), (QStringList{"[M+H]+", "+1", "[M+Na]+"}));
}

}  // namespace
}  // namespace velmora::viewer
