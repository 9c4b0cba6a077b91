#pragma once

// A ByteSource (a file, standard input) seen as a sequential QIODevice, for
// the readers that take a device. Each read fills as much as it is asked for
// unless the source ends, so a peek at the start of a pipe sees as much of
// it as a peek at a file would. Once the source has ended it is not read
// again: a terminal ends standard input at the first Ctrl-D.

#include "text_reading.h"

#include <QIODevice>

namespace velmora {

class ByteSourceDevice : public QIODevice {
 public:
  // The source must outlive the device; the device is opened for reading.
  explicit ByteSourceDevice(ByteSource& source);
  bool isSequential() const override { return true; }
  bool atEnd() const override { return ended_ && QIODevice::bytesAvailable() == 0; }

 protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char* data, qint64 size) override;

 private:
  ByteSource& source_;
  bool ended_ = false;
};

}  // namespace velmora
