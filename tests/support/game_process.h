#pragma once
// A run of the hauler executable for tests (HAULER_EXECUTABLE), its standard
// output and error read through one pipe; a window opens on SDL's offscreen
// driver.

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace hauler::test {

// One run of the hauler executable, its standard output and error in one pipe.
class Game {
 public:
  explicit Game(const std::vector<std::string>& args, bool quietLeaks = false) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(fds[1], 1);
      ::dup2(fds[1], 2);
      ::close(fds[0]);
      ::close(fds[1]);
      // The GL driver of a window keeps allocations to the end; not the game's.
      if (quietLeaks) ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
      ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
      ::setenv("SDL_AUDIODRIVER", "dummy", 1);
      std::vector<char*> argv{const_cast<char*>(HAULER_EXECUTABLE)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(HAULER_EXECUTABLE, argv.data());
      ::_exit(127);
    }
    ::close(fds[1]);
    out_ = fds[0];
  }
  ~Game() {
    if (out_ >= 0) ::close(out_);
    if (pid_ > 0 && !waited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // Reads output until a line holds `text`; false at the end of the output.
  bool readUntil(const std::string& text) {
    for (;;) {
      if (std::size_t nl = pending_.find('\n'); nl != std::string::npos) {
        const std::string line = pending_.substr(0, nl + 1);
        pending_.erase(0, nl + 1);
        output_ += line;
        if (line.find(text) != std::string::npos) return true;
        continue;
      }
      if (!readMore()) return false;
    }
  }
  void signal(int sig) const { ::kill(pid_, sig); }
  // Reads the rest of the output and returns the exit status (128 + signal
  // for a process the signal ended without its own exit).
  int finish() {
    while (readMore()) {
    }
    output_ += pending_;
    pending_.clear();
    int status = 0;
    ::waitpid(pid_, &status, 0);
    waited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  [[nodiscard]] const std::string& output() const { return output_; }

 private:
  bool readMore() {
    char buffer[4096];
    const ssize_t got = ::read(out_, buffer, sizeof buffer);
    if (got <= 0) return false;
    pending_.append(buffer, static_cast<std::size_t>(got));
    return true;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  bool waited_ = false;
  std::string pending_;
  std::string output_;
};

}  // namespace hauler::test
