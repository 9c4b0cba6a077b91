#pragma once

// The plain XML of an mzML file with the base64 text of each spectrum's
// arrays left out once the spectrum has said its scan start time. The
// arrays are most of a file's bytes, and not tokenising them as XML text
// halves the time a run takes to read. A spectrum without a readable time
// keeps its arrays (the header scanner decodes them, as the field library
// refuses such a spectrum); kept aside, the texts left out come back to the
// scanner by a mark, so that it decodes the arrays of timed scans too.

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>

#include <deque>
#include <optional>

namespace velmora::spectra::detail {

class BinaryElisionDevice : public QIODevice {
 public:
  explicit BinaryElisionDevice(QIODevice& source);
  bool isSequential() const override { return true; }

  // Keeps each text left out aside, in its place a mark ("#" and a key of
  // this device, never base64) that Elided() takes back. Asked before the
  // first read.
  void KeepAside();
  // The text a mark stands for, once; nothing for a text that is no mark of
  // this device. Texts left out before it and never asked for are let go.
  std::optional<QByteArray> Elided(QByteArrayView mark);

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
  bool keepAside_ = false;
  QByteArray key_;                // "#" and random digits, then ":"
  QByteArray current_;            // the text being left out
  std::deque<QByteArray> aside_;  // the texts left out and not yet asked for
  qint64 firstAside_ = 0;         // the number of aside_.front()
  qint64 nextNumber_ = 0;         // the number of the next text left out
  bool Fill();
  void Process();
};

}  // namespace velmora::spectra::detail
