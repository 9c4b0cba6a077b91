// Go: the composition search over the species table of the current ion
// mode. Every fit goes to 1.txt, the fits within the type limit to
// txtOutput, the count to lbStatus. The search runs off the GUI thread, so
// the window keeps answering; its inputs are locked until it ends.
#include "table_window.h"

#include "background_work.h"
#include "composition_search.h"
#include "go.h"
#include "message_box.h"
#include "message_texts.h"
#include "program_folder.h"
#include "search_progress.h"
#include "text_files.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <new>
#include <optional>
#include <utility>

namespace velmora {
namespace {

// A search shorter than this shows no progress, only its result.
constexpr qint64 kProgressAfterMilliseconds = 500;
// The progress changes at most this often, so that it can be read.
constexpr qint64 kProgressEveryMilliseconds = 250;

// With the size of 1.txt so far: a search with an enormous result shows
// what it is doing to the disk.
QString ProgressText(const SearchProgress& progress, qint64 elapsedMilliseconds, qint64 resultBytes) {
  return QStringLiteral(" %1, 1.txt %2").arg(SearchProgressText(progress, elapsedMilliseconds), ByteSizeText(resultBytes));
}

}  // namespace

class TableWindow::GoRun : public QObject {
  // First, as the constructor fills them first.
  TableWindow* owner_;
  const GoRequest request_;

 public:
  GoRun(TableWindow* owner, GoRequest request, const QString& resultPath)
      : QObject(owner), owner_(owner), request_(std::move(request)), writer(resultPath) {
    // At every tick the window takes the listed lines.
    connect(&work_, &BackgroundWork::ticked, owner_, &TableWindow::PollGoRun);
    // This object is the context, so the call is dropped if the window has
    // gone meanwhile.
    connect(&work_, &BackgroundWork::finished, this, [owner = owner_, run = this] {
      if (owner->goRun_ == run) owner->FinishGoRun();
    });
  }

  // The window may go while the search still runs.
  ~GoRun() override { StopAndWait(); }

  void Start() {
    clock.start();
    work_.Start([this](WorkControl& control) { Search(control); });
  }

  void StopAndWait() { work_.StopAndWait(); }

  // The lines listed since the last call.
  QString TakeOutput() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(pendingOutput_, QString());
  }

  SearchProgress Progress() const {
    return {fraction_.load(std::memory_order_relaxed), fits_.load(std::memory_order_relaxed),
            listed_.load(std::memory_order_relaxed)};
  }
  qint64 ResultBytes() const { return resultBytes_.load(std::memory_order_relaxed); }
  // Set when the search ran out of memory.
  std::optional<QString> fault;
  // Set by the search's first progress report: a search with any choice of
  // counts makes it as it enters the enumeration.
  bool Entered() const { return entered_.load(); }

  ResultFileWriter writer;
  SearchSummary summary;  // read once the work has ended
  QElapsedTimer clock;
  qint64 progressShownAt = -kProgressEveryMilliseconds;

 private:
  class Sink : public ResultFileSink {
   public:
    Sink(ResultFileWriter& writer, GoRun& run, std::atomic<bool>& stop) : ResultFileSink(writer, &stop), run_(run) {}
    void ResultLine(QByteArrayView line) override {
      ResultFileSink::ResultLine(line);
      run_.resultBytes_.store(run_.writer.size(), std::memory_order_relaxed);
    }
    void OutputLine(QStringView line) override {
      std::lock_guard<std::mutex> lock(run_.mutex_);
      run_.pendingOutput_.append(line);
    }

   private:
    GoRun& run_;
  };

  void Search(WorkControl& control) {
    Sink sink(writer, *this, control.stopFlag());
    SearchOptions options;
    options.stop = &control.stopFlag();
    options.progress = [this](const SearchProgress& progress) {
      fraction_.store(progress.fraction, std::memory_order_relaxed);
      fits_.store(progress.fits, std::memory_order_relaxed);
      listed_.store(progress.listed, std::memory_order_relaxed);
      entered_.store(true);
    };
    try {
      summary = SearchCompositions(request_.table, request_.inputs, sink, options);
    } catch (const std::bad_alloc&) {
      // Off the GUI thread an escaping exception would end the program.
      summary.stopped = true;
      fault = OutOfMemoryMessage();
    }
  }

  std::atomic<double> fraction_{0};
  std::atomic<std::int64_t> fits_{0};
  std::atomic<std::int64_t> listed_{0};
  std::atomic<qint64> resultBytes_{0};
  std::atomic<bool> entered_{false};
  std::mutex mutex_;
  QString pendingOutput_;
  BackgroundWork work_;  // last: stopped and waited for before the rest goes
};

