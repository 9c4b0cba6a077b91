/*
 * Opens the real run window on a small mzML file and works it as a user would, with clicks, drags,
 * keys and edits. Reading and finding go on in the background, so a test makes a signal spy,
 * starts the step, waits for scanShown or workEnded and only then reads the window's state.
 * Expected values are worked out by hand from the peaks in the file. Input that is refused and
 * work that is stopped must leave what was shown before in place. The settings go to a file in a
 * temporary folder, so tests do not affect each other through them.
 */
#include "run_window.h"

#include "chromatogram_plot.h"
#include "file_dialog_seam.h"
#include "spectrum_plot.h"
#include "viewer_settings.h"
#include "window_test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>

namespace velmora::runview {
namespace {

const QString kShortRun = QStringLiteral(VELMORA_RUNVIEW_TESTDATA "/short_run.mzML");

class RunWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    viewer::SetViewerSettingsFileForTesting(folder_.filePath(QStringLiteral("settings.ini")));
  }
  // Events still pending are handled while the settings file is in place; its path is then
  // replaced, because folder_ is removed together with the fixture.
  void TearDown() override {
    QApplication::processEvents();
    viewer::SetViewerSettingsFileForTesting(QString());
  }

  // A window with the short run open and its most intense scan shown.
  std::unique_ptr<RunWindow> OpenShortRun() {
    // Waits for the first scan only. The features of the run may still be being found when this
    // returns, so a test that waits for workEnded can meet the end of that work too.
    auto window = std::make_unique<RunWindow>();
    window->show();
    QSignalSpy shown(window.get(), &RunWindow::scanShown);
    window->OpenRun(kShortRun);
    EXPECT_TRUE(shown.wait(30000)) << window->statusText().toStdString();
    return window;
  }

  QTemporaryDir folder_;
};

TEST_F(RunWindowTest, ARunOpensWithItsChromatogramAndItsMostIntenseScan) {
  auto window = OpenShortRun();
  ASSERT_NE(window->run(), nullptr);
  auto* plot = FindControl<ChromatogramPlot>(window.get(), "chromatogramPlot");
  ASSERT_NE(plot, nullptr);
  // The fixture's four MS1 scans, their peaks summed by hand.
  EXPECT_EQ(plot->points(), (std::vector<ChromatogramPoint>{{10, 1500}, {12, 7100}, {14, 10200}, {16, 800}}));
  // The two numbers count differently. chosenScan() counts the plotted MS1 scans from 0, so the
  // highest sum, 10200 at 14 s, is number 2. The spectrum's index counts all scans of the file
  // from 1 and is 4, as one scan before it is not MS1 and has no point in the plot.
  EXPECT_EQ(plot->chosenScan(), 2);
  ASSERT_NE(window->scanExplanation(), nullptr);
  EXPECT_EQ(window->scanExplanation()->spectrum.index, 4);
  // The spectrum plot shows the whole scan, 195.0877 to 300.
  auto* spectrum = FindControl<viewer::SpectrumPlot>(window.get(), "runSpectrumPlot");
  ASSERT_NE(spectrum, nullptr);
  EXPECT_LT(spectrum->VisibleRange().first, 195.0877);
  EXPECT_GT(spectrum->VisibleRange().second, 300.0);
  EXPECT_EQ(window->scanExplanation()->spectrum.retentionTime, 14.0);

  auto* kind = FindControl<QComboBox>(window.get(), "cbChromatogram");
  // The entry is looked up by its value, not its position, so the order of the box can change. The
  // points then hold the highest peak of each scan instead of the sum: 5000 instead of 7100 at 12
  // s.
  kind->setCurrentIndex(kind->findData(static_cast<int>(ChromatogramKind::kBasePeak)));
  EXPECT_EQ(plot->points(), (std::vector<ChromatogramPoint>{{10, 1000}, {12, 5000}, {14, 6000}, {16, 500}}));
  window->close();
}

