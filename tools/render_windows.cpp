// Developer tool, not shipped: renders every window of the program to PNG
// files, offscreen, so the windows can be looked at without a display.
//   velmora_render_windows <output folder>

#include "app_font.h"
#include "combination_window.h"
#include "program_folder.h"
#include "program_windows.h"
#include "run_window.h"
#include "spectrum_window.h"
#include "synthetic_runs.h"
#include "start_window.h"
#include "table_window.h"
#include "viewer_settings.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>

namespace {

// Leaves the window shown, so the caller can change it and save again, and has to close it. The
// image format follows from the suffix of the name.
bool Save(QWidget& window, const QString& folder, const QString& name) {
  window.show();
  // Lets the pending show and layout events run first, so that the picture has the final layout.
  QApplication::processEvents();
  const QString path = QDir(folder).filePath(name);
  const bool saved = window.grab().save(path);
  std::fprintf(saved ? stdout : stderr, "%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
  return saved;
}

// The spectrum window on the standards' scans, the caffeine scan explained
// with its [M+H]+ peak picked; the same in a dark palette. Its settings go to
// a scratch file, so a user's own stay as they are.
bool RenderSpectrumWindow(const QString& folder, bool dark) {
  QTemporaryDir scratch;
  velmora::viewer::SetViewerSettingsFileForTesting(scratch.filePath(QStringLiteral("settings.ini")));
  // The palette belongs to the whole application, so it is kept here and put back at the end;
  // otherwise the windows rendered later would be dark too.
  const QPalette light = QApplication::palette();
  if (dark) {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    palette.setColor(QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0));
    palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    palette.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x26));
    palette.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
    palette.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    palette.setColor(QPalette::ButtonText, QColor(0xe0, 0xe0, 0xe0));
    palette.setColor(QPalette::Highlight, QColor(0x3d, 0x7a, 0xd6));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, QColor(0x90, 0x90, 0x90));
    QApplication::setPalette(palette);
  }
  // Stays false when no explanation arrives in time, so the run counts as failed.
  bool ok = false;
  {
    // The window lives in an inner block, so it is gone before the palette and the settings file
    // are switched back, and before the scratch folder is deleted.
    velmora::viewer::SpectrumWindow window;
    window.resize(1280, 800);
    window.show();
    // Must exist before the files are opened, since a spy records only signals emitted after its
    // creation.
    QSignalSpy shown(&window, &velmora::viewer::SpectrumWindow::explanationShown);
    // The macro has to be a string literal, because it is joined with the file name at compile
    // time.
    window.OpenFiles({QStringLiteral(VELMORA_RENDER_SPECTRA "/standards.mgf")});
    if (shown.wait(30000)) {
      // Rows count from 0, so this is the second row. Without the table the picture is still
      // saved, just with no peak picked.
      if (auto* peaks = window.findChild<QTableView*>(QStringLiteral("peakTable"))) peaks->selectRow(1);
      ok = Save(window, folder, dark ? QStringLiteral("spectrum-window-dark.png") : QStringLiteral("spectrum-window.png"));
    } else {
      std::fprintf(stderr, "no explanation to show: %s\n", qPrintable(window.statusText()));
    }
    window.close();
  }
  QApplication::setPalette(light);
  velmora::viewer::SetViewerSettingsFileForTesting(QString());
  return ok;
}

