#pragma once

#include <QByteArray>
#include <QStringList>

#include <vector>

namespace velmora {

class StartWindow;
namespace runview {
class RunWindow;
}
namespace viewer {
class SpectrumWindow;
}

// Puts the buttons that open the table-driven window, the combination
// window, the spectrum window and the run window on the "About" tab of the
// start window.
// Each opens one instance; a second press brings it to the front.
void AddProgramWindowButtons(StartWindow& start);

// Shows the spectrum window (one instance) and opens the files in it.
viewer::SpectrumWindow* OpenSpectrumWindow(const QStringList& files);

// Shows the run window and reads the run in it (none: the window alone). A
// run while another is shown opens in a window of its own.
runview::RunWindow* OpenRunWindow(const QString& run);

// What `velmora FILE...` opens: each LC-MS run (mzML or mzXML with more
// than one timed MS1 scan) in the run window, the other files together in
// the spectrum window.
void OpenFiles(const QStringList& files);

// The files of `velmora FILE...` from the program's arguments as bytes:
// QApplication::arguments() gives them through text, which turns a name
// that is not text into the name of another file. Such a name is read by
// the name of its descriptor (file_name.h); one that cannot be looked up is
// shown in a message and left out.
QStringList ArgumentFiles(const std::vector<QByteArray>& arguments);

// Makes File > Open and a drop in the spectrum and run windows follow the
// same rule: a run goes to the run window, other files to the spectrum
// window.
void InstallFileHandOff();

}  // namespace velmora
