#pragma once

#include <QStringList>

namespace velmora {

class StartWindow;
namespace viewer {
class SpectrumWindow;
}

// Puts the buttons that open the table-driven window, the combination
// window and the spectrum window on the "About" tab of the start window.
// Each opens one instance; a second press brings it to the front.
void AddProgramWindowButtons(StartWindow& start);

// Shows the spectrum window (one instance) and opens the files in it.
viewer::SpectrumWindow* OpenSpectrumWindow(const QStringList& files);

}  // namespace velmora
