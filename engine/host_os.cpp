#include "engine/host_os.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <system_error>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

EM_JS(int, hauler_node_stderr_is_tty, (),
      { return (typeof process != "undefined" && process.stderr && process.stderr.isTTY) ? 1 : 0; });
#endif

namespace hauler::host {

namespace {

struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

volatile std::sig_atomic_t stopSignal = 0;

extern "C" void onStopSignal(int sig) { stopSignal = sig; }

}  // namespace

std::string systemMessage(int err) { return std::error_code(err, std::generic_category()).message(); }

int resolve(const std::filesystem::path& path, std::filesystem::path& resolved) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return errno;
  resolved = real;
  std::free(real);
  return 0;
}

ReadStatus readRegularFile(const std::filesystem::path& path, std::uintmax_t maxBytes, std::string& bytes,
                           std::string& reason) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  Descriptor file{::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  if (file.fd < 0) {
    const int err = errno;
    if (err == ENOENT) {
      reason = "no such file";
      return ReadStatus::Missing;
    }
    if (err == ELOOP) {
      reason = "it is a symlink";
      return ReadStatus::NotRegular;
    }
    reason = systemMessage(err);
    return ReadStatus::Failed;
  }
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) {
    reason = systemMessage(errno);
    return ReadStatus::Failed;
  }
  if (!S_ISREG(info.st_mode)) {
    reason = S_ISDIR(info.st_mode) ? "it is a folder" : "it is not a regular file";
    return ReadStatus::NotRegular;
  }
  const auto tooLarge = [&] {
    reason = "it is larger than the limit of " +
             (maxBytes >= (1u << 20) ? std::to_string(maxBytes >> 20) + " MB" : std::to_string(maxBytes) + " bytes") +
             " for a content file";
    bytes.clear();
    bytes.shrink_to_fit();
    return ReadStatus::TooLarge;
  };
  if (info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) > maxBytes) return tooLarge();
  bytes.clear();
  bytes.resize(static_cast<std::size_t>(info.st_size) + 1);  // one more shows a file that grew
  std::size_t used = 0;
  for (;;) {
    if (used == bytes.size()) {
      if (used > maxBytes) return tooLarge();
      bytes.resize(std::min<std::uintmax_t>(bytes.size() * 2, maxBytes + 1));
    }
    const ssize_t got = ::read(file.fd, bytes.data() + used, bytes.size() - used);
    if (got < 0) {
      if (errno == EINTR) continue;
      reason = systemMessage(errno);
      return ReadStatus::Failed;
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  if (used > maxBytes) return tooLarge();
  bytes.resize(used);
  return ReadStatus::Read;
}

int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef __EMSCRIPTEN__
  // The browser's file system lives in this one program and has neither
  // renameat2 nor hard links; nothing else can create `to` between the check
  // and the rename.
  struct stat info {};
  if (::lstat(to.c_str(), &info) == 0) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
#else
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // The file system cannot rename without replacing: a hard link fails on an
  // existing name, and the old name is removed once the new one exists.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  if (::unlink(from.c_str()) == 0) return 0;
  const int err = errno;
  ::unlink(to.c_str());
  return err;
#endif
}

bool isSymlink(const std::filesystem::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

void lowerThreadPriority() {
#ifdef __linux__
  // On Linux a thread's id given to setpriority sets that thread alone.
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
#endif
}

void catchStopSignals() {
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  // Restarted, not failed with EINTR: a signal during a save's write or a
  // file read must not turn into an error of its own.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &action, nullptr);
}

int stopRequested() { return stopSignal; }

void clearStopRequest() { stopSignal = 0; }

bool stderrIsTerminal() {
#ifdef __EMSCRIPTEN__
  return hauler_node_stderr_is_tty() == 1;
#else
  return ::isatty(STDERR_FILENO) == 1;
#endif
}

}  // namespace hauler::host
