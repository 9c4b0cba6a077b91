#include "combination_window.h"

#include "combination_request.h"
#include "combinations.h"
#include "conversions.h"
#include "message_box.h"
#include "program_folder.h"
#include "text_files.h"
#include "twips.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace velmora {
namespace {

const QString kIdleCaption = QStringLiteral("处理");
const QString kRunningCaption = QStringLiteral("停止");

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                  int height) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setAutoFillBackground(true);  // opaque, as every label of the program
  PlaceInTwips(label, left, top, width, height);
  return label;
}

QLineEdit* MakeTextBox(QWidget* parent, const char* name, const QString& text, int left, int top, int width,
                       int height) {
  auto* box = new QLineEdit(text, parent);
  box->setObjectName(QString::fromLatin1(name));
  PlaceInTwips(box, left, top, width, height);
  return box;
}

}  // namespace

CombinationWindow::CombinationWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("Form3"));
  setWindowTitle(QStringLiteral("Form3"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  // Sizable: the client size is where the window starts, not a limit.
  resize(TwipsToPixels(this, 7395), TwipsToPixels(this, 5340));

  Label5 = MakeLabel(this, "Label5", QStringLiteral("结果数"), 1080, 1080, 855, 255);
  Label1 = MakeLabel(this, "Label1", QStringLiteral("Label1"), 2040, 1080, 975, 255);
  Label3 = MakeLabel(this, "Label3", QStringLiteral("数字总数"), 3960, 1200, 975, 375);
  Text1 = MakeTextBox(this, "Text1", QStringLiteral("Text1"), 4920, 1200, 1335, 375);
  Label6 = MakeLabel(this, "Label6", QStringLiteral("组合数"), 1080, 1680, 855, 255);
  Label2 = MakeLabel(this, "Label2", QStringLiteral("Label2"), 2040, 1680, 975, 255);
  Label4 = MakeLabel(this, "Label4", QStringLiteral("取的个数"), 3960, 1800, 975, 255);
  Text2 = MakeTextBox(this, "Text2", QStringLiteral("Text2"), 4920, 1800, 1335, 375);
  Command1 = new QPushButton(QStringLiteral("Command1"), this);
  Command1->setObjectName(QStringLiteral("Command1"));
  PlaceInTwips(Command1, 3000, 3000, 1335, 495);

  setTabOrder(Text1, Text2);
  setTabOrder(Text2, Command1);
  Text1->setFocus();

  connect(Command1, &QPushButton::clicked, this, &CombinationWindow::Command1Click);

  // Load.
  numberPool_ = kNumberPool;
  Command1->setText(kIdleCaption);
  // Joined through the separator rule: a bare "\1.txt" after the folder
  // would not name a file in it on every platform.
  resultFilePath_ = ProgramFile(QStringLiteral("1.txt"));
}

void CombinationWindow::closeEvent(QCloseEvent* event) {
  stopRequested_ = true;
  if (running_ && testAttribute(Qt::WA_DeleteOnClose)) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    deleteAfterRun_ = true;
  }
  event->accept();
}

void CombinationWindow::Command1Click() {
  // The button's caption is the rule here: while it reads anything but
  // "处理" a click only asks the run to stop.
  if (Command1->text() != kIdleCaption) {
    stopRequested_ = true;
    return;
  }
  if (running_) return;  // never a second run inside the first
  Run();
}

void CombinationWindow::Run() {
  const auto request = ReadCombinationRequest(Text1->text(), Text2->text(), numberPool_.size());
  if (!request) {
    ShowMessage(this, request.message());
    return;
  }

  // Opened before anything is shown, so that a folder that cannot be
  // written leaves the window as it was.
  ResultFileWriter file(resultFilePath_);
  if (const Expected<void> opened = file.Open(); !opened) {
    ShowMessage(this, opened.message());
    return;
  }

  Label2->setText(PlainNumberText(request->count));
  // A monotonic clock: a run across midnight still shows a positive figure.
  QElapsedTimer clock;
  clock.start();
  stopRequested_ = false;
  Command1->setText(kRunningCaption);
  running_ = true;
  linesWritten_ = 0;

  CombinationListing listing(
      numberPool_, request->totalNumbers, request->pickCount, stopRequested_,
      [&file](QStringView line) { file.Write(line); },
      [this](std::int32_t linesWritten) {
        Label1->setText(PlainNumberText(linesWritten));
        QCoreApplication::processEvents();
      });
  listing.ListCombinations(1, 1);
  linesWritten_ = listing.LinesWritten();

  // A stopped run keeps the lines written so far; only a failed write keeps
  // the earlier file.
  const Expected<void> committed = file.Commit();
  running_ = false;
  Command1->setText(kIdleCaption);
  if (!committed) {
    ShowMessage(this, committed.message());
  } else {
    Label1->setText(PlainNumberText(linesWritten_));
    const float seconds = static_cast<float>(clock.nsecsElapsed()) / 1e9f;
    setWindowTitle(PlainNumberText(seconds));
  }
  if (deleteAfterRun_) deleteLater();
}

}  // namespace velmora
