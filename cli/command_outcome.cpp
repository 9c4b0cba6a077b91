#include "command_outcome.h"

#include "option_names.h"

namespace velmora::cli {
namespace {

void PrintLines(std::FILE* stream, const QStringList& lines, const std::string& prefix = {}) {
  for (const QString& line : lines) {
    const QByteArray bytes = QByteArray::fromStdString(prefix) + line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
  }
  std::fflush(stream);
}

}  // namespace

CommandOutcome Refusal(const QString& message) {
  CommandOutcome outcome;
  outcome.exitStatus = kExitRefused;
  outcome.messageLines.append(NameTheOptions(message));
  return outcome;
}

int DeliverOutcome(CommandOutcome outcome, std::FILE* out, std::FILE* err, const std::string& errorPrefix) {
  if (outcome.exitStatus != kExitCompleted && outcome.exitStatus != kExitPartial) {
    if (outcome.resultFile) outcome.resultFile->Cancel();
    // A streamed run that failed late: what it found goes out before the
    // message, which says what it was cut short by.
    if (outcome.output.streaming()) (void)outcome.output.WriteTo(out);
    PrintLines(err, outcome.messageLines, errorPrefix);
    return outcome.exitStatus;
  }
  // A streamed block that failed on its way counts before the result file
  // is put in place.
  if (const Expected<void>& held = outcome.output.Settle(); !held) {
    PrintLines(err, {held.message()}, errorPrefix);
    return kExitRefused;  // the result file is dropped with the outcome
  }
  // A result file that is standard output ("-") follows the printed lines,
  // in the order the run gives them without one (the count of combos, then
  // the combinations); a real file is put in place before anything is printed.
  const bool resultIsOutput = outcome.resultFile && outcome.resultFile->path() == QStringLiteral("-");
  if (outcome.resultFile && !resultIsOutput) {
    if (const Expected<void> committed = outcome.resultFile->Commit(); !committed) {
      PrintLines(err, {committed.message()}, errorPrefix);
      return kExitRefused;
    }
  }
  if (const Expected<void> written = outcome.output.WriteTo(out); !written) {
    PrintLines(err, {written.message()}, errorPrefix);
    return kExitRefused;
  }
  if (resultIsOutput) {
    std::fflush(out);
    if (const Expected<void> committed = outcome.resultFile->Commit(); !committed) {
      PrintLines(err, {committed.message()}, errorPrefix);
      return kExitRefused;
    }
  }
  // What a partial run left out is a complaint, said as one.
  PrintLines(err, outcome.messageLines, outcome.exitStatus == kExitPartial ? errorPrefix : std::string());
  return outcome.exitStatus;
}

}  // namespace velmora::cli