bool TableWindow::IsSearching() const { return goRun_ && goRun_->Entered(); }

void TableWindow::RunGo() {
  if (goRun_) return;
  cmdRefresh->setEnabled(false);
  txtOutput->clear();
  resultCount_ = 0;

  // The boxes are read once, here: the search works on what they held at
  // the click.
  GoTexts texts;
  texts.mode = CurrentIonMode().value_or(IonMode::Positive);
  texts.parentIonText = cbParentMS->currentText();
  texts.adductIonText = txtAdductIon->text();
  texts.chargeNumText = txtChargeNum->text();
  texts.maxMText = txtMaxM->text();
  texts.maxTypeText = txtMaxType->text();
  Expected<GoRequest> request = PrepareGo(texts);
  if (!request) {
    ShowMessage(this, request.message());
    cmdRefresh->setEnabled(true);
    return;
  }
  auto* run =
      new GoRun(this, std::move(request).value(), WithTrailingSeparator(ProgramFolder()) + QStringLiteral("1.txt"));
  if (const Expected<void> opened = run->writer.Open(); !opened) {
    delete run;
    ShowMessage(this, opened.message());
    cmdRefresh->setEnabled(true);
    return;
  }
  goRun_ = run;
  LockGoInputs(true);
  run->Start();
}

void TableWindow::LockGoInputs(bool locked) {
  for (QWidget* input : std::initializer_list<QWidget*>{cbParentMS, txtAdductIon, txtChargeNum, txtMaxM, txtMaxType,
                                                        optPositive, optNegative, cmdPaste}) {
    input->setEnabled(!locked);
  }
  // A dropped spectrum file would fill the boxes as Paste MS does.
  if (locked) {
    dropsAcceptedBeforeGo_ = acceptDrops();
    setAcceptDrops(false);
  } else {
    setAcceptDrops(dropsAcceptedBeforeGo_);
  }
}

void TableWindow::PollGoRun() {
  if (!goRun_) return;
  const QString lines = goRun_->TakeOutput();
  if (!lines.isEmpty()) {
    // Appended at the end, never by rewriting the whole text.
    QTextCursor cursor(txtOutput->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(lines);
  }
  const qint64 elapsed = goRun_->clock.elapsed();
  if (elapsed >= kProgressAfterMilliseconds && elapsed - goRun_->progressShownAt >= kProgressEveryMilliseconds) {
    goRun_->progressShownAt = elapsed;
    lbStatus->setText(ProgressText(goRun_->Progress(), elapsed, goRun_->ResultBytes()));
  }
}

void TableWindow::FinishGoRun() {
  if (!goRun_) return;
  GoRun* run = std::exchange(goRun_, nullptr);
  run->StopAndWait();
  const QString lines = run->TakeOutput();
  if (!lines.isEmpty()) {
    QTextCursor cursor(txtOutput->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(lines);
  }
  resultCount_ = run->summary.resultCount;

  QString message;
  if (run->fault || run->writer.failed()) {
    // Stopped out of memory or at the first write that failed: the earlier
    // file stays, and the message says why (the writer's has the system's
    // reason).
    message = run->fault ? *run->fault : run->writer.Commit().message();
    run->writer.Cancel();
    lbStatus->setText(StatusText(resultCount_) + QStringLiteral(" (1.txt not written)"));
  } else if (run->summary.stopped) {
    run->writer.Cancel();
    lbStatus->setText(StatusText(resultCount_) + QStringLiteral(" (search stopped)"));
    message = QStringLiteral("The search was stopped before it completed, so %1 was not replaced and keeps its "
                             "earlier contents.")
                  .arg(run->writer.path());
  } else if (const Expected<void> committed = run->writer.Commit(); !committed) {
    lbStatus->setText(StatusText(resultCount_) + QStringLiteral(" (1.txt not written)"));
    message = committed.message();
  } else {
    lbStatus->setText(StatusText(resultCount_));
  }
  run->deleteLater();
  LockGoInputs(false);
  cmdRefresh->setEnabled(true);
  if (!message.isEmpty()) ShowMessage(this, message);
}

void TableWindow::closeEvent(QCloseEvent* event) {
  if (goRun_) {
    goRun_->StopAndWait();
    FinishGoRun();
  }
  QWidget::closeEvent(event);
}

}  // namespace velmora
