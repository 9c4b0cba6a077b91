#pragma once

// Standard input, output and error as both programs keep them: their
// descriptors taken before anything else is opened, and every write to
// standard output checked, up to the last flush.

#include "expected.h"

#include <QByteArrayView>

#include <cstdio>

namespace velmora {

// Descriptors 0, 1 and 2 that are closed get /dev/null, opened for reading
// only: a file opened later can then never take one of them (a result file
// as descriptor 2 would receive the progress lines), while a write to a
// closed standard output still fails as it would have, with EBADF. A write
// past the size limit of the process (ulimit -f) then fails too ("File too
// large") instead of killing the process without a word. Called first thing
// in main; false when /dev/null could not be opened.
bool KeepStandardDescriptorsTaken();

// Writes and flushes. The failure names standard output and the system's
// reason ("No space left on device").
Expected<void> WriteStandardOutput(std::FILE* stream, QByteArrayView bytes);

// Flushes what the stream still holds and tells whether any write to it
// failed; close also closes it, which is where some file systems report
// their errors. For the end of a run.
Expected<void> FinishStandardOutput(std::FILE* stream, bool close = false);

QString StandardOutputFailureMessage(int error);

}  // namespace velmora
