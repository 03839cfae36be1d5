#include "app/Automation.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <initializer_list>
#include <iostream>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/audio/AudioDevice.h"
#include "platform/services/DeviceServices.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"

namespace app {

using nlohmann::json;
using platform::Engine;
using platform::GameObject;
using platform::InputEvent;
using platform::Scene;
using platform::Vec2;

namespace {

// ==== field checks ==========================================================================
// A bad field throws CommandError; the dispatcher turns it into the error answer, so each
// command reads like the list of fields it needs.

struct CommandError {
  std::string message;
};

// Because it is [[noreturn]], functions with a result, such as ChoiceField() and Dispatch(), can
// end in Fail() without a return statement.
[[noreturn]] void Fail(std::string message) { throw CommandError{std::move(message)}; }

// The result refers into `cmd`, so it is valid only as long as the command object is.
const json& Field(const json& cmd, const char* key) {
  auto it = cmd.find(key);
  if (it == cmd.end()) Fail(std::string("missing field '") + key + "'");
  return *it;
}

std::string StringField(const json& cmd, const char* key) {
  const json& f = Field(cmd, key);
  if (!f.is_string()) Fail(std::string("field '") + key + "' must be a string");
  return f.get<std::string>();
}

std::string NonEmptyStringField(const json& cmd, const char* key) {
  std::string s = StringField(cmd, key);
  if (s.empty()) Fail(std::string("field '") + key + "' must not be empty");
  return s;
}

// Requires lo <= value <= hi, with `hi` zero or more because it is cast to unsigned below. 2.0 is
// refused: the parser stores it as a floating-point number.
std::int64_t IntValue(const json& f, const char* key, std::int64_t lo, std::int64_t hi) {
  if (!f.is_number_integer()) Fail(std::string("field '") + key + "' must be an integer");
  bool inRange;
  std::int64_t v = 0;
  // The parser stores integers without a minus sign as unsigned. Read straight into a signed
  // 64-bit value, 18446744073709551615 would become -1 and could pass a range that allows
  // negatives.
  if (f.is_number_unsigned()) {
    const std::uint64_t u = f.get<std::uint64_t>();
    // A lower bound of zero or less holds for every unsigned value; casting a negative `lo` would
    // make it huge and refuse valid input.
    inRange = u <= static_cast<std::uint64_t>(hi) && (lo <= 0 || u >= static_cast<std::uint64_t>(lo));
    v = inRange ? static_cast<std::int64_t>(u) : 0;
  } else {
    v = f.get<std::int64_t>();
    inRange = v >= lo && v <= hi;
  }
  if (!inRange) Fail(std::string("field '") + key + "' must be between " + std::to_string(lo) + " and " + std::to_string(hi));
  return v;
}

std::int64_t IntField(const json& cmd, const char* key, std::int64_t lo, std::int64_t hi) {
  return IntValue(Field(cmd, key), key, lo, hi);
}

double NumberField(const json& cmd, const char* key) {
  const json& f = Field(cmd, key);
  if (!f.is_number()) Fail(std::string("field '") + key + "' must be a number");
  return f.get<double>();
}

bool BoolField(const json& cmd, const char* key) {
  const json& f = Field(cmd, key);
  if (!f.is_boolean()) Fail(std::string("field '") + key + "' must be true or false");
  return f.get<bool>();
}

// A string field that must be one of `choices`.
std::string ChoiceField(const json& cmd, const char* key, std::initializer_list<const char*> choices) {
  std::string s = StringField(cmd, key);
  std::string list;
  for (const char* c : choices) {
    if (s == c) return s;
    if (!list.empty()) list += ", ";
    list += c;
  }
  Fail(std::string("field '") + key + "' must be one of " + list + " (got '" + s + "')");
}

// ==== value conversion ======================================================================

// A float as the shortest decimal that reads back as the same float (0.8f gives 0.8, not
// 0.800000011920929), so answers show the values the game set.
double Num(float f) {
  // Infinity and NaN pass through unchanged; the JSON writer prints them as null.
  if (!std::isfinite(f)) return static_cast<double>(f);
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
  double d = static_cast<double>(f);
  if (ec == std::errc()) std::from_chars(buf, end, d);
  return d;
}

// The clock's time in whole microseconds: sixty additions of 1/60 print as 1, not 0.9999….
double ClockTime(const Scene& scene) { return std::round(scene.GetClock().Time() * 1e6) / 1e6; }

// Without indentation, and with line breaks in strings escaped, an answer stays on one line.
// Invalid UTF-8 is replaced instead of making dump() throw, which matters because this runs
// outside the catch blocks of Session::Handle().
std::string Dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

json FrameAnswer(Engine& engine) {
  return {{"ok", true}, {"frame", engine.GetScene().GetClock().FrameCount()}, {"time", ClockTime(engine.GetScene())}};
}

// The first active object at `path`, else the first inactive one (then `active` is false).
GameObject* FindTarget(const Scene& scene, const std::string& path, bool& active) {
  // With no match at all the result is null and `active` is false too, so callers test the pointer
  // first.
  active = true;
  if (GameObject* o = scene.FindObject(path, true)) return o;
  active = false;
  return scene.FindObject(path, false);
}

// Colour alpha of the object's graphic (1 without one) times every enabled opacity group on
// it and above it: what the renderer multiplies when it draws the object.
float EffectiveAlpha(const GameObject* o) {
  // A graphic with alpha 0.5 under enabled groups of 0.8 and 0.5 gives 0.2; a disabled group
  // changes nothing.
  float a = 1;
  if (auto* g = o->GetComponent<platform::Graphic>()) a = g->color.a;
  for (const GameObject* p = o; p; p = p->Parent())
    for (auto& c : p->Components())
      if (auto* group = dynamic_cast<platform::CanvasGroup*>(c.get()); group && group->Enabled()) a *= group->alpha;
  return a;
}

// ==== log collection ========================================================================

// Drops the oldest entries beyond `limit`; returns how many went.
template <class T>
std::size_t KeepNewest(std::vector<T>& v, std::size_t limit) {
  if (v.size() <= limit) return 0;
  const std::size_t n = v.size() - limit;
  v.erase(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(n));
  return n;
}

// Collects every log line while a session runs and restores the previous observer after.
// Lines may come from other threads (background services), hence the lock.
class LogCollector {
 public:
  struct Line {
    platform::LogLevel level;
    std::string text;
  };