TEST_F(RunWindowTest, AClickOnTheChromatogramShowsTheScanThere) {
  auto window = OpenShortRun();
  auto* plot = FindControl<ChromatogramPlot>(window.get(), "chromatogramPlot");
  ASSERT_NE(plot, nullptr);
  QSignalSpy shown(window.get(), &RunWindow::scanShown);
  // 12.2 s lies between the scans at 12 s and 14 s and is nearer the first, so the click need not
  // hit a scan exactly. The position is in the viewport's coordinates, where the plot receives its
  // mouse events.
  const QPoint at(plot->ViewXOf(12.2), plot->height() / 2);
  QTest::mouseClick(plot->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  ASSERT_TRUE(shown.wait(30000)) << window->statusText().toStdString();
  EXPECT_EQ(plot->chosenScan(), 1);
  EXPECT_EQ(window->scanExplanation()->spectrum.index, 2);
  // Caffeine's [M+H]+ and [M+Na]+ are in the scan: M = 194.0804.
  ASSERT_FALSE(window->scanExplanation()->hypotheses.empty());
  // The ion [M+H]+ at 195.0877 less a proton's 1.0073 gives 194.0804. The best hypothesis comes
  // first in the list.
  EXPECT_NEAR(window->scanExplanation()->hypotheses.front().neutralMass, 194.0804, 0.001);
  window->close();
}

TEST_F(RunWindowTest, TheChromatogramZoomsAndPansAsTheSpectrumPlotDoes) {
  auto window = OpenShortRun();
  auto* plot = FindControl<ChromatogramPlot>(window.get(), "chromatogramPlot");
  const int chosen = plot->chosenScan();
  const int y = plot->height() / 2;
  // A drag from 11 s to 13 s shows that range and picks no scan.
  const QPoint from(plot->ViewXOf(11), y), to(plot->ViewXOf(13), y);
  QTest::mousePress(plot->viewport(), Qt::LeftButton, {}, from);
  QTest::mouseMove(plot->viewport(), to);
  QTest::mouseRelease(plot->viewport(), Qt::LeftButton, {}, to);
  // Positions are whole pixels, so the range read back can be off by a fraction of a second; 0.1
  // allows for that.
  EXPECT_NEAR(plot->VisibleRange().first, 11, 0.1);
  EXPECT_NEAR(plot->VisibleRange().second, 13, 0.1);
  EXPECT_EQ(plot->chosenScan(), chosen);
  // The right button drags the range along: 1 s to the left moves it 1 s on.
  QTest::mousePress(plot->viewport(), Qt::RightButton, {}, QPoint(plot->ViewXOf(12.5), y));
  QTest::mouseMove(plot->viewport(), QPoint(plot->ViewXOf(11.5), y));
  QTest::mouseRelease(plot->viewport(), Qt::RightButton, {}, QPoint(plot->ViewXOf(11.5), y));
  EXPECT_NEAR(plot->VisibleRange().first, 12, 0.1);
  EXPECT_NEAR(plot->VisibleRange().second, 14, 0.1);
  // Minus widens about the middle, by the wheel's step of 1.25.
  QTest::keyClick(plot, Qt::Key_Minus);
  // The range is 2 s wide here, from 12 to 14, and one step makes it 2 x 1.25 = 2.5 s.
  EXPECT_NEAR(plot->VisibleRange().second - plot->VisibleRange().first, 2.5, 0.1);
  // A double click shows the whole run, 10 s to 16 s.
  QTest::mouseDClick(plot->viewport(), Qt::LeftButton, {}, to);
  // The whole run is shown with a margin at both ends, so the first and last scans do not lie on
  // the border.
  EXPECT_LT(plot->VisibleRange().first, 10);
  EXPECT_GT(plot->VisibleRange().second, 16);
  window->close();
}

TEST_F(RunWindowTest, ABadToleranceIsNamedAndTheScanShownStays) {
  auto window = OpenShortRun();
  const viewer::SharedAnswer before = window->scanExplanation();
  // The refusal stays said once every piece of work, the features of the
  // opening among them, has ended.
  QSignalSpy ended(window.get(), &RunWindow::workEnded);
  FindControl<QLineEdit>(window.get(), "txtRunTolerance")->setText(QStringLiteral("10"));
  ASSERT_TRUE(ended.wait(30000)) << window->statusText().toStdString();
  EXPECT_TRUE(window->statusText().startsWith(QStringLiteral("Tolerance: "))) << window->statusText().toStdString();
  // Compares the pointers: the same explanation must still be on show, not one worked out again
  // with equal contents.
  EXPECT_EQ(window->scanExplanation(), before);
  window->close();
}

TEST_F(RunWindowTest, AFileThatIsNoRunIsNamedAndTheRunShownStays) {
  auto window = OpenShortRun();
  const auto before = window->run();
  QSignalSpy ended(window.get(), &RunWindow::workEnded);
  // This file can be read but has no MS1 scan, so there is no chromatogram to draw. It is refused
  // by name of what it lacks, and the run opened before stays.
  window->OpenRun(QStringLiteral(VELMORA_RUNVIEW_TESTDATA "/../../spectra/testdata/run.mzML"));
  ASSERT_TRUE(ended.wait(30000));
  EXPECT_TRUE(window->statusText().contains(QStringLiteral("holds 0 MS1 scans"))) << window->statusText().toStdString();
  EXPECT_EQ(window->run(), before);
  window->close();
}

TEST_F(RunWindowTest, CancelStopsTheReading) {
  RunWindow window;
  window.show();
  QSignalSpy ended(&window, &RunWindow::workEnded);
  window.OpenRun(kShortRun);
  auto* cancel = FindControl<QPushButton>(&window, "cmdCancel");
  ASSERT_TRUE(cancel->isVisible());
  // Cancel is clicked before any event is handled, so the reading cannot have delivered a run yet.
  // With no earlier run to keep, run() must still be null, and the button goes once the work has
  // ended.
  cancel->click();
  ASSERT_TRUE(ended.wait(30000));
  EXPECT_EQ(window.run(), nullptr);
  EXPECT_TRUE(window.statusText().contains(QStringLiteral("stopped"))) << window.statusText().toStdString();
  EXPECT_FALSE(cancel->isVisible());
  window.close();
}

TEST_F(RunWindowTest, ClosingStopsEveryThread) {
  {
    // The window deletes itself on close, hence the plain pointer. It is closed while the file is
    // still being read, and the posted deletion is carried out before the threads are counted.
    auto* window = new RunWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->OpenRun(kShortRun);
    ASSERT_TRUE(window->busy());
    window->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_EQ(QThreadPool::globalInstance()->activeThreadCount(), 0);
}

// The first window is closed and destroyed before the second is made, so the values can only come
// from the settings file. The second is not shown: the boxes have to be filled by the constructor.
TEST_F(RunWindowTest, SettingsAreKeptForTheNextWindow) {
  {
    RunWindow window;
    window.show();
    FindControl<QLineEdit>(&window, "txtRunTolerance")->setText(QStringLiteral("4mDa"));
    FindControl<QLineEdit>(&window, "txtRunMinIntensity")->setText(QStringLiteral("5000"));
    auto* mode = FindControl<QComboBox>(&window, "cbRunIonMode");
    mode->setCurrentIndex(mode->findData(static_cast<int>(viewer::IonModeChoice::kNegative)));
    FindControl<QDoubleSpinBox>(&window, "spnCorrelation")->setValue(0.8);
    window.close();
  }
  RunWindow again;
  EXPECT_EQ(FindControl<QLineEdit>(&again, "txtRunTolerance")->text(), QStringLiteral("4mDa"));
  EXPECT_EQ(FindControl<QLineEdit>(&again, "txtRunMinIntensity")->text(), QStringLiteral("5000"));
  EXPECT_EQ(FindControl<QComboBox>(&again, "cbRunIonMode")->currentData().toInt(),
            static_cast<int>(viewer::IonModeChoice::kNegative));
  EXPECT_DOUBLE_EQ(FindControl<QDoubleSpinBox>(&again, "spnCorrelation")->value(), 0.8);
}

TEST_F(RunWindowTest, PlotsAreExportedAsPngAndSvg) {
  auto window = OpenShortRun();
  ScriptedFileDialog dialogs;
  ScopedFileDialogSeam seam(&dialogs);
  // A file is known by its first bytes: 0x89 and "PNG" for a PNG, the XML declaration for an SVG.
  // The escape \x89 ends before the P, as P is no hexadecimal digit.
  const struct {
    const char* action;
    const char* file;
    QByteArray starts;
  } cases[] = {
      {"actExportChromatogramPng", "chromatogram.png", QByteArray("\x89PNG")},
      {"actExportChromatogramSvg", "chromatogram.svg", QByteArray("<?xml")},
      {"actExportSpectrumPng", "spectrum.png", QByteArray("\x89PNG")},
      {"actExportSpectrumSvg", "spectrum.svg", QByteArray("<?xml")},
  };
  for (const auto& c : cases) {
    const QString path = folder_.filePath(QString::fromLatin1(c.file));
    dialogs.saveAnswers.push_back(path);
    auto* action = window->findChild<QAction*>(QString::fromLatin1(c.action));
    ASSERT_NE(action, nullptr) << c.action;
    action->trigger();
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << c.file << ": " << window->statusText().toStdString();
    EXPECT_TRUE(written.readAll().startsWith(c.starts)) << c.file;
  }
  // The first export is the chromatogram as PNG, and the name offered for it is made from the
  // run's file name, short_run, and the kind of plot.
  EXPECT_TRUE(dialogs.offeredFolders.front().endsWith(QStringLiteral("short_run-chromatogram.png")))
      << dialogs.offeredFolders.front().toStdString();
  window->close();
}

}  // namespace
}  // namespace velmora::runview
