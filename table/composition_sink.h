#pragma once

// Where a composition search puts its lines: the result file and the output
// box, in the order in which it finds the fits.

#include "text_files.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <atomic>
#include <cstddef>

namespace velmora {

class CompositionSink {
 public:
  virtual ~CompositionSink() = default;
  // One line of 1.txt: the terms of all rows joined by TAB, then CR LF,
  // already encoded in the system's locale encoding.
  virtual void ResultLine(QByteArrayView line) = 0;
  // One line of the output box: the observed piece, a blank, the composition
  // text, then CR LF.
  virtual void OutputLine(QStringView line) = 0;
  // A sink that keeps the output lines as UTF-8 (the command line) says so,
  // and then gets each line as UTF-8 bytes, CR LF included, in place of
  // OutputLine: the search builds them so, without a conversion per line.
  virtual bool TakesUtf8Output() const { return false; }
  virtual void OutputLineUtf8(QByteArrayView line) { OutputLine(QString::fromUtf8(line)); }
  // A sink that writes the output lines to a stream (standard output) says
  // so, and then gets them in place of both forms above as blocks of whole
  // lines in UTF-8, each line ending in LF alone, about kOutputBlockBytes at
  // a time or more (a part of the walk that other threads made) and the rest
  // as the search ends: one write per block, and no call per line.
  virtual bool TakesOutputBlocks() const { return false; }
  virtual void OutputBlock(QByteArrayView lines) { static_cast<void>(lines); }
  // The same for a block the search no longer needs: the sink may keep its
  // storage and leave other storage, emptied, in its place.
  virtual void TakeOutputBlock(QByteArray& lines) {
    OutputBlock(lines);
    lines.resize(0);
  }
  // Called after blocks whose lines have waited a while (a sparse
  // listing): a sink that gathers blocks into fewer writes writes what it
  // holds now.
  virtual void OutputDue() {}
  // A sink that keeps no result line (a run without a result file) says so:
  // the search then only counts them.
  virtual bool TakesResultLines() const { return true; }

  // The size of the blocks of output lines.
  static constexpr std::size_t kOutputBlockBytes = std::size_t{256} << 10;
};

// Result lines straight into the result file writer, whose one buffer turns
// millions of lines into one write per block. The output lines are left to
// the caller: the window lists them, the command line prints them.
//
// Given the search's stop flag, the first write that fails (a full disk)
// stops the search: nothing found after it could be kept.
class ResultFileSink : public CompositionSink {
 public:
  explicit ResultFileSink(ResultFileWriter& writer, std::atomic<bool>* stop = nullptr)
      : writer_(writer), stop_(stop) {}
  void ResultLine(QByteArrayView line) override {
    writer_.WriteEncoded(line);
    if (writer_.failed() && stop_) stop_->store(true, std::memory_order_relaxed);
  }

 private:
  ResultFileWriter& writer_;
  std::atomic<bool>* stop_;
};

}  // namespace velmora
