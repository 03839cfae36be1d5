// One data folder has one writer: the process holds an exclusive lock on a file in its data
// folder ("instance.lock") for as long as it runs. The kernel holds the lock, so a process
// that is killed or crashes releases it with its last open file; a second process on the
// same folder finds it taken and does not start. The browser build takes no lock here (one
// tab owning the data is the page's business).
#pragma once

#include <string>

namespace platform {

class DataFolderLock {
 public:
  enum class Result {
    Taken,         // this process holds the folder
    HeldElsewhere, // another process holds it
    Unavailable,   // no lock file can be opened (a read-only folder, which no one can write)
  };

  DataFolderLock() = default;
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  Result Take(const std::string& folder);
  void Release();

  static constexpr const char* kFileName = "instance.lock";

 private:
  [[maybe_unused]] int fd_ = -1;  // unused in the browser build, which takes no lock
};

}  // namespace platform
