// A small tmpfs mounted for one test: a full disk of a known size, or a folder that becomes
// read-only, without touching the machine's own disks. Mounting needs root (or the right
// capability); where it is refused, Mounted() is false and the test skips with a clear line.
#pragma once

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace e2e {

class Tmpfs {
 public:
  Tmpfs(const std::string& tag, std::size_t bytes)
      : dir_(std::filesystem::temp_directory_path() /
             ("bp-tmpfs-" + tag + "-" + std::to_string(getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    const std::string opts = "size=" + std::to_string(bytes) + ",mode=0777";
    if (::mount("tmpfs", dir_.c_str(), "tmpfs", 0, opts.c_str()) == 0) mounted_ = true;
    else why_ = std::strerror(errno);
  }
  ~Tmpfs() {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  Tmpfs(const Tmpfs&) = delete;
  Tmpfs& operator=(const Tmpfs&) = delete;

  bool Mounted() const { return mounted_; }
  // Why mounting failed, for the skip line.
  std::string SkipReason() const { return "cannot mount a tmpfs here (" + why_ + "); run as root to test storage faults"; }
  const std::filesystem::path& path() const { return dir_; }

  // Fills the file system with one file until no byte is left.
  void Fill() {
    std::ofstream f(dir_ / "filler", std::ios::binary);
    std::vector<char> block(4096, 'x');
    while (f.write(block.data(), static_cast<std::streamsize>(block.size()))) {}
    f.close();
    // Whatever the stream buffered and could not write: top up byte by byte.
    std::ofstream g(dir_ / "filler2", std::ios::binary);
    while (g.put('x') && g.flush()) {}
  }
  void Free() {
    std::error_code ec;
    std::filesystem::remove(dir_ / "filler", ec);
    std::filesystem::remove(dir_ / "filler2", ec);
  }
  bool SetReadOnly(bool readOnly) {
    unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
    return ::mount("tmpfs", dir_.c_str(), "tmpfs", flags, nullptr) == 0;
  }

 private:
  std::filesystem::path dir_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace e2e
