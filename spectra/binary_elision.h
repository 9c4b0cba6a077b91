#pragma once

// The plain XML of an mzML file with the base64 text of each spectrum's
// arrays left out once the spectrum has said its scan start time. The
// header scanner keeps those arrays only to decode a spectrum that has no
// time (which the field library refuses); the arrays are most of a file's
// bytes, and not tokenising them as XML text halves the time a run takes
// to read. A spectrum without a readable time keeps its arrays.

#include <QByteArray>
#include <QIODevice>

namespace velmora::spectra::detail {

class BinaryElisionDevice : public QIODevice {
 public:
  explicit BinaryElisionDevice(QIODevice& source);
  bool isSequential() const override { return true; }

 protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QIODevice& source_;
  QByteArray pending_;   // read from the source, not yet looked at
  QByteArray ready_;     // looked at, to be handed out
  bool sourceDone_ = false;
  bool failed_ = false;
  bool timed_ = false;     // the current spectrum has a readable scan start time
  bool skipping_ = false;  // inside a <binary> whose text is left out
  bool Fill();
  void Process();
};

}  // namespace velmora::spectra::detail
