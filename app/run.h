#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "app/options.h"
#include "platform/debug_log.h"

namespace hauler {

class Runtime;

// The content folder the options name, or the one found beside the
// executable (installed or in its build folder); empty, with the reason in
// `why` when asked, when there is none.
[[nodiscard]] std::filesystem::path contentFolder(const Options& options, std::string* why = nullptr);
// The build's scene list and the game's text settings from the content folder.
bool loadContent(Runtime& runtime, const Options& options, std::ostream& err);

// Where a run keeps its save data: in the player's data folder (or
// --data-dir), or in memory unless --data-dir names a folder; LevelsApart
// as OnlyWhenGiven, with every level reading the save data as the run found
// it and its writes kept apart (bot/level_save_data.h) until the run applies
// them in level order.
enum class SaveData { PlayersFolder, OnlyWhenGiven, LevelsApart };

// A runtime that plays the game: every component, Bullet physics, the save
// data as told, the log going to `sink`, and nothing kept that grows over a
// long run (log lines, the sound journal). The store's message, if any, goes
// to `err`; `afterSave`, when given, is called after each save that succeeded.
[[nodiscard]] std::unique_ptr<Runtime> makeGameRuntime(const Options& options, SaveData saveData, DebugLog::Sink sink,
                                                       std::ostream& err, std::function<void()> afterSave = {});
// Loads the content and the first scene (--scene, or the build's first);
// the scene's name, or nullopt after saying why on `err`.
[[nodiscard]] std::optional<std::string> startGame(Runtime& runtime, const Options& options, std::ostream& err);
// Prints the log lines the level lets through to `out`, warnings,
// diagnostics and trace lines with their kind.
[[nodiscard]] DebugLog::Sink printLogLines(std::ostream& out, LogLevel level);

// The exit save of every kind of run; says on `err` why it failed (the run
// still ends as it would: the player has been told).
void saveOnExit(Runtime& runtime, std::ostream& err);
// 128 + the signal that stopped the run (as a shell reports it), or 0.
[[nodiscard]] int stopStatus();

// Runs the game headless as the options say and reports to `out`; returns
// the process exit status.
int runHeadless(const Options& options, std::ostream& out, std::ostream& err);
// Lets the autopilot play the levels of options.autoplay headless with real
// physics and prints their table; returns the process exit status.
int runAutoplay(const Options& options, std::ostream& out, std::ostream& err);
// Every run ends early, cleanly and with its exit save, on SIGTERM, SIGINT
// or SIGHUP once main() has called host::catchStopSignals().
// Plays the game in a window. Returns nullopt, having said why in one line on
// `err`, when no window can be opened and the options allow running headless
// instead; otherwise the process exit status.
[[nodiscard]] std::optional<int> runWindowed(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace hauler
