// Go of the table-driven window over texts: prepare as the window does,
// search, report.

#include "table_steps.h"

#include "composition_search.h"
#include "go.h"
#include "jobs_option.h"
#include "message_texts.h"
#include "ordered_work.h"
#include "search_progress.h"
#include "text_files.h"

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace velmora::cli {
namespace {

constexpr int kMostSearchWorkers = 8;

// A long listing is walked on several cores, in the lines and order of
// one; two are left to the thread that hands the lines on and the one that
// writes them, and past eight more threads only take time from those two.
int MachineSearchWorkers() { return std::clamp(MachineCores() - 2, 1, kMostSearchWorkers); }

// The lines of txtOutput go to standard output, in blocks as the search
// gathers them; the lines of 1.txt go to the result file, through the same
// sink as the window's, when one was asked for, and are not even made
// otherwise. The search stops when the output can no longer be written.
class CommandSink : public ResultFileSink {
 public:
  CommandSink(CommandOutcome& outcome, ResultFileWriter* writer, const GoSettings& settings, std::atomic<bool>& stop)
      : ResultFileSink(writer ? *writer : placeholder_, &stop),
        outcome_(outcome),
        writesResult_(writer != nullptr),
        // A result on standard output takes the place of the listed lines.
        listsOutput_(!settings.resultPath || *settings.resultPath != "-"),
        stop_(stop) {}

  bool TakesResultLines() const override { return writesResult_; }
  void OutputLine(QStringView line) override {
    if (!listsOutput_) return;
    outcome_.AddOutputLine(line);
    if (!outcome_.output.state()) stop_.store(true, std::memory_order_relaxed);
  }
  // Standard output is UTF-8 with LF line ends: the search hands over its
  // bytes as they are, many lines at a time.
  bool TakesOutputBlocks() const override { return true; }
  void OutputBlock(QByteArrayView lines) override {
    if (!listsOutput_) return;
    outcome_.output.AddUtf8Lines(lines);
    if (!outcome_.output.state()) stop_.store(true, std::memory_order_relaxed);
  }
  void TakeOutputBlock(QByteArray& lines) override {
    if (!listsOutput_) return;
    outcome_.output.TakeUtf8Lines(lines);
    if (!outcome_.output.state()) stop_.store(true, std::memory_order_relaxed);
  }
  void OutputDue() override {
    if (!listsOutput_) return;
    outcome_.output.WriteHeld();
    if (!outcome_.output.state()) stop_.store(true, std::memory_order_relaxed);
  }

 private:
  ResultFileWriter placeholder_{QString()};  // never opened: a run without a result file
  CommandOutcome& outcome_;
  bool writesResult_;
  bool listsOutput_;
  std::atomic<bool>& stop_;
};

QString MaxResultsRefusal(const GoSettings& settings, bool streamed) {
  const QString kept = settings.resultPath && *settings.resultPath != "-"
                           ? QStringLiteral("%1 was not replaced and keeps its earlier contents")
                                 .arg(ArgumentFileName(*settings.resultPath).shown())
                       : streamed ? QStringLiteral("the lines of the fits before them were listed")
                                  : QStringLiteral("nothing was written");
  return QStringLiteral("The search finds more than %1 fits (--max-results %1), so it was stopped before writing "
                        "beyond them; %2.")
      .arg(*settings.maxResults)
      .arg(kept);
}

// A line on standard error that shows how far a long search has come: on a
// terminal rewritten in place and wiped at the end, elsewhere (--progress
// into a log) a line of its own each second. A search that ends within a
// moment shows none, so quick runs do not flicker.
class ProgressLine {
 public:
  ProgressLine(std::FILE* stream, bool inPlace) : stream_(stream), inPlace_(inPlace) { clock_.start(); }
  ~ProgressLine() {
    if (shown_ && inPlace_) {
      std::fprintf(stream_, "\r%*s\r", static_cast<int>(width_), "");
      std::fflush(stream_);
    }
  }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // The size of what was written so far shows a run that fills a disk.
  void Show(const SearchProgress& progress, qint64 bytes) {
    const qint64 elapsed = clock_.elapsed();
    if (elapsed < kQuietMilliseconds) return;
    if (shown_ && elapsed - shownAt_ < (inPlace_ ? kTerminalEveryMilliseconds : kLogEveryMilliseconds)) return;
    const QByteArray text = QStringLiteral("Searching: %1, %2 written")
                                .arg(SearchProgressText(progress, elapsed), ByteSizeText(bytes))
                                .toLocal8Bit();
    if (inPlace_) {
      // Blanks over the end of a longer line before it.
      const int pad = static_cast<int>(std::max<qsizetype>(0, static_cast<qsizetype>(width_) - text.size()));
      std::fprintf(stream_, "\r%s%*s", text.constData(), pad, "");
      width_ = std::max<std::size_t>(width_, static_cast<std::size_t>(text.size()));
    } else {
      std::fprintf(stream_, "%s\n", text.constData());
    }
    std::fflush(stream_);
    shown_ = true;
    shownAt_ = elapsed;
  }

 private:
  static constexpr qint64 kQuietMilliseconds = 500;
  // A few times a second on a terminal; a log gets a line a second.
  static constexpr qint64 kTerminalEveryMilliseconds = 250;
  static constexpr qint64 kLogEveryMilliseconds = 1000;
  std::FILE* stream_;
  bool inPlace_;
  QElapsedTimer clock_;
  bool shown_ = false;
  qint64 shownAt_ = 0;
  std::size_t width_ = 0;
};

}  // namespace

std::optional<Failure> GoInto(const GoSettings& settings, const QString& parentIonText, const QString& adductIonText,
                              const RunContext& context, CommandOutcome& outcome) {
  GoTexts texts;
  texts.mode = IsPositiveMode(settings.mode) ? IonMode::Positive : IonMode::Negative;
  texts.parentIonText = parentIonText;
  texts.adductIonText = adductIonText;
  if (settings.chargeText) texts.chargeNumText = ArgumentText(*settings.chargeText);
  texts.maxMText = ArgumentText(settings.maxMText);
  texts.maxTypeText = ArgumentText(settings.maxTypeText);
  if (settings.tablePath) texts.tablePath = ArgumentPath(*settings.tablePath);
  // Prepared before the result file is opened, as Go reads its boxes first.
  const Expected<GoRequest> request = PrepareGo(texts);
  if (!request) return request.failure();

  if (settings.resultPath) {
    outcome.resultFile = std::make_unique<ResultFileWriter>(ArgumentFileName(*settings.resultPath));
    if (const Expected<void> opened = outcome.resultFile->Open(); !opened) return opened.failure();
    for (const QString& leftover : outcome.resultFile->leftovers()) {
      outcome.messageLines.append(QStringLiteral("%1 is the temporary file of another run of this result: one that "
                                                 "was killed, or one still at work; remove it once no run writes it")
                                      .arg(leftover));
    }
  }

  // Every input is checked: the listed lines may go out as they are found.
  const bool resultIsOutput = settings.resultPath && *settings.resultPath == "-";
  if (settings.streamOutput && context.output && !resultIsOutput) {
    if (const Expected<void> streamed = outcome.output.Stream(context.output); !streamed) return streamed.failure();
  }

  std::atomic<bool> stop{false};
  CommandSink sink(outcome, outcome.resultFile.get(), settings, stop);
  std::unique_ptr<ProgressLine> progress;
  SearchOptions options;
  options.stop = &stop;
  // The fits are counted against --max-results, and the search is stopped
  // at the first fit beyond it, before it is written.
  options.maxFits = settings.maxResults;
  // --jobs holds the walk to fewer threads, never to more; one walks on
  // this thread alone.
  options.workers = std::min(settings.jobs.value_or(kMostJobs), MachineSearchWorkers());
  std::FILE* progressStream = context.progress ? context.progress : settings.progress ? context.error : nullptr;
  if (progressStream) {
    progress = std::make_unique<ProgressLine>(progressStream, context.progress != nullptr);
    options.progress = [line = progress.get(), file = outcome.resultFile.get()](const SearchProgress& done) {
      line->Show(done, file ? file->size() : 0);
    };
  }
  const SearchSummary summary = SearchCompositions(request->table, request->inputs, sink, options);
  progress.reset();
  // A stopped run keeps the old result file: the outcome drops it unwritten.
  if (summary.overLimit) return Failure{MaxResultsRefusal(settings, outcome.output.streaming()), FailureKind::kRefused};
  if (outcome.resultFile && outcome.resultFile->failed()) return outcome.resultFile->Commit().failure();
  outcome.messageLines.append(StatusText(summary.resultCount));
  return std::nullopt;
}

CommandOutcome Go(const GoSettings& settings, const QString& parentIonText, const QString& adductIonText,
                  const RunContext& context) {
  CommandOutcome outcome;
  if (const std::optional<Failure> refused = GoInto(settings, parentIonText, adductIonText, context, outcome)) {
    CommandOutcome refusal = Refusal(refused->message);
    // Lines streamed before the failure stand; the rest of them follow.
    if (outcome.output.streaming()) refusal.output = std::move(outcome.output);
    return refusal;
  }
  return outcome;
}

std::string SearchOutputHelp() {
  return "Prints the lines that the window lists in its output box, one per line: the observed mass, a blank and "
         "the composition, such as 323 [1M+1Na]+1. The status text (\" N results!\") goes to standard error. "
         "A long search shows its progress on standard error when that is a terminal (or with --progress): the "
         "share done, the fits so far, the time left and the size written.";
}

void AddSearchJobsOption(CLI::App& command, std::string& jobs) {
  AddJobsOptionWithDefault(command, jobs,
                           "the machine's cores less two, at least 1 and at most " +
                               std::to_string(kMostSearchWorkers) +
                               "; a larger number walks on no more threads than that. With 1 the search walks on "
                               "its own thread alone.");
}

Expected<void> SearchJobs(const std::string& jobs, GoSettings& settings) {
  const Expected<int> count = JobsOrDefault(jobs, MachineSearchWorkers());
  if (!count) return count.failure();
  settings.jobs = *count;
  return {};
}

void AddGoOptions(CLI::App& command, GoSettings& settings, const std::string& chargeExample) {
  command.add_option("--table", settings.tablePath,
                     "The species table file, or - for standard input; by default positive.txt or negative.txt, by "
                     "mode, in the program folder.")
      ->type_name(kFileTypeName);
  command.add_option("--max-m", settings.maxMText, "The Max M box: the highest count of the molecule M.")
      ->capture_default_str()
      ->type_name("TEXT");
  command.add_option("--charge", settings.chargeText,
                     "The charge number box: the total charge that a listed composition carries, which is the "
                     "charge of each species times its count, added up over the composition (M has none). By "
                     "default 1 in positive mode and -1 in negative mode. Example: " + chargeExample)
      ->type_name("TEXT");
  command.add_option("--max-type", settings.maxTypeText,
                     "The Max Type box: the most adduct species a listed composition holds besides M.")
      ->capture_default_str()
      ->type_name("TEXT");
  command.add_option("--result", settings.resultPath,
                     "Write every fit to this file, byte for byte as the window writes 1.txt, replacing it whole "
                     "only when the run succeeds. Without it no file is written. Only a regular file, or a new "
                     "one, is replaced; a symbolic link is followed to its file. - writes the fits to standard "
                     "output in place of the listed lines.")
      ->type_name(kFileTypeName);
  command.add_flag("--progress", settings.progress,
                   "Show the progress on standard error also when it is not a terminal, a line a second.");
  command.add_option("--max-results", settings.maxResults,
                     "The most fits the run may find; a run that finds more is refused with status 2 before it "
                     "writes beyond them, and the result file keeps its earlier contents. Unlimited by default.")
      ->check(CLI::Validator(
          [](std::string& text) -> std::string {
            const bool whole = !text.empty() && text.size() <= 18 &&
                               std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
            return whole ? std::string() : "a count of fits is a whole number from 0 up, not \"" + text + "\"";
          },
          std::string()))
      ->type_name("COUNT");
}

}  // namespace velmora::cli
