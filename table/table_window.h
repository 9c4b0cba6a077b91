#pragma once

// TableWindow, the table-driven adduct calculator: every input and output of
// the search behind Go and of the spectrum reader behind Paste MS, the choice
// of the ion mode, and the editor launch for the two species tables.
//
// The window's code stands in three files by job: this one's
// table_window.cpp (the controls, the ion modes, the editor launch and the
// credit), table_window_go.cpp (Go: the search, 1.txt, txtOutput, lbStatus)
// and table_window_paste.cpp (Paste MS and files dropped on the window).

#include "paste_text_reader.h"
#include "species_table.h"

#include <QWidget>

#include <optional>

class QCloseEvent;
class QIcon;
class QComboBox;
class QDragEnterEvent;
class QDropEvent;
class QEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QShowEvent;

namespace velmora {

// The table-driven window's icon, which is also the program's.
QIcon ProgramIcon();

// The tip of Go: where it writes every fit.
QString GoToolTip(const QString& resultPath);

class TableWindow : public QWidget {
  Q_OBJECT

 public:
  explicit TableWindow(QWidget* parent = nullptr);

  // True from the moment a Go search is counting through its compositions
  // until it ends: what waits on a running search (a test that closes the
  // window mid-search) waits on this, never on a time.
  bool IsSearching() const;
  // True from a drop of a spectrum file of another format (MGF, mzML, ...)
  // until its spectrum is in the boxes or refused: its reading runs on a
  // thread of its own. Tests wait on this, never on a time.
  bool IsReadingSpectrumFile() const { return spectrumFileRun_ != nullptr; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // table_window_go.cpp: stops a running search before the window goes.
  void closeEvent(QCloseEvent* event) override;
  // table_window_paste.cpp: a spectrum text file dropped on the window.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private slots:
  void RunGo();          // cmdRefresh clicked; table_window_go.cpp
  void PasteSpectrum();  // cmdPaste clicked; table_window_paste.cpp

 private:
  void CreateControls();
  void SetTabOrder();
  // The mode rule on the two option buttons as they stand now.
  void ApplyIonModeToWindow();
  // The ion mode that the option buttons show; none when neither or both
  // are on (never after load).
  std::optional<IonMode> CurrentIonMode() const;
  void OpenTableInEditor(IonMode mode);
  void ShowCredit();

  // Controls, named as in the window definition (their objectNames too).
  QPlainTextEdit* txtOutput = nullptr;
  QGroupBox* Frame2 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QComboBox* cbParentMS = nullptr;
  QLabel* Label4 = nullptr;
  QLineEdit* txtAdductIon = nullptr;
  QLineEdit* txtMRI = nullptr;
  QLineEdit* txtMRII = nullptr;
  QPushButton* cmdPaste = nullptr;
  QGroupBox* Frame1 = nullptr;
  QRadioButton* optPositive = nullptr;
  QRadioButton* optNegative = nullptr;
  QLabel* Label5 = nullptr;
  QLineEdit* txtChargeNum = nullptr;
  QLabel* Label6 = nullptr;
  QLineEdit* txtMaxM = nullptr;
  QLabel* Label3 = nullptr;
  QLineEdit* txtMaxType = nullptr;
  QLabel* lbStatus = nullptr;
  QPushButton* cmdRefresh = nullptr;

  bool placedOnScreen_ = false;

  // Go: search state (table_window_go.cpp)
  // The search of one click runs on a thread of its own, over the table and
  // the texts taken at the click; the window polls it for listed lines and
  // progress. A child of the window, so that it is stopped before it goes.
  class GoRun;
  GoRun* goRun_ = nullptr;
  std::int64_t resultCount_ = 0;  // the results listed by the latest Go
  // While a search runs nothing may change its inputs.
  void LockGoInputs(bool locked);
  void PollGoRun();
  void FinishGoRun();
  bool dropsAcceptedBeforeGo_ = true;

  // Paste MS (table_window_paste.cpp)
  // The paste proper, shared by the clipboard and a dropped file: a spectrum
  // text into cbParentMS and txtAdductIon, or a message and no change. source
  // names the file in the reader's messages; empty for the clipboard.
  void ReadSpectrumIntoWindow(const QString& text, const QString& source);
  // The boxes as Paste MS leaves them after a reading.
  void ShowPasteTextReading(const PasteTextReading& reading);
  // A file of another format: its spectra listed off the window's thread,
  // one chosen when there are several, read, then Paste MS's rule on its
  // peaks. cmdPaste and Go wait meanwhile; a failure is a message and no change.
  class SpectrumFileRun;
  SpectrumFileRun* spectrumFileRun_ = nullptr;  // a child of the window: joined before it goes
  void ReadSpectrumFileIntoWindow(const QString& path);
  void ReadChosenSpectrum(const QString& path, int index);
  void EndSpectrumFileRun(const QString& message);
};

}  // namespace velmora