  LogCollector() {
    previous_ = platform::Log::SetHook([this](platform::LogLevel level, std::string_view text) {
      std::lock_guard<std::mutex> lock(mutex_);
      lines_.push_back({level, std::string(text)});
      dropped_ += KeepNewest(lines_, kMaxRecorded);
    });
  }
  ~LogCollector() { platform::Log::SetHook(std::move(previous_)); }
  LogCollector(const LogCollector&) = delete;
  LogCollector& operator=(const LogCollector&) = delete;

  // The lines kept since the last call, and how many older ones were dropped meanwhile.
  std::vector<Line> Take(std::size_t& dropped) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Line> out;
    out.swap(lines_);
    dropped = dropped_;
    dropped_ = 0;
    return out;
  }

 private:
  platform::Log::Hook previous_;
  std::mutex mutex_;
  std::vector<Line> lines_;
  std::size_t dropped_ = 0;
};

// ==== the session ===========================================================================

class Session {
 public:
  // Only references are kept, so the engine and the hooks must outlive the session. Log collection
  // starts here as well, since `log_` is built with the session.
  Session(Engine& engine, const AutomationHooks& hooks) : engine_(engine), hooks_(hooks) {}

  // The answer to one input line; never throws.
  json Handle(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    try {
      json cmd = json::parse(line.begin(), line.end(), nullptr, false);
      if (cmd.is_discarded()) return AutomationError("the line is not valid JSON");
      if (!cmd.is_object()) return AutomationError("a command must be a JSON object");
      const std::string name = StringField(cmd, "cmd");
      json answer = Dispatch(name, cmd);
      Bound();  // hooks run frames of their own
      return answer;
    } catch (const CommandError& e) {
      return AutomationError(e.message);
    } catch (const std::exception& e) {
      return AutomationError(std::string("the command failed: ") + e.what());
    } catch (...) {
      return AutomationError("the command failed");
    }
  }

