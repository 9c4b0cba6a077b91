#include "program_windows.h"

#include "file_dialog_seam.h"
#include "file_hand_off.h"
#include "message_box.h"
#include "run_window.h"
#include "spectrum_window.h"
#include "start_window.h"
#include "viewer_settings.h"
#include "window_test_support.h"

#include <QApplication>
#include <QMap>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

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

// Each window's button below the one before it on the About tab, none of
// the start window's own controls moved.
struct ButtonCase {
  const char* name;
  const char* button;
  const char* text;
  const char* below;
};

void PrintTo(const ButtonCase& c, std::ostream* out) { *out << c.name; }

class WindowButtonTest : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(WindowButtonTest, StandsBelowTheOneBeforeAndMovesNoControl) {
  const ButtonCase& c = GetParam();
  StartWindow plain;
  StartWindow start;
  AddProgramWindowButtons(start);
  const QMap<QString, QRect> before = Geometries(plain);
  const QMap<QString, QRect> after = Geometries(start);
  for (auto it = before.cbegin(); it != before.cend(); ++it)
    EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString() << " moved";
  auto* button = FindControl<QPushButton>(&start, c.button);
  auto* above = FindControl<QPushButton>(&start, c.below);
  ASSERT_TRUE(button && above);
  EXPECT_EQ(button->text(), QString::fromUtf8(c.text));
  EXPECT_EQ(button->x(), above->x());
  EXPECT_GT(button->y(), above->geometry().bottom());
  for (const QWidget* sibling : button->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (sibling == button || !sibling->isVisibleTo(button->parentWidget())) continue;
    EXPECT_FALSE(sibling->geometry().intersects(button->geometry())) << sibling->objectName().toStdString();
  }
  // Inside the tab page, so that it can be seen and pressed.
  EXPECT_TRUE(button->parentWidget()->rect().contains(button->geometry()));
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, WindowButtonTest,
    ::testing::Values(ButtonCase{"Spectrum", "cmdOpenSpectrum", "Spectrum\u2026", "cmdOpenForm3"},
                      ButtonCase{"Run", "cmdRun", "Run\u2026", "cmdOpenSpectrum"}),
    [](const auto& info) { return std::string(info.param.name); });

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

// A name that is not text opens that very file, not the one that its text
// names (each bad byte as EF BF BD): the folder holds both, the decoy with
// one spectrum, the file with three.
void WriteBytes(const QByteArray& path, const QByteArray& bytes) {
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, bytes.constData(), static_cast<std::size_t>(bytes.size())), bytes.size());
  ::close(fd);
}

class BytesNameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    viewer::SetViewerSettingsFileForTesting(folder_.filePath(QStringLiteral("settings.ini")));
    QFile standards(QStringLiteral(VELMORA_VIEWER_TESTDATA "/standards.mgf"));
    ASSERT_TRUE(standards.open(QIODevice::ReadOnly));
    WriteBytes(base_ + "standards\xFF.mgf", standards.readAll());
    WriteBytes(base_ + "standards\xEF\xBF\xBD.mgf", "BEGIN IONS\nTITLE=decoy\n100 1\nEND IONS\n");
  }
  void TearDown() override {
    if (viewer::SpectrumWindow* window = OpenSpectrumWindowFound()) window->close();
    QApplication::processEvents();
    viewer::SetViewerSettingsFileForTesting(QString());
  }
  static int ListedRows() {
    viewer::SpectrumWindow* window = OpenSpectrumWindowFound();
    if (!window) return -1;
    auto* chooser = window->findChild<QTableView*>(QStringLiteral("spectrumChooser"));
    QSignalSpy listed(window, &viewer::SpectrumWindow::catalogueShown);
    if (chooser->model()->rowCount() == 0 && !listed.wait(60000)) return -2;
    return chooser->model()->rowCount();
  }
  QTemporaryDir folder_;
  QByteArray base_ = QFile::encodeName(folder_.path()) + '/';
  RecordingMessageBox boxes_;
  ScopedMessageBoxSeam seam_{&boxes_};
};

TEST_F(BytesNameTest, GivenToTheProgram) {
  const QStringList files = ArgumentFiles({base_ + "standards\xFF.mgf", base_ + "none\xFF.mgf"});
  EXPECT_TRUE(boxes_.prompts.isEmpty());
  ASSERT_EQ(files.size(), 2);
  EXPECT_FALSE(QFile::exists(files.back()));
  OpenFiles({files.front()});
  EXPECT_EQ(ListedRows(), 3);
}

