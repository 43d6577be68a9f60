#pragma once
// The operating-system calls the engine needs that have no portable form,
// kept together so that another platform (the browser build) can give each
// its own form in this one place: resolving a path, reading a file without
// following a final symlink or blocking on a FIFO, renaming without
// replacing, stop signals, whether standard error is a terminal, and a
// background thread's priority.

#include <cstdint>
#include <filesystem>
#include <string>

namespace hauler::host {

// The path with every symlink, "." and ".." resolved; the path must exist.
// Returns 0 or an errno.
int resolve(const std::filesystem::path& path, std::filesystem::path& resolved);

// The system's text for an errno.
[[nodiscard]] std::string systemMessage(int err);

// What reading a file found.
enum class ReadStatus { Read, Missing, NotRegular, TooLarge, Failed };

// Reads a regular file whole, never following a symlink in its last part and
// never waiting on a FIFO or device; refuses it when it holds more than
// `maxBytes` (also when it grows while being read). `reason` says why
// anything but Read came back.
ReadStatus readRegularFile(const std::filesystem::path& path, std::uintmax_t maxBytes, std::string& bytes,
                           std::string& reason);

// Renames without ever replacing an existing `to`. Returns 0 or an errno.
int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// True when `path` exists and is a symlink itself.
bool isSymlink(const std::filesystem::path& path);

// Puts the calling thread last in line for the CPU (the least priority a
// process may give itself): work that can wait, such as hashing the content,
// then never holds up the window's start on a busy or single core, yet is
// never starved. Does nothing where threads have no priorities of their own.
void lowerThreadPriority();

// Catches SIGTERM, SIGINT and SIGHUP from now on: instead of ending the
// process at once, each only sets the flag that stopRequested() reads, so
// the run loop can end cleanly and save. Safe to call more than once.
void catchStopSignals();
// The signal that asked the process to stop, or 0.
[[nodiscard]] int stopRequested();
// Forgets a stop request (tests).
void clearStopRequest();

// True when standard error goes to a terminal (a progress line may rewrite
// itself there). Under node the browser build's standard streams always claim
// to be terminals, so it asks node instead; in a page it is false.
[[nodiscard]] bool stderrIsTerminal();

}  // namespace hauler::host