 private:
  using Method = json (Session::*)(const json&);
  struct Entry {
    const char* name;
    Method method;
  };

  // Built-in commands are looked up first, so a hook registered as "step" is not reached. An extra
  // command with an empty handler counts as unknown.
  json Dispatch(const std::string& name, const json& cmd) {
    static constexpr Entry kCommands[] = {
        {"step", &Session::Step},           {"advance", &Session::Advance},
        {"tap", &Session::Tap},             {"pointer", &Session::Pointer},
        {"key", &Session::Key},             {"app", &Session::App},
        {"state", &Session::State},         {"find", &Session::Find},
        {"prefs", &Session::Prefs},         {"set_pref", &Session::SetPref},
        {"delete_pref", &Session::DeletePref}, {"screenshot", &Session::Screenshot},
        {"drain", &Session::Drain},         {"drag_shape", &Session::DragShape},
        {"tap_shape", &Session::TapShape},  {"ads", &Session::Ads},
        {"ad", &Session::Ad},
    };
    for (const Entry& e : kCommands)
      if (name == e.name) return (this->*e.method)(cmd);
    if (auto it = hooks_.extraCommands.find(name); it != hooks_.extraCommands.end() && it->second)
      return CallHook(it->second, cmd);
    Fail("unknown command '" + name + "'");
  }

  // Runs a game hook and normalises its answer.
  json CallHook(const AutomationHooks::Handler& hook, const json& cmd) {
    json r = hook(cmd, engine_);
    // A null answer counts as success: it becomes {} and then {"ok": true}. An object with only
    // "error" gets "ok": false, and a bare {"ok": false} gets a general error text. Callers can
    // therefore rely on a boolean "ok" and, when it is false, on an "error" string.
    if (r.is_null()) r = json::object();
    if (!r.is_object()) Fail("the command's handler did not answer with an object");
    if (!r.contains("ok")) r["ok"] = !r.contains("error");
    if (!r["ok"].is_boolean()) Fail("the command's handler answered a non-boolean 'ok'");
    if (!r["ok"].get<bool>() && !(r.contains("error") && r["error"].is_string())) r["error"] = "the command failed";
    return r;
  }

  Scene& GetScene() { return engine_.GetScene(); }
  platform::Services& Services() { return engine_.GetServices(); }

  void Post(InputEvent::Type type, Vec2 window = {}) {
    InputEvent e;
    e.type = type;
    e.pos = window;
    engine_.Post(e);
  }

  // Object rectangles are only right after a layout pass, and the engine handles input
  // before its frame's layout step; before the first frame no layout has run at all.
  void Layout() { platform::RunLayout(GetScene()); }

  // ---- time --------------------------------------------------------------------------------

  // Keeps at most kMaxRecorded of each record between two drains, dropping the oldest, so a
  // client that never drains does not make the process grow; the drops are counted.
  void Bound() {
    if (auto* audio = dynamic_cast<platform::RecordingAudioDevice*>(Services().audio))
      dropped_.sounds += KeepNewest(audio->played, kMaxRecorded);
    if (auto* v = dynamic_cast<platform::RecordingVibration*>(Services().vibration))
      dropped_.vibrations += KeepNewest(v->requests, kMaxRecorded);
    if (auto* a = dynamic_cast<platform::JsonLinesAnalytics*>(Services().analytics))
      dropped_.analytics += KeepNewest(a->reported, kMaxRecorded);
    else if (auto* r = dynamic_cast<platform::RecordingAnalytics*>(Services().analytics))
      dropped_.analytics += KeepNewest(r->events, kMaxRecorded);
    if (auto* l = dynamic_cast<platform::RecordingLinks*>(Services().links)) dropped_.urls += KeepNewest(l->opened, kMaxRecorded);
  }

