#include "program_windows.h"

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

}  // namespace
}  // namespace velmora
