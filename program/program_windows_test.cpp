#include "program_windows.h"

#include "run_window.h"
#include "spectrum_window.h"
#include "start_window.h"
#include "viewer_settings.h"
#include "window_test_support.h"

#include <QApplication>
#include <QMap>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace velmora {
namespace {

QMap<QString, QRect> Geometries(const QWidget& window) {
  QMap<QString, QRect> places;
  for (const QWidget* child : window.findChildren<QWidget*>())
    if (!child->objectName().isEmpty()) places.insert(child->objectName(), child->geometry());
  return places;
}

viewer::SpectrumWindow* OpenSpectrumWindowFound() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* window = qobject_cast<viewer::SpectrumWindow*>(widget); window && window->isVisible()) return window;
  return nullptr;
}

std::vector<runview::RunWindow*> OpenRunWindowsFound() {
  std::vector<runview::RunWindow*> windows;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* window = qobject_cast<runview::RunWindow*>(widget); window && window->isVisible()) windows.push_back(window);
  return windows;
}

TEST(ProgramWindowsTest, TheSpectrumButtonStandsBelowTheOthersAndMovesNoControl) {
  StartWindow plain;
  StartWindow start;
  AddProgramWindowButtons(start);
  const QMap<QString, QRect> before = Geometries(plain);
  const QMap<QString, QRect> after = Geometries(start);
  for (auto it = before.cbegin(); it != before.cend(); ++it)
    EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString() << " moved";

  auto* spectrum = FindControl<QPushButton>(&start, "cmdOpenSpectrum");
  auto* combinations = FindControl<QPushButton>(&start, "cmdOpenForm3");
  ASSERT_TRUE(spectrum && combinations);
  EXPECT_EQ(spectrum->text(), QStringLiteral("Spectrum\u2026"));
  EXPECT_EQ(spectrum->x(), combinations->x());
  EXPECT_GT(spectrum->y(), combinations->geometry().bottom());
  for (const QWidget* sibling : spectrum->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (sibling == spectrum || !sibling->isVisibleTo(spectrum->parentWidget())) continue;
    EXPECT_FALSE(sibling->geometry().intersects(spectrum->geometry())) << sibling->objectName().toStdString();
  }
}

TEST(ProgramWindowsTest, ControlThreeOpensTheSpectrumWindowOnce) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  viewer::SetViewerSettingsFileForTesting(folder.filePath(QStringLiteral("settings.ini")));
  StartWindow start;
  AddProgramWindowButtons(start);
  start.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&start));
  QTest::keyClick(&start, Qt::Key_3, Qt::ControlModifier);
  viewer::SpectrumWindow* opened = OpenSpectrumWindowFound();
  ASSERT_NE(opened, nullptr);
  FindControl<QPushButton>(&start, "cmdOpenSpectrum")->click();
  EXPECT_EQ(OpenSpectrumWindowFound(), opened);
  opened->close();
  start.close();
  QApplication::processEvents();
  viewer::SetViewerSettingsFileForTesting(QString());
}

// What `velmora FILE...` does once the start window is up.
TEST(ProgramWindowsTest, FilesGivenToTheProgramOpenInTheSpectrumWindow) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  viewer::SetViewerSettingsFileForTesting(folder.filePath(QStringLiteral("settings.ini")));
  viewer::SpectrumWindow* window =
      OpenSpectrumWindow({QStringLiteral(VELMORA_VIEWER_TESTDATA "/standards.mgf")});
  ASSERT_NE(window, nullptr);
  QSignalSpy listed(window, &viewer::SpectrumWindow::catalogueShown);
  ASSERT_TRUE(listed.wait(60000)) << window->statusText().toStdString();
  EXPECT_EQ(window->findChild<QTableView*>(QStringLiteral("spectrumChooser"))->model()->rowCount(), 3);
  EXPECT_EQ(OpenSpectrumWindow({}), window);  // one window for every call
  window->close();
  QApplication::processEvents();
  viewer::SetViewerSettingsFileForTesting(QString());
}

