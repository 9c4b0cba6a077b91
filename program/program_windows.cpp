#include "program_windows.h"

#include "combination_window.h"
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

}  // namespace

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
}

}  // namespace velmora
