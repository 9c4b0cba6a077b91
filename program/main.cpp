#include "app_font.h"
#include "message_texts.h"
#include "program_folder.h"
#include "program_windows.h"
#include "standard_streams.h"
#include "start_window.h"
#include "table_window.h"
#include "velmora_version.h"

#include <QApplication>
#include <QMessageLogContext>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace {

constexpr const char* kHelpText =
    "Usage: velmora [--version] [--help] [FILE...]\n"
    "\n"
    "Starts the Velmora desktop program, which explains mass spectra and LC-MS\n"
    "runs as ions of molecules M with adduct species, at exact masses.\n"
    "\n"
    "Given an LC-MS run (mzML or mzXML with many MS1 scans), it opens the run\n"
    "window: the chromatograms, the features of every scan and the ions of one\n"
    "molecule grouped across co-eluting features. Given spectrum files (mzML,\n"
    "mzXML, MGF, MSP, MassBank records, peak lists), it opens the spectrum\n"
    "window: each spectrum explained, its hypotheses ranked, with isotope\n"
    "envelopes and formula candidates. The start window's About tab opens\n"
    "these and the whole-mass windows (table-driven and combination).\n"
    "\n"
    "  FILE...    Open these files in the run or the spectrum window.\n"
    "  --version  Print the version and stop.\n"
    "  -h, --help Print this help and stop.\n"
    "\n"
    "For scripts and batch work, velmora-cli does the same work without a\n"
    "window; see velmora-cli --help.\n";

constexpr const char* kNoDisplayText =
    "velmora: no display to open a window on; set DISPLAY or WAYLAND_DISPLAY, or use velmora-cli, "
    "which needs none\n";

// Qt's messages while the window system is reached. Without a display its
// platform plugin gives up in several lines that end in an abort and a hint
// to reinstall; held here, they become one line that says what is missing
// and status 2. Once the window system is reached, the held messages go on
// to the handler that was there before.
std::vector<std::pair<QtMsgType, QString>> heldStartMessages;
QtMessageHandler handlerBeforeStart = nullptr;

void HoldStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  (void)context;
  if (type == QtFatalMsg) {
    std::fputs(kNoDisplayText, stderr);
    std::fflush(stderr);
    std::_Exit(2);
  }
  heldStartMessages.emplace_back(type, message);
}

void ReleaseStartMessages() {
  qInstallMessageHandler(handlerBeforeStart);
  for (const auto& [type, message] : heldStartMessages) {
    if (handlerBeforeStart != nullptr) {
      handlerBeforeStart(type, QMessageLogContext(), message);
    } else {
      std::fprintf(stderr, "%s\n", qPrintable(message));
    }
  }
  heldStartMessages.clear();
}

int Run(int argc, char** argv) {
  // Answered before Qt opens the display, so that they work without one (over
  // ssh, in a package check, in a script).
  for (int i = 1; i < argc; ++i) {
    const bool version = std::strcmp(argv[i], "--version") == 0;
    if (version || std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      const QByteArray text = version ? QByteArray("velmora ") + velmora::kVelmoraVersion + '\n' : QByteArray(kHelpText);
      velmora::Expected<void> written = velmora::WriteStandardOutput(stdout, text);
      if (written) written = velmora::FinishStandardOutput(stdout, true);
      if (!written) {
        std::fprintf(stderr, "velmora: %s\n", written.message().toLocal8Bit().constData());
        return 2;
      }
      return 0;
    }
  }

  handlerBeforeStart = qInstallMessageHandler(HoldStartMessage);
  QApplication app(argc, argv);
  ReleaseStartMessages();
  // The first start makes the user's data folder and gives it the sample
  // tables, whichever window is opened first.
  (void)velmora::ProgramFolder();
  QApplication::setApplicationName(QStringLiteral("Velmora"));
  velmora::ApplyProgramFont(app);
  QApplication::setWindowIcon(velmora::ProgramIcon());

  velmora::StartWindow start;
  velmora::AddProgramWindowButtons(start);
  velmora::InstallFileHandOff();
  start.show();
  // What QApplication left of the arguments, as bytes.
  const QStringList files = velmora::ArgumentFiles(std::vector<QByteArray>(argv + 1, argv + argc));
  if (!files.isEmpty()) velmora::OpenFiles(files);
  return QApplication::exec();
}

}  // namespace

// Out of memory, the program ends with a message on standard error and
// status 2 rather than an abort; a result file being written is dropped, so
// the earlier one stays.
int main(int argc, char** argv) {
  if (!velmora::KeepStandardDescriptorsTaken()) return 2;
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs(velmora::kOutOfMemoryText, stderr);
    std::fputs("\n", stderr);
    return 2;
  }
}