TEST(ProgramWindowsTest, TheRunButtonStandsBelowTheSpectrumButtonAndMovesNoControl) {
  StartWindow plain;
  StartWindow start;
  AddProgramWindowButtons(start);
  const QMap<QString, QRect> before = Geometries(plain);
  const QMap<QString, QRect> after = Geometries(start);
  for (auto it = before.cbegin(); it != before.cend(); ++it)
    EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString() << " moved";
  auto* run = FindControl<QPushButton>(&start, "cmdRun");
  auto* spectrum = FindControl<QPushButton>(&start, "cmdOpenSpectrum");
  ASSERT_TRUE(run && spectrum);
  EXPECT_EQ(run->text(), QStringLiteral("Run\u2026"));
  EXPECT_EQ(run->x(), spectrum->x());
  EXPECT_GT(run->y(), spectrum->geometry().bottom());
  for (const QWidget* sibling : run->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (sibling == run || !sibling->isVisibleTo(run->parentWidget())) continue;
    EXPECT_FALSE(sibling->geometry().intersects(run->geometry())) << sibling->objectName().toStdString();
  }
  // Inside the tab page, so that it can be seen and pressed.
  EXPECT_TRUE(run->parentWidget()->rect().contains(run->geometry()));
}

TEST(ProgramWindowsTest, ControlFourOpensTheRunWindowOnce) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  viewer::SetViewerSettingsFileForTesting(folder.filePath(QStringLiteral("settings.ini")));
  StartWindow start;
  AddProgramWindowButtons(start);
  start.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&start));
  QTest::keyClick(&start, Qt::Key_4, Qt::ControlModifier);
  ASSERT_EQ(OpenRunWindowsFound().size(), 1u);
  runview::RunWindow* opened = OpenRunWindowsFound().front();
  FindControl<QPushButton>(&start, "cmdRun")->click();
  EXPECT_EQ(OpenRunWindowsFound(), std::vector<runview::RunWindow*>{opened});
  opened->close();
  start.close();
  QApplication::processEvents();
  viewer::SetViewerSettingsFileForTesting(QString());
}

// A run goes to the run window and a file of separate spectra to the
// spectrum window, as `velmora RUN SPECTRA` opens them.
TEST(ProgramWindowsTest, RunsOpenInTheRunWindowAndSpectraInTheSpectrumWindow) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  viewer::SetViewerSettingsFileForTesting(folder.filePath(QStringLiteral("settings.ini")));
  OpenFiles({QStringLiteral(VELMORA_RUNVIEW_TESTDATA "/short_run.mzML"),
             QStringLiteral(VELMORA_VIEWER_TESTDATA "/standards.mgf")});
  const std::vector<runview::RunWindow*> runs = OpenRunWindowsFound();
  ASSERT_EQ(runs.size(), 1u);
  viewer::SpectrumWindow* spectra = OpenSpectrumWindowFound();
  ASSERT_NE(spectra, nullptr);
  QSignalSpy runShown(runs.front(), &runview::RunWindow::runShown);
  QSignalSpy listed(spectra, &viewer::SpectrumWindow::catalogueShown);
  ASSERT_TRUE(runShown.wait(60000)) << runs.front()->statusText().toStdString();
  EXPECT_EQ(runs.front()->run()->scans.size(), 4u);
  ASSERT_TRUE(listed.count() > 0 || listed.wait(60000)) << spectra->statusText().toStdString();
  EXPECT_EQ(spectra->findChild<QTableView*>(QStringLiteral("spectrumChooser"))->model()->rowCount(), 3);
  QSignalSpy runIdle(runs.front(), &runview::RunWindow::workEnded);
  if (runs.front()->busy()) runIdle.wait(60000);
  runs.front()->close();
  spectra->close();
  QApplication::processEvents();
  viewer::SetViewerSettingsFileForTesting(QString());
}

}  // namespace
}  // namespace velmora
