#pragma once

// Files the user opens in one window that another window shows: an LC-MS
// run opened in the spectrum window goes to the run window, a file of
// separate spectra opened in the run window to the spectrum window. The
// program installs the one rule of which file goes where; without it (a
// window on its own, as its tests make it) every file stays where it was
// opened.

#include <QStringList>

#include <functional>

namespace velmora {

enum class FileWindow { kSpectrum, kRun };

// Sends on the files that belong in another window than `here` and gives
// back the ones `here` opens itself, in their order.
QStringList HandOffFiles(const QStringList& files, FileWindow here);

using FileHandOff = std::function<QStringList(const QStringList& files, FileWindow here)>;
void SetFileHandOff(FileHandOff handOff);  // empty: every file stays

}  // namespace velmora
