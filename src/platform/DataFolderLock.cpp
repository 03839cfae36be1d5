#include "platform/DataFolderLock.h"

#include <filesystem>

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace platform {

DataFolderLock::~DataFolderLock() { Release(); }

#ifndef __EMSCRIPTEN__

DataFolderLock::Result DataFolderLock::Take(const std::string& folder) {
  Release();
  const std::string path = (std::filesystem::path(folder) / kFileName).string();
  // A folder that cannot be written is opened read-only when the file is there already; a
  // lock does not need write access to the file it is on.
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Result::Unavailable;
  int r = 0;
  do r = flock(fd, LOCK_EX | LOCK_NB);
  while (r != 0 && errno == EINTR);
  if (r != 0) {
    const bool busy = errno == EWOULDBLOCK;
    close(fd);
    return busy ? Result::HeldElsewhere : Result::Unavailable;
  }
  fd_ = fd;
  return Result::Taken;
}

void DataFolderLock::Release() {
  if (fd_ < 0) return;
  close(fd_);  // closing the last descriptor releases the lock
  fd_ = -1;
}

#else

DataFolderLock::Result DataFolderLock::Take(const std::string&) { return Result::Unavailable; }
void DataFolderLock::Release() {}

#endif

}  // namespace platform