  // Runs frames, keeping the records bounded however many run.
  void Frames(std::int64_t frames) {
    for (std::int64_t i = 0; i < frames && !engine_.QuitRequested(); ++i) {
      engine_.Frame();
      Bound();
    }
  }

  json Step(const json& cmd) {
    Frames(IntField(cmd, "frames", 0, kMaxFramesPerCommand));
    return FrameAnswer(engine_);
  }

  json Advance(const json& cmd) {
    const double seconds = NumberField(cmd, "seconds");
    const double frames = std::round(seconds * 60);
    if (!(seconds >= 0) || frames > static_cast<double>(kMaxFramesPerCommand))
      Fail("field 'seconds' must be between 0 and " + std::to_string(kMaxFramesPerCommand / 60));
    Frames(static_cast<std::int64_t>(frames));
    return FrameAnswer(engine_);
  }

  // ---- input -------------------------------------------------------------------------------

  json Tap(const json& cmd) {
    const std::string target = NonEmptyStringField(cmd, "target");
    bool active = false;
    GameObject* o = FindTarget(GetScene(), target, active);
    if (!o) Fail("no object '" + target + "'");
    if (!active) Fail("'" + target + "' is inactive");
    Layout();
    const Vec2 at = WorldToWindow(GetScene(), o->WorldRect().Center());
    Post(InputEvent::Type::PointerDown, at);
    Frames(1);
    Post(InputEvent::Type::PointerUp, at);
    Frames(1);
    return {{"ok", true}};
  }

  json Pointer(const json& cmd) {
    const std::string action = ChoiceField(cmd, "action", {"down", "move", "up"});
    const Vec2 at{static_cast<float>(NumberField(cmd, "x")), static_cast<float>(NumberField(cmd, "y"))};
    Post(action == "down" ? InputEvent::Type::PointerDown
                          : action == "move" ? InputEvent::Type::PointerMove : InputEvent::Type::PointerUp,
         at);
    Layout();
    Frames(1);
    return {{"ok", true}};
  }

  json Key(const json& cmd) {
    ChoiceField(cmd, "key", {"back"});
    Post(InputEvent::Type::Back);
    Frames(1);
    return {{"ok", true}};
  }

  json App(const json& cmd) {
    const std::string state = ChoiceField(cmd, "state", {"background", "foreground", "quit"});
    Post(state == "background" ? InputEvent::Type::Background
                               : state == "foreground" ? InputEvent::Type::Foreground : InputEvent::Type::Quit);
    Frames(1);
    return {{"ok", true}};
  }

  // ---- queries -----------------------------------------------------------------------------

  json State(const json&) {
    json s = json::object();
    // These keys start as null, so they are in the answer even when no provider is set or it
    // leaves some out.
    for (const char* key : {"mode", "stack", "active", "splash", "coins", "theme", "language", "sound", "music",
                            "vibration", "alert", "playfield"})
      s[key] = nullptr;
    if (hooks_.fillState) hooks_.fillState(s);
    if (!s.is_object()) Fail("the state provider did not leave an object");
    // Written after the provider has run, so these three replace values it may have set under the
    // same names.
    s["ok"] = true;
    s["frame"] = GetScene().GetClock().FrameCount();
    s["time"] = ClockTime(GetScene());
    return s;
  }

  json Find(const json& cmd) {
    const std::string name = NonEmptyStringField(cmd, "name");
    bool active = false;
    GameObject* o = FindTarget(GetScene(), name, active);
    if (!o)
      return {{"ok", true},     {"found", false}, {"active", false}, {"rect", nullptr},
              {"hit", nullptr}, {"text", nullptr},  {"alpha", nullptr}};
    Layout();
    const float screenH = GetScene().ScreenSize().y;
    auto fromTop = [screenH](const platform::Rect& r) {
      return json{Num(r.x), Num(screenH - (r.y + r.h)), Num(r.w), Num(r.h)};
    };
    // The touch area: that of the object's own graphic that takes touches, if any.
    json hit = nullptr;
    for (auto& c : o->Components())
      if (auto* g = dynamic_cast<platform::Graphic*>(c.get()); g && g->raycastTarget && g->Enabled()) {
        hit = fromTop(g->WorldHitRect());
        break;
      }
    json text = nullptr;
    if (auto* t = o->GetComponent<platform::Text>()) text = t->GetText();
    return {{"ok", true},
            {"found", true},
            {"active", active},
            {"rect", fromTop(o->WorldRect())},
            {"hit", std::move(hit)},
            {"text", std::move(text)},
            {"alpha", Num(EffectiveAlpha(o))}};
  }

  // ---- preferences -------------------------------------------------------------------------

  platform::PreferenceStore& Store() {
    if (!Services().prefs) Fail("no preference store");
    return *Services().prefs;
  }

  json Prefs(const json&) {
    json all = json::object();
    for (auto& [key, value] : Store().All()) {
      if (auto* i = std::get_if<std::int32_t>(&value)) all[key] = *i;
      else all[key] = std::get<std::string>(value);
    }
    return {{"ok", true}, {"prefs", std::move(all)}};
  }

  json SetPref(const json& cmd) {
    const std::string key = NonEmptyStringField(cmd, "key");
    // Counting catches both none and several: {"int": 1, "string": "a"} counts 2 and is refused.
    // Past this test, a command with neither "int" nor "string" must have "value", which the
    // unchecked cmd["value"] below relies on.
    const int given = static_cast<int>(cmd.contains("int")) + static_cast<int>(cmd.contains("string")) +
                      static_cast<int>(cmd.contains("value"));
    if (given != 1) Fail("set_pref needs exactly one of 'int', 'string' or 'value'");
    platform::PreferenceStore& store = Store();
    bool written = false;
    if (cmd.contains("int")) {
      // The range check makes the cast lossless: 2147483648 is refused, not wrapped to a negative
      // number.
      written = store.SetInt(key, static_cast<std::int32_t>(IntField(cmd, "int", INT32_MIN, INT32_MAX)));
    } else if (cmd.contains("string")) {
      written = store.SetString(key, StringField(cmd, "string"));
    } else if (const json& v = cmd["value"]; v.is_string()) {
      written = store.SetString(key, v.get<std::string>());
    } else if (v.is_number_integer()) {
      written = store.SetInt(key, static_cast<std::int32_t>(IntValue(v, "value", INT32_MIN, INT32_MAX)));
    } else {
      // Reached for 1.5, true, null, arrays and objects.
      Fail("field 'value' must be an integer or a string");
    }
    if (!written) Fail("the store could not save " + platform::Log::Excerpt(key, 100) + ": " + store.LastError());
    return {{"ok", true}};
  }

  json DeletePref(const json& cmd) {
    const std::string key = NonEmptyStringField(cmd, "key");
    platform::PreferenceStore& store = Store();
    if (!store.DeleteKey(key)) Fail("the store could not delete " + platform::Log::Excerpt(key, 100) + ": " + store.LastError());
    return {{"ok", true}};
  }

  // ---- output ------------------------------------------------------------------------------

  json Screenshot(const json& cmd) {
    // The caller started this process and names a file it may write anyway; only an empty
    // name is refused.
    const std::string path = NonEmptyStringField(cmd, "path");
    // Tested before saving, so a run without a renderer gets this reason and not the general write
    // failure.
    if (!engine_.GetRenderer()) Fail("screenshots need a renderer (this process runs with --render none)");
    if (!engine_.SaveScreenshot(path)) Fail("could not write the screenshot to '" + path + "'");
    return {{"ok", true}};
  }

  json Drain(const json&) {
    Bound();
    json sounds = json::array();
    if (auto* audio = dynamic_cast<platform::RecordingAudioDevice*>(Services().audio))
      for (auto& s : audio->Drain()) sounds.push_back({{"clip", s.clip}, {"volume", Num(s.volume)}});

    std::size_t vibrations = 0;
    if (auto* v = dynamic_cast<platform::RecordingVibration*>(Services().vibration)) {
      vibrations = v->requests.size();
      v->requests.clear();
    }

    std::vector<std::string> analytics;
    if (auto* a = dynamic_cast<platform::JsonLinesAnalytics*>(Services().analytics)) analytics.swap(a->reported);
    else if (auto* r = dynamic_cast<platform::RecordingAnalytics*>(Services().analytics)) analytics.swap(r->events);

    std::vector<std::string> urls;
    if (auto* l = dynamic_cast<platform::RecordingLinks*>(Services().links)) urls.swap(l->opened);

    json log = json::array();
    std::size_t droppedLines = 0;
    for (auto& line : log_.Take(droppedLines))
      log.push_back({{"level", line.level == platform::LogLevel::Info ? "info" : "error"}, {"text", std::move(line.text)}});

    json dropped = {{"sounds", dropped_.sounds}, {"vibrations", dropped_.vibrations}, {"analytics", dropped_.analytics},
                    {"urls", dropped_.urls},     {"log", droppedLines}};
    dropped_ = {};
    return {{"ok", true},        {"sounds", std::move(sounds)}, {"vibrations", vibrations},
            {"analytics", analytics}, {"urls", urls},           {"log", std::move(log)},
            {"dropped", std::move(dropped)}};
  }

  // ---- game commands -----------------------------------------------------------------------

  json DragShape(const json& cmd) {
    // These reads are checks only; the hook gets the whole command. Row and column may be
    // negative, so the hook must expect such positions. A malformed command reports its field even
    // when there is no play field.
    IntField(cmd, "container", 0, INT32_MAX);
    IntField(cmd, "row", INT32_MIN, INT32_MAX);
    IntField(cmd, "column", INT32_MIN, INT32_MAX);
    if (!hooks_.dragShape) Fail("no play field");
    return CallHook(hooks_.dragShape, cmd);
  }

  json TapShape(const json& cmd) {
    IntField(cmd, "container", 0, INT32_MAX);
    if (!hooks_.tapShape) Fail("no play field");
    return CallHook(hooks_.tapShape, cmd);
  }

  json Ads(const json& cmd) {
    // Checked here so that bad fields are refused in the same words as for other commands,
    // whichever function is hooked in.
    ChoiceField(cmd, "unit", {"banner", "interstitial", "rewarded"});
    BoolField(cmd, "fill");
    if (!hooks_.ads) Fail("no ad network");
    return CallHook(hooks_.ads, cmd);
  }

  json Ad(const json& cmd) {
    ChoiceField(cmd, "action", {"complete", "close", "fail", "click"});
    if (!hooks_.ad) Fail("no ad network");
    return CallHook(hooks_.ad, cmd);
  }

  Engine& engine_;
  const AutomationHooks& hooks_;
  LogCollector log_;
  struct Dropped {
    std::size_t sounds = 0, vibrations = 0, analytics = 0, urls = 0;
  } dropped_;
};


// ==== reading lines =========================================================================

enum class LineRead { Line, TooLong, End };

// One line of input without its end; a line over kMaxLineBytes is read to its end and thrown
// away (memory stays bounded whatever the sender does).
LineRead ReadBoundedLine(std::istream& in, std::string& line) {
  line.clear();
  bool tooLong = false, any = false;
  char chunk[64 * 1024];
  while (true) {
    // Stops after at most 65535 characters, the chunk less its closing zero, so a longer line
    // arrives in pieces.
    in.getline(chunk, sizeof chunk);
    const std::streamsize got = in.gcount();
    if (in.bad()) return LineRead::End;
    const bool eof = in.eof();
    const bool full = in.fail() && !eof;     // the chunk filled up before the line end
    const bool sawEnd = !in.fail() && !eof;  // the line end was found (and counted in `got`)
    // The line end is counted although it is not stored: "ab" and its line end give got = 3 and
    // text = 2. A full chunk, or a last line without a line end, has nothing to take off.
    const std::size_t text = static_cast<std::size_t>(got) - (sawEnd && got > 0 ? 1 : 0);
    any = any || got > 0;
    if (!tooLong) {
      // Tested before appending, so `line` never grows past the limit. Once over it, the rest is
      // read but not stored.
      if (line.size() + text > kMaxLineBytes) {
        tooLong = true;
        // The swap gives the memory back, where clear() may keep it.
        std::string().swap(line);
      } else {
        line.append(chunk, text);
      }
    }
    if (full) {
      // A full chunk sets the fail bit, and while that is set the next getline reads nothing.
      in.clear();
      continue;
    }
    // A last line without a line end still counts, because `any` is true; the next call then reads
    // nothing and reports End. An empty line is not the end either, since its line end was seen.
    if (!sawEnd && !any) return LineRead::End;  // end of input
    return tooLong ? LineRead::TooLong : LineRead::Line;
  }
}

// Standard input read in blocks of whatever has arrived. std::cin, kept in step with C's
// stdio, reads it one character at a time through stdio's calls; nothing else in the process
// reads standard input, so reading ahead of the line is safe. Before it waits for more, the
// answers written so far are flushed (so a client never waits for an answer the game holds).
//
// A client that sends its next command as soon as it has read an answer (a bot, a test
// placing moves back to back) does so within a fraction of a millisecond; the game looks for
// it that long before it sleeps, so that each command does not also wait for the game's
// processor to wake from idle (tens of microseconds, far more on a virtual machine's idle
// processor). A client that thinks longer costs the game that fraction of a millisecond of
// processor time once per answer. On a crowded machine (the game waits to be given a
// processor: the kernel's count of its run-queue wait grows) looking would keep the client,
// woken on the game's processor, from running; there the game sleeps at once.
class StandardInput : public std::streambuf {
 public:
  explicit StandardInput(std::ostream& answers) : answers_(answers) {}
  ~StandardInput() override {
    if (statFd_ >= 0) ::close(statFd_);
  }
  StandardInput(const StandardInput&) = delete;
  StandardInput& operator=(const StandardInput&) = delete;

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    answers_.flush();
    if (!Crowded()) ArrivesSoon();
    ssize_t n;
    do {
      n = ::read(STDIN_FILENO, buffer_, sizeof buffer_);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return traits_type::eof();
    setg(buffer_, buffer_, buffer_ + n);
    return traits_type::to_int_type(*gptr());
  }

 private:
  static constexpr std::chrono::microseconds kLookFor{500};
  // Crowded: more than this run-queue wait per wait for input, over the last few waits (over
  // many more once crowded, which is then checked less often).
  static constexpr long long kCrowdedWaitNs = 20'000;
  static constexpr int kCheckEvery = 4, kCheckEveryCrowded = 64;

  // Whether input arrives within kLookFor (false: the read after it sleeps until it does).
  static bool ArrivesSoon() {
    const auto until = std::chrono::steady_clock::now() + kLookFor;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    do {
      if (::poll(&p, 1, 0) != 0) return true;  // readable, closed, or an error for the read to meet
    } while (std::chrono::steady_clock::now() < until);
    return false;
  }

  bool Crowded() {
    if (runWait_ < 0 && statFd_ != -1) runWait_ = RunQueueWait();
    if (++waits_ < (crowded_ ? kCheckEveryCrowded : kCheckEvery)) return crowded_;
    const long long now = RunQueueWait();
    crowded_ = now >= 0 && runWait_ >= 0 && (now - runWait_) / waits_ > kCrowdedWaitNs;
    runWait_ = now;
    waits_ = 0;
    return crowded_;
  }

  // Nanoseconds this thread has waited on a run queue (the second figure of its schedstat
  // line); -1 where the kernel does not say (never crowded then).
  long long RunQueueWait() {
    if (statFd_ == -2) statFd_ = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    if (statFd_ < 0) return -1;
    char line[96];
    const ssize_t n = ::pread(statFd_, line, sizeof line - 1, 0);
    if (n <= 0) return -1;
    line[n] = '\0';
    unsigned long long ran = 0, waited = 0;
    if (std::sscanf(line, "%llu %llu", &ran, &waited) != 2) return -1;
    return static_cast<long long>(waited);
  }

  int statFd_ = -2;  // -2: not opened yet; -1: none
  long long runWait_ = -1;
  int waits_ = 0;
  bool crowded_ = false;
  std::ostream& answers_;
  char buffer_[64 * 1024];
};

}  // namespace

// ==== public functions ======================================================================

json AnswerLine(Engine& engine, const AutomationHooks& hooks, std::string_view line) {
  if (line.size() > kMaxLineBytes) return AutomationError("the line is longer than 1 MiB; it was not read");
  // The session lasts for this one call, so "drain" finds only log lines written during it; an
  // AutomationSession keeps them between commands.
  Session session(engine, hooks);
  return session.Handle(line);
}

json AutomationError(std::string message) { return {{"ok", false}, {"error", std::move(message)}}; }

// World y grows upwards and window y downwards: at height 1280, world y 200 becomes 1080. The same
// formula turns a window point back into a world point.
Vec2 WorldToWindow(const Scene& scene, Vec2 world) { return {world.x, scene.ScreenSize().y - world.y}; }

// Quit is tested before each frame, so none runs here once it has been requested, whatever count
// is left.
void RunFrames(Engine& engine, std::int64_t frames) {
  for (std::int64_t i = 0; i < frames && !engine.QuitRequested(); ++i) engine.Frame();
}

int RunAutomation(Engine& engine, const AutomationHooks& hooks, std::istream& in, std::ostream& out) {
  if (!engine.Init()) {
    platform::Log::Error("Automation: the engine could not start");
    return 1;
  }
  {
    Session session(engine, hooks);
    std::string line;
    for (LineRead r; !engine.QuitRequested() && (r = ReadBoundedLine(in, line)) != LineRead::End;) {
      const json answer = r == LineRead::TooLong
                              ? AutomationError("the line is longer than 1 MiB; it was not read")
                              : session.Handle(line);
      out << Dump(answer) << '\n';
      // The answers to commands that came together go out together, when the next command
      // has not arrived yet; a client sending one command at a time gets each answer at once.
      if (in.rdbuf()->in_avail() <= 0) out.flush();
      if (!out) break;  // nobody reads the answers any more: shut down as at end of input
    }
    out.flush();
  }
  if (!engine.QuitRequested()) {
    InputEvent quit;
    quit.type = InputEvent::Type::Quit;
    engine.Post(quit);
    engine.Frame();
  }
  return 0;
}

int RunAutomation(Engine& engine, const AutomationHooks& hooks) {
  // A reader that goes away must end the session through a failed write, not kill the
  // process before the running game is saved.
  std::signal(SIGPIPE, SIG_IGN);
  StandardInput input(std::cout);
  std::istream in(&input);
  return RunAutomation(engine, hooks, in, std::cout);
}

// The member order matters: the session refers to `hooks`, so that copy must be built first and
// destroyed last. It is the member that is passed on, not `h`, which has been moved from.
struct AutomationSession::Impl {
  Impl(Engine& engine, AutomationHooks h) : hooks(std::move(h)), session(engine, hooks) {}
  AutomationHooks hooks;
  Session session;
};

// Unlike RunAutomation(), this does not call Init() or post a quit at the end; both are left to
// the engine's owner.
AutomationSession::AutomationSession(Engine& engine, AutomationHooks hooks)
    : impl_(std::make_unique<Impl>(engine, std::move(hooks))) {}
// A unique_ptr to Impl can only delete it where Impl is a complete type, as it is here.
AutomationSession::~AutomationSession() = default;

std::string AutomationSession::Handle(std::string_view line) {
  // A line this long is not a command; it is refused before anything parses it.
  constexpr size_t kMaxLine = 1u << 20;
  // The limit is 1048576 bytes, and a line of exactly that length still passes.
  if (line.size() > kMaxLine) return Dump(AutomationError("the line is longer than 1 MiB"));
  return Dump(impl_->session.Handle(line));
}

int RunAutomation(Engine& engine) {
  // A local is enough, because the session that refers to it ends before this function returns.
  const AutomationHooks none;
  return RunAutomation(engine, none);
}

}  // namespace app