// The run window on a synthetic run of five compounds, each as several
// ions, the caffeine group chosen; its settings in a scratch file.
bool RenderRunWindow(const QString& folder) {
  QTemporaryDir scratch;
  velmora::viewer::SetViewerSettingsFileForTesting(scratch.filePath(QStringLiteral("settings.ini")));
  velmora::features::RunShape shape;
  shape.rtEnd = 300;
  velmora::features::SyntheticRunBuilder builder(shape, 7);
  const std::vector<velmora::features::ElutingCompound> compounds = {
      {QStringLiteral("caffeine"), QStringLiteral("C8H10N4O2"), 62, 6, 3e6, 0.3,
       {{QStringLiteral("[M+H]+"), 1.0}, {QStringLiteral("[M+Na]+"), 0.45}, {QStringLiteral("[M+K]+"), 0.15},
        {QStringLiteral("[2M+Na]+"), 0.1}}},
      {QStringLiteral("tryptophan"), QStringLiteral("C11H12N2O2"), 95, 7, 1.5e6, 0,
       {{QStringLiteral("[M+H]+"), 1.0}, {QStringLiteral("[M+Na]+"), 0.3}, {QStringLiteral("[M+NH4]+"), 0.2}}},
      {QStringLiteral("cortisol"), QStringLiteral("C21H30O5"), 170, 8, 2e6, 0.2,
       {{QStringLiteral("[M+H]+"), 1.0}, {QStringLiteral("[M+Na]+"), 0.6}, {QStringLiteral("[M+NH4]+"), 0.3}}},
      {QStringLiteral("adenosine"), QStringLiteral("C10H13N5O4"), 40, 5, 8e5, 0,
       {{QStringLiteral("[M+H]+"), 1.0}, {QStringLiteral("[M+Na]+"), 0.25}}},
      {QStringLiteral("testosterone"), QStringLiteral("C19H28O2"), 230, 9, 1.2e6, 0,
       {{QStringLiteral("[M+H]+"), 1.0}, {QStringLiteral("[M+Na]+"), 0.2}, {QStringLiteral("[M+K]+"), 0.1}}},
  };
  for (const auto& compound : compounds) (void)builder.Add(compound);
  const QString path = scratch.filePath(QStringLiteral("synthetic_run.mzML"));
  bool ok = false;
  // The window reads the run from disk, so the file has to be written first. If that fails, no
  // window is opened and the result stays false.
  if (!velmora::features::WriteMzMl(path, builder.Build().scans)) {
    std::fprintf(stderr, "could not write the synthetic run\n");
  } else {
    velmora::runview::RunWindow window;
    window.resize(1500, 940);
    window.show();
    QSignalSpy found(&window, &velmora::runview::RunWindow::answerShown);
    window.OpenRun(path);
    if (found.wait(60000)) {
      QSignalSpy ended(&window, &velmora::runview::RunWindow::workEnded);
      // Asks busy first: if the work has already ended, no further signal comes and the wait would
      // last its full 30 seconds.
      if (window.busy()) ended.wait(30000);
      // The group of caffeine's ions (M = 194.0804) chosen.
      auto* groups = window.findChild<QTableView*>(QStringLiteral("groupTable"));
      // Compares the start of the text in column 1, so the number of decimals shown does not
      // matter as long as there are two or more. The loop does not stop at a match, so the last
      // matching row is the one selected last.
      for (int row = 0; groups && row < groups->model()->rowCount(); ++row)
        if (groups->model()->index(row, 1).data().toString().startsWith(QStringLiteral("194.08"))) groups->selectRow(row);
      // Choosing a group may start new work, and the picture should show its outcome.
      if (window.busy()) ended.wait(30000);
      ok = Save(window, folder, QStringLiteral("run-window.png"));
    } else {
      std::fprintf(stderr, "no features to show: %s\n", qPrintable(window.statusText()));
    }
    window.close();
  }
  velmora::viewer::SetViewerSettingsFileForTesting(QString());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  // Has to come before the QApplication is built, as its constructor picks the platform plugin. A
  // value already set by the user is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  velmora::ApplyProgramFont(app);
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  // Creates missing parent folders too and accepts a folder that already exists. If it cannot be
  // made, the saves below report the failure.
  QDir().mkpath(folder);

  bool ok = true;
  velmora::StartWindow startWindow;
  velmora::AddProgramWindowButtons(startWindow);
  auto* tabs = startWindow.findChild<QTabWidget*>(QStringLiteral("SSTab1"));
  const char* tabFiles[] = {"form2-positive.png", "form2-negative.png", "form2-about.png"};
  for (int i = 0; i < 3 && tabs; ++i) {
    tabs->setCurrentIndex(i);
    // Save stands before ok, so it runs even after an earlier failure; the other way round, the
    // first failure would skip all later pictures. The calls below keep the same order.
    ok = Save(startWindow, folder, QString::fromLatin1(tabFiles[i])) && ok;
  }
  startWindow.close();

  velmora::TableWindow tableWindow;
  ok = Save(tableWindow, folder, QStringLiteral("form1.png")) && ok;
  // The same window after a Go over the sample positive table beside the
  // tool, in a folder of its own so that no 1.txt of the user's is touched.
  QTemporaryDir scratch;
  // The copy comes before the folder is switched, because ProgramFile must still point to the
  // sample beside the tool.
  QFile::copy(velmora::ProgramFile(QStringLiteral("positive.txt")), scratch.filePath(QStringLiteral("positive.txt")));
  velmora::SetProgramFolderForTesting(QDir::toNativeSeparators(scratch.path()));
  auto* parent = tableWindow.findChild<QComboBox*>(QStringLiteral("cbParentMS"));
  auto* observed = tableWindow.findChild<QLineEdit*>(QStringLiteral("txtAdductIon"));
  auto* go = tableWindow.findChild<QPushButton*>(QStringLiteral("cmdRefresh"));
  if (parent && observed && go) {
    // With 301 as [M+H]+, M is 300, so 323 fits M + 23 for sodium and 339 fits M + 39 for
    // potassium.
    parent->setEditText(QStringLiteral("301"));
    observed->setText(QStringLiteral("323 301 339 342 364"));
    go->click();
    // Keeps events running until the button is enabled again, or for 10 seconds at most. The
    // picture is taken in both cases.
    QElapsedTimer waited;
    waited.start();
    while (!go->isEnabled() && waited.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 50);
    ok = Save(tableWindow, folder, QStringLiteral("form1-results.png")) && ok;
  }
  velmora::SetProgramFolderForTesting(QString());
  tableWindow.close();

  velmora::CombinationWindow combinationWindow;
  ok = Save(combinationWindow, folder, QStringLiteral("form3.png")) && ok;
  combinationWindow.close();

  // The function puts the application palette back, so the light and the dark picture do not
  // affect each other.
  ok = RenderSpectrumWindow(folder, false) && ok;
  ok = RenderSpectrumWindow(folder, true) && ok;
  ok = RenderRunWindow(folder) && ok;
  // Exit code 0 needs each recorded save to have worked and the tab widget to have been found,
  // since its absence skips three pictures.
  return ok && tabs ? 0 : 1;
}
