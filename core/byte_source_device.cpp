#include "byte_source_device.h"

#include <cstring>

namespace velmora {

ByteSourceDevice::ByteSourceDevice(ByteSource& source) : source_(source) { open(QIODevice::ReadOnly); }

qint64 ByteSourceDevice::readData(char* data, qint64 maxSize) {
  qint64 filled = 0;
  while (filled < maxSize && !ended_) {
    int error = 0;
    const qint64 got = source_.Read(data + filled, maxSize - filled, &error);
    if (got < 0) {
      setErrorString(QString::fromLocal8Bit(std::strerror(error)));
      return filled > 0 ? filled : -1;
    }
    if (got == 0) ended_ = true;
    filled += got;
  }
  return filled;
}

qint64 ByteSourceDevice::writeData(const char* data, qint64 size) {
  (void)data;
  (void)size;
  return -1;
}

}  // namespace velmora
