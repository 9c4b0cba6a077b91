#pragma once

// Replacing a result file whole: the new contents go to a temporary file
// beside the old one and take its place by one rename, so a run that fails,
// is stopped or is killed leaves the earlier file as it was.
//
// What a path may name is checked before anything is written: only a
// regular file, or a file that does not exist yet, is replaced. A device
// node, FIFO, socket or folder is refused, since putting a regular file in
// its place would destroy it (as root, "/dev/null" would no longer be the
// null device). A symbolic link is followed to the file it finally names,
// and that file is replaced while the link stays; a link that leads nowhere
// or round in a loop is refused. "-" is standard output.
//
// The temporary file is "NAME.velmora-" and eight random letters, the name
// cut short where the whole would pass the folder's limit of a name. A run
// ended by SIGTERM, SIGINT, SIGHUP or SIGQUIT removes it first; a file grown
// past the size limit of the process (ulimit -f) is a failed write.

#include "expected.h"
#include "file_name.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace velmora {

// An anonymous file in a folder (the system's temporary folder by default):
// it has no name from the start, so nothing is left behind when the process
// ends, however it ends. Holds output until a run has succeeded.
class SpoolFile {
 public:
  SpoolFile() = default;
  ~SpoolFile();
  SpoolFile(const SpoolFile&) = delete;
  SpoolFile& operator=(const SpoolFile&) = delete;

  // The failure names the folder, which exists, and the system's reason.
  Expected<void> Open(const QString& folder = QString());
  // False once a write has failed; the failure is kept.
  bool Write(const char* data, qsizetype size);
  const Expected<void>& state() const { return state_; }
  qint64 size() const { return size_; }
  // Copies everything written to the descriptor; where names it in the
  // failure ("standard output").
  Expected<void> CopyTo(int descriptor, const QString& where);
  bool isOpen() const { return fd_ >= 0; }
  // Drops the file and what it held.
  void Close();

 private:
  int fd_ = -1;
  QString folder_;
  qint64 size_ = 0;
  Expected<void> state_;
};

// Where a result path leads, once its symbolic links are followed.
struct ReplacementTarget {
  bool standardOutput = false;  // the path "-"
  QString path;                 // as given, for messages (FileName::shown)
  QByteArray finalPath;         // the file that is replaced
  bool exists = false;          // a regular file is there now
  mode_t mode = 0;              // of the existing file
  uid_t owner = 0;
  gid_t group = 0;
};

// Follows the path's links and refuses what may not be replaced, with a
// message that names the path and what it is.
Expected<ReplacementTarget> ResolveReplacementTarget(const FileName& name);

class FileReplacement {
 public:
  FileReplacement() = default;
  ~FileReplacement();  // an uncommitted replacement is thrown away
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Checks the path and creates the temporary file. Failures name the path
  // as given (never the temporary file) and the system's reason.
  Expected<void> Open(const FileName& name);
  // Appends bytes; false once a write has failed (the first failure is
  // kept, and later writes are dropped).
  bool Write(const char* data, qsizetype size);
  const Expected<void>& state() const { return state_; }
  // Bytes written so far.
  qint64 size() const;
  // Puts the new contents in place: the existing file's permission bits and
  // (where the process may set them) owner and group are carried over, the
  // data reach the disk, then one rename replaces the old file.
  Expected<void> Commit();
  // Drops what was written; the old file stays.
  void Cancel();
  bool isOpen() const { return fd_ >= 0 || spool_.isOpen(); }
  // After Open: the temporary files of other runs of this result beside it,
  // by path. A run killed outright (kill -9) leaves its own behind; so may
  // another run still at work.
  const QStringList& leftovers() const { return leftovers_; }

 private:
  ReplacementTarget target_;
  QStringList leftovers_;
  int fd_ = -1;
  QByteArray temporaryPath_;
  qint64 size_ = 0;
  int slot_ = -1;  // where the signal handler finds the temporary file
  SpoolFile spool_;  // for standard output
  Expected<void> state_;
  void Fail(int error);
};

// The start of the temporary name of a result named base in the folder: the
// name, cut where it must be so that the whole name with its eight random
// letters stays within the folder's limit, and ".velmora-".
QByteArray TemporaryNamePrefix(const QByteArray& base, const QByteArray& folder);

// The whole of a result held in memory (an export of a window) put in the
// file's place at once, by the rules above. The failure names the path and
// the reason.
Expected<void> WriteWholeFile(const FileName& name, QByteArrayView bytes);

}  // namespace velmora
