#pragma once

// File names as the system takes them: bytes. Qt's file classes, and the
// field library, take names as text, and a name that is not text in the
// system's encoding (a byte 0xFF in a UTF-8 locale) comes out of the
// conversion as another name (U+FFFD, written back as EF BF BD): a run would
// read or replace an unrelated file. Such a name is kept as bytes up to the
// system call; as text it is only ever shown.

#include "expected.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QUrl>

namespace velmora {

// True when the bytes come back the same from their text, as every name
// typed or chosen in a dialog does.
bool IsTextFileName(QByteArrayView bytes);

// A file's name: the bytes of the system call and the text of messages.
class FileName {
 public:
  FileName() = default;
  // A name that is text (a window's, a test's): encoded as Qt encodes it.
  FileName(const QString& path);  // NOLINT(google-explicit-constructor): every text is a name
  // A name from the command line, as given.
  static FileName FromBytes(QByteArray bytes);

  const QByteArray& bytes() const { return bytes_; }
  // For messages and for the names in outputs; for a name that is not text,
  // each byte that is not text shows as U+FFFD.
  const QString& shown() const { return shown_; }
  bool isEmpty() const { return bytes_.isEmpty(); }

 private:
  QByteArray bytes_;
  QString shown_;
};

// An input file whose name is not text is looked up here by its bytes and
// kept as a descriptor of its place (O_PATH: not opened for reading, so no
// device acts and no FIFO waits) while the process runs. It is then read by
// the name of that descriptor, "/proc/self/fd/N": text that leads to that
// very file whoever opens it (QFile, the field library), with the reader's
// own checks, and ShownFileName gives the name as given back for messages.
// A name of no file gets a name of no descriptor, so that its reader says
// so as for any other name. Another failure of the lookup (a folder on the
// way that may not be searched) names the file and the reason; where the
// system has no /proc/self/fd such a name is refused.
Expected<QString> OpenedInputName(const FileName& name);

// The path to read for a name given as bytes (an argument of a program):
// the name itself where it is text, else as OpenedInputName gives it.
Expected<QString> InputPath(const QByteArray& bytes);

// The same for a local file's URL (a drop): its percent-encoded path is
// the name's bytes, where toLocalFile() would give them through text.
Expected<QString> InputPath(const QUrl& url);

// The name that messages and outputs show for a path: the name as given for
// one that OpenedInputName made, the path itself otherwise.
QString ShownFileName(const QString& path);

}  // namespace velmora
