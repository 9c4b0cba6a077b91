#include "program_windows.h"

#include "combination_window.h"
#include "file_hand_off.h"
#include "file_name.h"
#include "message_box.h"
#include "run_scans.h"
#include "run_window.h"
#include "spectrum_window.h"
#include "start_window.h"
#include "table_window.h"
#include "window_opener.h"

#include <QKeySequence>
#include <QPointer>

namespace velmora {
namespace {

QPointer<viewer::SpectrumWindow>& SpectrumWindowSlot() {
  static QPointer<viewer::SpectrumWindow> window;
  return window;
}

QPointer<runview::RunWindow>& RunWindowSlot() {
  static QPointer<runview::RunWindow> window;
  return window;
}

}  // namespace

runview::RunWindow* OpenRunWindow(const QString& run) {
  QPointer<runview::RunWindow>& slot = RunWindowSlot();
  // The run window shows one run: a second run gets a window of its own.
  runview::RunWindow* window = nullptr;
  if (!run.isEmpty() && slot && (slot->run() || slot->busy())) {
    window = new runview::RunWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
  } else {
    window = ShowSingleWindow(slot);
  }
  if (!run.isEmpty()) window->OpenRun(run);
  return window;
}

void OpenFiles(const QStringList& files) {
  QStringList spectra;
  for (const QString& file : files) {
    if (runview::IsChromatographicRun(file))
      OpenRunWindow(file);
    else
      spectra << file;
  }
  if (!spectra.isEmpty()) OpenSpectrumWindow(spectra);
}

QStringList ArgumentFiles(const std::vector<QByteArray>& arguments) {
  QStringList files;
  for (const QByteArray& argument : arguments) {
    const Expected<QString> path = InputPath(argument);
    if (path)
      files << *path;
    else
      ShowMessage(nullptr, path.message());
  }
  return files;
}

void InstallFileHandOff() {
  SetFileHandOff([](const QStringList& files, FileWindow here) {
    QStringList kept, spectra;
    for (const QString& file : files) {
      const bool run = runview::IsChromatographicRun(file);
      if (run == (here == FileWindow::kRun))
        kept << file;
      else if (run)
        OpenRunWindow(file);
      else
        spectra << file;
    }
    if (!spectra.isEmpty()) OpenSpectrumWindow(spectra);
    return kept;
  });
}

viewer::SpectrumWindow* OpenSpectrumWindow(const QStringList& files) {
  viewer::SpectrumWindow* window = ShowSingleWindow(SpectrumWindowSlot());
  if (!files.isEmpty()) window->OpenFiles(files);
  return window;
}

void AddProgramWindowButtons(StartWindow& start) {
  static QPointer<TableWindow> tableWindow;
  start.AddWindowButton(QStringLiteral("cmdOpenForm1"), QStringLiteral("Table-driven search"),
                        QKeySequence(Qt::CTRL | Qt::Key_1), [] { ShowSingleWindow(tableWindow); });
  static QPointer<CombinationWindow> combinationWindow;
  start.AddWindowButton(QStringLiteral("cmdOpenForm3"), QStringLiteral("Combinations"),
                        QKeySequence(Qt::CTRL | Qt::Key_2), [] { ShowSingleWindow(combinationWindow); });
  start.AddWindowButton(QStringLiteral("cmdOpenSpectrum"), QStringLiteral("Spectrum\u2026"),
                        QKeySequence(Qt::CTRL | Qt::Key_3), [] { OpenSpectrumWindow({}); });
  start.AddWindowButton(QStringLiteral("cmdRun"), QStringLiteral("Run\u2026"), QKeySequence(Qt::CTRL | Qt::Key_4),
                        [] { OpenRunWindow(QString()); });
}

}  // namespace velmora
