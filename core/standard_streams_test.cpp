#include "standard_streams.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace velmora {
namespace {

// Closes one of the standard descriptors for the test and puts it back.
class ClosedDescriptor {
 public:
  explicit ClosedDescriptor(int descriptor) : descriptor_(descriptor) {
    std::fflush(stdout);
    std::fflush(stderr);
    saved_ = ::fcntl(descriptor_, F_DUPFD_CLOEXEC, 10);
    ::close(descriptor_);
  }
  ~ClosedDescriptor() {
    ::dup2(saved_, descriptor_);
    ::close(saved_);
  }

 private:
  int descriptor_;
  int saved_;
};

// A file opened after a standard descriptor was closed would get its number:
// a result file as descriptor 2 receives the progress lines.
TEST(StandardDescriptorsTest, AClosedOneIsTakenAndStillRefusesWrites) {
  for (const int descriptor : {0, 1, 2}) {
    SCOPED_TRACE(descriptor);
    QTemporaryDir dir;
    int opened = -1;
    bool taken = false;
    ssize_t written = 0;
    int writeError = 0;
    {
      ClosedDescriptor closed(descriptor);
      taken = KeepStandardDescriptorsTaken();
      written = ::write(descriptor, "x", 1);
      writeError = errno;
      opened = ::open(QFile::encodeName(dir.filePath("result")).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
      if (opened >= 0) ::close(opened);
    }
    EXPECT_TRUE(taken);
    EXPECT_GT(opened, 2);
    EXPECT_EQ(written, -1);
    EXPECT_EQ(writeError, EBADF);
  }
}

}  // namespace
}  // namespace velmora
