#pragma once

// Standard output held back until the run has succeeded, so that a refused
// run prints nothing: in memory while it is small, then in a temporary file,
// so that a search with millions of listed lines does not fill the memory.

#include "expected.h"

#include <QByteArray>
#include <QStringView>
#include <QTemporaryFile>

#include <cstdio>
#include <memory>
#include <optional>

namespace velmora::cli {

class HeldOutput {
 public:
  static constexpr qsizetype kDefaultMemoryLimit = qsizetype{16} << 20;

  explicit HeldOutput(qsizetype memoryLimit = kDefaultMemoryLimit) : memoryLimit_(memoryLimit) {}

  // One line as UTF-8 with an LF; a CR LF at its end is dropped.
  void AddLine(QStringView line);

  // A temporary file that could not be written, once the output spilled.
  const std::optional<Failure>& failure() const { return failure_; }

  // Everything held, in order; the failure names the temporary file when it
  // could not be written or read back.
  std::optional<Failure> WriteTo(std::FILE* stream);

 private:
  qsizetype memoryLimit_;
  QByteArray memory_;
  std::unique_ptr<QTemporaryFile> spill_;
  std::optional<Failure> failure_;
  void Spill();
};

}  // namespace velmora::cli
