#include "file_hand_off.h"

#include <utility>

namespace velmora {
namespace {

FileHandOff& Installed() {
  static FileHandOff handOff;
  return handOff;
}

}  // namespace

QStringList HandOffFiles(const QStringList& files, FileWindow here) {
  const FileHandOff& handOff = Installed();
  return handOff ? handOff(files, here) : files;
}

void SetFileHandOff(FileHandOff handOff) { Installed() = std::move(handOff); }

}  // namespace velmora