TEST_F(BytesNameTest, DroppedOnTheSpectrumWindow) {
  QWidget* window = OpenSpectrumWindow({});
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  QMimeData mime;
  mime.setUrls({QUrl::fromEncoded(QUrl::fromLocalFile(folder_.path()).toEncoded() + "/standards%FF.mgf")});
  QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  static_cast<QObject*>(window)->event(&drop);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_EQ(ListedRows(), 3);
  EXPECT_TRUE(boxes_.prompts.isEmpty()) << boxes_.prompts.join(u'\n').toStdString();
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

// File > Open and a drop in either window send each file where velmora
// FILE sends it: a run to the run window, separate spectra to the spectrum
// window.
enum class Way { kOpen, kDrop };

struct HandOffCase {
  const char* name;
  FileWindow from;
  Way way;
  QStringList files;
  int runScans;      // of the run shown in a run window; 0 for none
  int spectrumRows;  // listed in the spectrum window; -1 for no such window
};

void PrintTo(const HandOffCase& c, std::ostream* out) { *out << c.name; }

const QString kShortRun = QStringLiteral(VELMORA_RUNVIEW_TESTDATA "/short_run.mzML");
const QString kStandards = QStringLiteral(VELMORA_VIEWER_TESTDATA "/standards.mgf");

class FileHandOffTest : public ::testing::TestWithParam<HandOffCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    viewer::SetViewerSettingsFileForTesting(folder_.filePath(QStringLiteral("settings.ini")));
    InstallFileHandOff();
  }
  void TearDown() override {
    for (runview::RunWindow* window : OpenRunWindowsFound()) {
      QSignalSpy idle(window, &runview::RunWindow::workEnded);
      if (window->busy()) idle.wait(60000);
      window->close();
    }
    if (viewer::SpectrumWindow* spectra = OpenSpectrumWindowFound()) spectra->close();
    QApplication::processEvents();
    SetFileHandOff({});
    viewer::SetViewerSettingsFileForTesting(QString());
  }
  QTemporaryDir folder_;
};

TEST_P(FileHandOffTest, EachFileOpensInTheWindowOfItsKind) {
  const HandOffCase& c = GetParam();
  QWidget* from = nullptr;
  if (c.from == FileWindow::kSpectrum)
    from = OpenSpectrumWindow({});
  else
    from = OpenRunWindow(QString());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(from));
  if (c.way == Way::kOpen) {
    ScriptedFileDialog dialogs;
    ScopedFileDialogSeam seam(&dialogs);
    dialogs.openAnswers.push_back(c.files);
    auto* open = from->findChild<QAction*>(QStringLiteral("actOpen"));
    ASSERT_NE(open, nullptr);
    open->trigger();
  } else {
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& file : c.files) urls << QUrl::fromLocalFile(file);
    mime.setUrls(urls);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // To the window's own event handler, as at the end of a drag from the
    // desktop.
    static_cast<QObject*>(from)->event(&drop);
    EXPECT_TRUE(drop.isAccepted());
  }

  const std::vector<runview::RunWindow*> runs = OpenRunWindowsFound();
  if (c.runScans > 0) {
    ASSERT_EQ(runs.size(), 1u);
    QSignalSpy shown(runs.front(), &runview::RunWindow::runShown);
    if (!runs.front()->run()) {
      ASSERT_TRUE(shown.wait(60000)) << runs.front()->statusText().toStdString();
    }
    EXPECT_EQ(static_cast<int>(runs.front()->run()->scans.size()), c.runScans);
  } else {
    for (runview::RunWindow* window : runs) {
      EXPECT_FALSE(window->busy());
      EXPECT_EQ(window->run(), nullptr);
    }
  }
  viewer::SpectrumWindow* spectra = OpenSpectrumWindowFound();
  if (c.spectrumRows < 0) {
    EXPECT_EQ(spectra, nullptr);
  } else {
    ASSERT_NE(spectra, nullptr);
    auto* chooser = spectra->findChild<QTableView*>(QStringLiteral("spectrumChooser"));
    if (c.spectrumRows > 0 && chooser->model()->rowCount() == 0) {
      QSignalSpy listed(spectra, &viewer::SpectrumWindow::catalogueShown);
      ASSERT_TRUE(listed.wait(60000)) << spectra->statusText().toStdString();
    }
    EXPECT_EQ(chooser->model()->rowCount(), c.spectrumRows);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, FileHandOffTest,
    ::testing::Values(
        // The short run: four timed MS1 scans; the standards: three spectra.
        HandOffCase{"RunOpenedInTheSpectrumWindow", FileWindow::kSpectrum, Way::kOpen, {kShortRun}, 4, 0},
        HandOffCase{"RunAndSpectraDroppedOnTheSpectrumWindow", FileWindow::kSpectrum, Way::kDrop,
                    {kShortRun, kStandards}, 4, 3},
        HandOffCase{"SpectraOpenedInTheRunWindow", FileWindow::kRun, Way::kOpen, {kStandards}, 0, 3},
        HandOffCase{"SpectraDroppedOnTheRunWindow", FileWindow::kRun, Way::kDrop, {kStandards}, 0, 3},
        HandOffCase{"RunDroppedOnTheRunWindow", FileWindow::kRun, Way::kDrop, {kShortRun}, 4, -1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora
