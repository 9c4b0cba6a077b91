#pragma once

// What the run window writes: every file whole or not at all, through the
// one file replacement (WriteWholeFile), so a failed export leaves the
// earlier file as it was.

#include "file_replacement.h"

#include <QString>

namespace velmora::runview {

// A file name made of a title: the characters no file name can hold become
// "_", and an empty title becomes fallback.
QString FileNameOf(const QString& title, const QString& fallback);

}  // namespace velmora::runview
