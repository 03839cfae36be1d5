// The automation protocol: JSON lines on standard input, one JSON answer line per command on
// standard output, for bots, end-to-end tests and screenshot tools. Time is virtual: frames
// run only when a command asks (Engine::Frame), none before the first command.
//
// Every answer is one object with "ok": true, or "ok": false and "error": a message. A bad
// line (not JSON, not an object, no "cmd", an unknown command, a missing or wrongly typed
// field, a target that is missing or inactive) gets an error answer and serving goes on.
// End of input, a broken output stream, `app quit` or the game asking to quit end the
// session; at end of input the engine gets a Quit event and one frame (the running game is
// saved), then RunAutomation returns 0. Logs go to standard error as always, and are also
// collected for the `drain` command while a session runs.
//
// Commands (fields; answer besides "ok"):
//   step {frames}                run that many frames                    frame, time
//   advance {seconds}            run round(seconds * 60) frames          frame, time
//   tap {target}                 press at the target's centre, 1 frame, release, 1 frame
//   pointer {action, x, y}       down/move/up in window pixels (top-left origin), 1 frame
//   key {key: "back"}            back key for 1 frame
//   app {state}                  background / foreground / quit, 1 frame (quit: then ends)
//   state                        frame, time and the game's snapshot (AutomationHooks)
//   find {name}                  found, active, rect [x, y, w, h], hit [x, y, w, h] (the touch area, or
//                                null), text, alpha
//   prefs                        prefs: {key: int or string}
//   set_pref {key, int|string}   (or "value", typed by its JSON type)
//   delete_pref {key}
//   screenshot {path}            PNG of the scene (not with --render none)
//   drain                        sounds, vibrations, analytics, urls, log; then cleared.
//                                At most kMaxRecorded of each are kept between drains (the
//                                oldest dropped); dropped: {sounds, vibrations, analytics,
//                                urls, log} counts the ones dropped since the last drain
//   drag_shape, tap_shape, ads, ad, and any extra command: through AutomationHooks
// A target is an object name ("btn-home": the first active one in hierarchy order) or a
// path ("Paused/btn-home": the first active btn-home below an object named Paused).
// A line over kMaxLineBytes is answered with an error without being parsed; a store write
// that fails answers "ok": false.
// A frame-running command runs at most kMaxFramesPerCommand frames, so no line can stall the
// process for hours.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/AutomationHooks.h"
#include "platform/Math.h"

namespace platform {
class Engine;
class Scene;
}  // namespace platform

namespace app {

// One hour of game time at 60 frames a second.
inline constexpr std::int64_t kMaxFramesPerCommand = 60 * 60 * 60;
// Sounds, vibrations, analytics events, opened links and log lines kept, each, between two
// drains.
inline constexpr std::size_t kMaxRecorded = 1000;
// A longer line gets an error answer without being parsed.
inline constexpr std::size_t kMaxLineBytes = 1 << 20;

// Serves standard input and output with no game hooks (the platform commands only).
int RunAutomation(platform::Engine& engine);
// Serves standard input and output with the game's hooks.
int RunAutomation(platform::Engine& engine, const AutomationHooks& hooks);
// Serves `in` and `out` (tests). Initialises the engine if that has not happened yet;
// returns 1 if it cannot start, otherwise 0 when the session ends.
int RunAutomation(platform::Engine& engine, const AutomationHooks& hooks, std::istream& in, std::ostream& out);

// The answer to one protocol line, as the session loop gives it (tests, fuzzing); never
// throws.
nlohmann::json AnswerLine(platform::Engine& engine, const AutomationHooks& hooks, std::string_view line);
// A session served one line at a time by its owner (the web page's automation function),
// with the same commands and answers as RunAutomation. The engine must be initialised and
// must outlive the session.
class AutomationSession {
 public:
  AutomationSession(platform::Engine& engine, AutomationHooks hooks);
  ~AutomationSession();
  AutomationSession(const AutomationSession&) = delete;
  AutomationSession& operator=(const AutomationSession&) = delete;
  // The answer to one line, as one line of JSON without the newline.
  std::string Handle(std::string_view line);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// ---- helpers for hooks ---------------------------------------------------------------------
// An error answer: {"ok": false, "error": message}.
nlohmann::json AutomationError(std::string message);
// World space (pixels, y up) to the window pixels input events use (top-left origin).
platform::Vec2 WorldToWindow(const platform::Scene& scene, platform::Vec2 world);
// Runs `frames` frames, stopping early once the game has asked to quit.
void RunFrames(platform::Engine& engine, std::int64_t frames);

}  // namespace app
