#pragma once
// A small disk for tests of full and read-only data folders: a size-limited
// tmpfs mounted in a mount namespace of the test process's own, so that it
// works as root (where permissions stop nothing) and vanishes with the
// process. Where mounting is not allowed, whyNot() says so and the test
// skips.

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace hauler::test {

class SmallDisk {
 public:
  explicit SmallDisk(std::size_t bytes) {
    if (const std::string& refused = privateMounts(); !refused.empty()) {
      whyNot_ = refused;
      return;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "hauler-disk-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      whyNot_ = "mkdtemp failed";
      return;
    }
    path_ = pattern;
    const std::string size = "size=" + std::to_string(bytes) + ",mode=0700";
    if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, size.c_str()) != 0) {
      whyNot_ = "tmpfs cannot be mounted: " + std::string(std::strerror(errno));
      return;
    }
    mounted_ = true;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove(path_, ec);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  // Empty when the disk is mounted.
  [[nodiscard]] const std::string& whyNot() const { return whyNot_; }
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

  // Read-only for everyone, root included.
  bool setReadOnly(bool readOnly) {
    const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
    return ::mount("tmpfs", path_.c_str(), "tmpfs", flags, nullptr) == 0;
  }

  // Takes every free block with a filler file; false if the disk never
  // reported itself full.
  bool fill() {
    const std::filesystem::path filler = path_ / "filler";
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const std::vector<char> block(4096, 'f');
    bool full = false;
    for (int i = 0; i < (1 << 20) && !full; ++i) {
      if (::write(fd, block.data(), block.size()) < 0) full = errno == ENOSPC;
    }
    // The last partial block, byte by byte.
    while (full && ::write(fd, block.data(), 1) == 1) {
    }
    ::close(fd);
    return full;
  }
  void freeSpace() {
    std::error_code ec;
    std::filesystem::remove(path_ / "filler", ec);
  }

 private:
  // Mounts made from here on are seen by this process only; the reason
  // when that cannot be done.
  static const std::string& privateMounts() {
    static const std::string refused = [] {
      if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return "no mount namespace of our own: " + std::string(std::strerror(errno));
      return std::string();
    }();
    return refused;
  }

  std::filesystem::path path_;
  std::string whyNot_;
  bool mounted_ = false;
};

}  // namespace hauler::test
