// The automation protocol driven through in-memory streams on a headless engine with a small
// scene of its own: two "btn-home" buttons (one in a menu, one in an opacity group named
// "Paused"), a label, a hidden panel, and a probe that records back presses and lifecycle.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Automation.h"
#include "e2e/Tmpfs.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/audio/AudioDevice.h"
#include "platform/services/DeviceServices.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"

using nlohmann::json;
using namespace platform;
namespace fs = std::filesystem;

namespace {

// Counts backs by polling in Update, so a press shows up only if a frame runs while the input
// service reports it. The callbacks append in arrival order, which lets a test compare the whole
// lifecycle sequence at once.
struct Probe : Component {
  int backs = 0;
  std::vector<std::string> lifecycle;
  void Update() override {
    if (GetScene().GetServices().input->BackPressed()) ++backs;
  }
  void OnApplicationPause(bool paused) override { lifecycle.push_back(paused ? "pause" : "resume"); }
  void OnApplicationQuit() override { lifecycle.push_back("quit"); }
};

// SetUp makes just the data folder; a test has to call Start before Run, since Run dereferences
// the engine that Start creates. Hooks are filled in before Run. The menu and probe pointers refer
// to objects of the engine's scene and must not be used once the engine is reset.
class AutomationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The static counter gives tests of one process different folders, and the process id keeps
    // test processes running side by side apart.
    static int counter = 0;
    dataDir = fs::temp_directory_path() / ("bp-automation-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
    fs::create_directories(dataDir);
  }
  void TearDown() override {
    // The engine goes first, so nothing of it is still using the folder when that is removed. The
    // error_code overload keeps a failed removal from throwing out of the teardown.
    engine.reset();
    std::error_code ec;
    fs::remove_all(dataDir, ec);
  }

  // The engine and the scene; a 720 x 1280 screen makes canvas units window pixels.
  void Start(RenderBackend render = RenderBackend::None) {
    EngineConfig c;
    c.headless = true;
    // The frame arithmetic in these tests rests on virtual time: a frame counts as 1/60 s however
    // long it really took, so 3 frames are 0.05 s on a slow machine too.
    c.virtualTime = true;
    c.backend.size = {720, 1280};
    c.backend.render = render;
    c.dataDir = dataDir.string();
    // Keeps preferences off the disk. The test of failing writes opens a file of its own instead.
    c.inMemoryStore = true;
    c.seed = 1;
    engine = std::make_unique<Engine>(c);
    engine->SetAudioDevice(std::make_shared<RecordingAudioDevice>());
    // ASSERT_TRUE leaves the enclosing function with a bare return, so Start has to stay void. Run
    // returns a value and for that reason checks with EXPECT_TRUE.
    ASSERT_TRUE(engine->Init());
    Scene& s = engine->GetScene();
    GameObject* canvas = s.CreateObject("Canvas");
    canvas->AddComponent<CanvasScaler>();
    s.CreateObject("EventSystem")->AddComponent<EventSystem>();

    menu = s.CreateObject("Menu", canvas);
    menu->Stretch();
    // Shares its name with the button under "Paused" on purpose: a bare "btn-home" is expected to
    // reach this one while the menu is active, and the other once the menu is hidden. Its canvas y
    // of 1000 to 1100 is window y 180 to 280.
    MakeButton("btn-home", menu, {100, 1000}, menuClicks);
    GameObject* title = s.CreateObject("txt-title", menu);
    title->SetRect({0, 0}, {0, 0}, {50, 600}, {400, 80});
    title->AddComponent<Text>()->SetText("Hello");

    GameObject* paused = s.CreateObject("Paused", canvas);
    paused->Stretch();
    paused->AddComponent<CanvasGroup>()->alpha = 0.5f;
    MakeButton("btn-home", paused, {100, 200}, pausedClicks)->GetComponent<Image>()->color.a = 0.8f;

    GameObject* hidden = s.CreateObject("Hidden", canvas);
    MakeButton("btn-secret", hidden, {400, 400}, secretClicks);
    // Deactivates the parent and leaves the button's own flag alone, so "btn-secret" counts as
    // inactive only if its ancestors are taken into account.
    hidden->SetActive(false);

    probe = s.CreateObject("Probe")->AddComponent<Probe>();
  }

  // A 200 x 100 button with its bottom-left corner at `pos` (canvas units, y up).
  GameObject* MakeButton(const char* name, GameObject* parent, Vec2 pos, int& clicks) {
    GameObject* o = engine->GetScene().CreateObject(name, parent);
    // Both anchors at the parent's bottom-left corner make `pos` an offset from there, whatever
    // the parent's size. This works without further layout because the parents are stretched or,
    // like "Hidden", need no exact place.
    o->SetRect({0, 0}, {0, 0}, pos, {200, 100});
    o->AddComponent<Image>();
    // The handler keeps a reference to the counter, so the counter must outlive the button. The
    // fixture's int members do, because TearDown resets the engine before the fixture is
    // destroyed.
    o->AddComponent<Button>()->onClick.Add([&clicks] { ++clicks; });
    return o;
  }

  // Feeds the lines, then end of input; every answer must be one JSON object on one line.
  std::vector<json> Run(const std::vector<std::string>& lines) {
    std::string input;
    // Each entry becomes one line, so an entry containing a line break would be served as two
    // commands and shift the indexes of the answers after it.
    for (const std::string& l : lines) input += l + "\n";
    std::istringstream in(input);
    std::ostringstream out;
    // Returns on a quit command or at the end of the input, which itself counts as a quit. A test
    // therefore passes its whole conversation in one call and uses hooks to change the scene in
    // between.
    exitCode = app::RunAutomation(*engine, hooks, in, out);
    std::vector<json> answers;
    std::istringstream text(out.str());
    for (std::string line; std::getline(text, line);) {
      // With exceptions turned off, unparsable text gives a discarded value that fails the
      // is_object check below, so the failure message shows the offending line. It is still
      // pushed, which keeps answer i paired with command i.
      json a = json::parse(line, nullptr, false);
      EXPECT_TRUE(a.is_object() && a.contains("ok") && a["ok"].is_boolean()) << line;
      answers.push_back(a);
    }
    return answers;
  }

  static void ExpectError(const json& a, const std::string& part) {
    // The defaults are chosen to fail: a missing "ok" reads as true and a missing "error" as an
    // empty string, in which a non-empty `part` cannot be found.
    EXPECT_EQ(a.value("ok", true), false) << a.dump();
    EXPECT_NE(a.value("error", std::string()).find(part), std::string::npos) << "expected '" << part << "' in " << a.dump();
  }

  fs::path dataDir;
  std::unique_ptr<Engine> engine;
  app::AutomationHooks hooks;
  // Starts at a value that differs from the expected 0, so a check for 0 also proves that
  // RunAutomation returned and set it.
  int exitCode = -1;
  GameObject* menu = nullptr;
  Probe* probe = nullptr;
  int menuClicks = 0, pausedClicks = 0, secretClicks = 0;
};

TEST_F(AutomationTest, StepAndAdvanceRunExactlyTheAskedFramesOfVirtualTime) {
  Start();
  // The frame count runs 0, then 3, then 33 (0.5 s is 30 frames), 34 (0.01 s), 34 again (a step of
  // 0 is valid and runs nothing), and 60 after 26 more. The closing state command adds none.
  auto a = Run({R"({"cmd":"state"})", R"({"cmd":"step","frames":3})", R"({"cmd":"advance","seconds":0.5})",
                R"({"cmd":"advance","seconds":0.01})", R"({"cmd":"step","frames":0})", R"({"cmd":"step","frames":26})",
                R"({"cmd":"state"})"});
  ASSERT_EQ(a.size(), 7u);
  // No frame runs before the first command asks; without providers the game's fields are null.
  EXPECT_EQ(a[0]["frame"], 0);
  EXPECT_EQ(a[0]["time"], 0.0);
  for (const char* key : {"mode", "stack", "active", "splash", "coins", "theme", "language", "sound", "music",
                          "vibration", "alert", "playfield"}) {
    // Presence is asserted before the null check because operator[] on a non-const json object
    // inserts null for a missing key, and the next line would then pass for a field that was never
    // sent.
    ASSERT_TRUE(a[0].contains(key)) << key;
    EXPECT_TRUE(a[0][key].is_null()) << key;
  }
  EXPECT_EQ(a[1]["frame"], 3);
  EXPECT_DOUBLE_EQ(a[1]["time"].get<double>(), 0.05);
  EXPECT_EQ(a[2]["frame"], 33);
  EXPECT_EQ(a[3]["frame"], 34);  // 0.6 frames round to one
  EXPECT_EQ(a[4]["frame"], 34);
  EXPECT_EQ(a[5]["frame"], 60);
  // Compares the printed text, where every digit counts; EXPECT_DOUBLE_EQ would accept a value a
  // few units in the last place away from 1.
  EXPECT_EQ(a[5]["time"].dump(), "1.0");  // sixty frames are one second, not 0.9999…
  EXPECT_EQ(a[6]["frame"], 60);
  EXPECT_EQ(exitCode, 0);
}

TEST_F(AutomationTest, MalformedLinesGetClearErrorsAndServingGoesOn) {
  Start();
  // Pairs an input line with a part of its expected error. Several sit just past a limit:
  // 18446744073709551615 is the largest unsigned 64-bit value and would read as -1 if taken as
  // signed, and 2147483648 is one above the largest 32-bit int. The "ads" and "drag_shape" rows
  // show that bad arguments are reported ahead of the missing hook: "fill":"yes" complains about
  // 'fill', while a valid "fill" gets as far as "no ad network".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"hello", "not valid JSON"},
      {"", "not valid JSON"},
      {"{\"cmd\":\"st\xff\"}", "not valid JSON"},
      {"[1,2]", "JSON object"},
      {"{}", "missing field 'cmd'"},
      {R"({"cmd":5})", "'cmd' must be a string"},
      {R"({"cmd":"fly"})", "unknown command 'fly'"},
      {R"({"cmd":"step"})", "missing field 'frames'"},
      {R"({"cmd":"step","frames":"3"})", "'frames' must be an integer"},
      {R"({"cmd":"step","frames":2.5})", "'frames' must be an integer"},
      {R"({"cmd":"step","frames":-1})", "'frames' must be between"},
      {R"({"cmd":"step","frames":18446744073709551615})", "'frames' must be between"},
      {R"({"cmd":"advance","seconds":"1"})", "'seconds' must be a number"},
      {R"({"cmd":"advance","seconds":-0.5})", "'seconds' must be between"},
      {R"({"cmd":"advance","seconds":1e300})", "'seconds' must be between"},
      {R"({"cmd":"tap","target":7})", "'target' must be a string"},
      {R"({"cmd":"tap","target":""})", "'target' must not be empty"},
      {R"({"cmd":"pointer","action":"hover","x":1,"y":1})", "one of down, move, up"},
      {R"({"cmd":"pointer","action":"down","x":"1","y":1})", "'x' must be a number"},
      {R"({"cmd":"pointer","action":"down","x":1})", "missing field 'y'"},
      {R"({"cmd":"key","key":"home"})", "'key' must be one of back"},
      {R"({"cmd":"app","state":"sleep"})", "one of background, foreground, quit"},
      {R"({"cmd":"find"})", "missing field 'name'"},
      {R"({"cmd":"set_pref","key":"k"})", "exactly one"},
      {R"({"cmd":"set_pref","key":"k","int":1,"string":"x"})", "exactly one"},
      {R"({"cmd":"set_pref","key":"k","int":1.5})", "'int' must be an integer"},
      {R"({"cmd":"set_pref","key":"k","int":2147483648})", "'int' must be between"},
      {R"({"cmd":"set_pref","key":"k","value":true})", "integer or a string"},
      {R"({"cmd":"set_pref","key":5,"int":1})", "'key' must be a string"},
      {R"({"cmd":"delete_pref"})", "missing field 'key'"},
      {R"({"cmd":"screenshot","path":""})", "'path' must not be empty"},
      {R"({"cmd":"screenshot","path":"x.png"})", "--render none"},
      {R"({"cmd":"ads","unit":"banner","fill":"yes"})", "'fill' must be true or false"},
      {R"({"cmd":"ads","unit":"popup","fill":true})", "one of banner, interstitial, rewarded"},
      {R"({"cmd":"ads","unit":"banner","fill":true})", "no ad network"},
      {R"({"cmd":"ad","action":"close"})", "no ad network"},
      {R"({"cmd":"drag_shape","container":0,"row":"a","column":1})", "'row' must be an integer"},
      {R"({"cmd":"drag_shape","container":0,"row":1,"column":1})", "no play field"},
      {R"({"cmd":"tap_shape","container":-1})", "'container' must be between"},
      {R"({"cmd":"tap_shape","container":1})", "no play field"},
  };
  std::vector<std::string> lines;
  for (auto& c : cases) lines.push_back(c.first);
  lines.push_back(R"({"cmd":"step","frames":1})");
  auto a = Run(lines);
  // Also proves that the empty line got an answer of its own; a skipped line would shift the pairs
  // compared below.
  ASSERT_EQ(a.size(), lines.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].first);
    ExpectError(a[i], cases[i].second);
  }
  // Nothing above ran a frame or wrote the store.
  EXPECT_EQ(a.back()["ok"], true);
  EXPECT_EQ(a.back()["frame"], 1);
  // "k" is the key used by the rejected set_pref lines, so its absence shows that a command with
  // one bad field writes nothing at all.
  EXPECT_FALSE(engine->GetServices().prefs->HasKey("k"));
}

TEST_F(AutomationTest, TapResolvesNamesAndPathsToActiveObjectsAndClicks) {
  Start();
  // Run takes all its lines at once, so a hook is the way to change the scene between two taps.
  // The empty object it returns is answered as a plain "ok": true.
  hooks.extraCommands["hide-menu"] = [this](const json&, Engine&) {
    menu->SetActive(false);
    return json::object();
  };
  auto a = Run({R"({"cmd":"tap","target":"btn-home"})", R"({"cmd":"state"})",
                R"({"cmd":"tap","target":"Paused/btn-home"})", R"({"cmd":"hide-menu"})",
                R"({"cmd":"tap","target":"btn-home"})", R"({"cmd":"tap","target":"Menu/btn-home"})",
                R"({"cmd":"tap","target":"Hidden/btn-secret"})", R"({"cmd":"tap","target":"btn-none"})",
                R"({"cmd":"tap","target":"Menu/btn-secret"})"});
  ASSERT_EQ(a.size(), 9u);
  EXPECT_EQ(a[0]["ok"], true);
  EXPECT_EQ(a[1]["frame"], 2);  // press, one frame, release, one frame
  EXPECT_EQ(a[3]["ok"], true);
  // A target that exists but is inactive gets a different error from one that is not there.
  // "Menu/btn-secret" below counts as not there, although both names exist, because the button is
  // not under that parent.
  ExpectError(a[5], "'Menu/btn-home' is inactive");
  ExpectError(a[6], "'Hidden/btn-secret' is inactive");
  ExpectError(a[7], "no object 'btn-none'");
  ExpectError(a[8], "no object 'Menu/btn-secret'");
  EXPECT_EQ(menuClicks, 1);
  EXPECT_EQ(pausedClicks, 2);  // by path, then by name once the menu's button was hidden
  EXPECT_EQ(secretClicks, 0);
}

TEST_F(AutomationTest, FindReportsWindowRectTextAndAlphaBeforeAnyFrame) {
  Start();
  auto a = Run({R"({"cmd":"find","name":"Paused/btn-home"})", R"({"cmd":"find","name":"txt-title"})",
                R"({"cmd":"find","name":"Hidden/btn-secret"})", R"({"cmd":"find","name":"btn-none"})",
                R"({"cmd":"state"})"});
  ASSERT_EQ(a.size(), 5u);
  EXPECT_EQ(a[0]["found"], true);
  EXPECT_EQ(a[0]["active"], true);
  // The window y is measured from the top to the upper edge: 1280 - (200 + 100) = 980.
  EXPECT_EQ(a[0]["rect"], json::parse("[100, 980, 200, 100]"));  // world y 200..300 on a 1280 screen
  EXPECT_TRUE(a[0]["text"].is_null());
  EXPECT_DOUBLE_EQ(a[0]["alpha"].get<double>(), 0.4);  // 0.8 colour alpha in a 0.5 group
  EXPECT_EQ(a[1]["text"], "Hello");
  // The flip gives the same number here by coincidence: 1280 - (600 + 80) = 600.
  EXPECT_EQ(a[1]["rect"], json::parse("[50, 600, 400, 80]"));
  EXPECT_DOUBLE_EQ(a[1]["alpha"].get<double>(), 1.0);
  // Unlike tap, find succeeds on an inactive object and reports the state in "active"; an unknown
  // name is also a normal answer, with "found" false, and not an error.
  EXPECT_EQ(a[2]["found"], true);
  EXPECT_EQ(a[2]["active"], false);
  EXPECT_EQ(a[3]["found"], false);
  EXPECT_TRUE(a[3]["rect"].is_null());
  // Still frame 0, so the rectangles above were worked out on demand and not left over from a
  // frame's layout.
  EXPECT_EQ(a[4]["frame"], 0);
}

// The touch area ("hit") beside the rectangle: grown around small art, null for what takes
// no touch; a press inside it but outside the art reaches the button.
TEST_F(AutomationTest, FindAnswersTheTouchAreaAndAPressInsideItReachesTheButton) {
  Start();
  // The art is 200 x 100, so a minimum of 160 x 140 leaves the width alone and adds 40 to the
  // height, 20 on either side: world y 180 to 320, which is window y 960 to 1100.
  engine->GetScene().FindObject("Paused", false)->FindChild("btn-home")->GetComponent<Image>()->minHitSize = {160, 140};
  auto a = Run({R"({"cmd":"find","name":"Paused/btn-home"})", R"({"cmd":"find","name":"Menu/btn-home"})",
                R"({"cmd":"find","name":"txt-title"})", R"({"cmd":"find","name":"btn-none"})",
                // 10 px under the art (world y 190), inside the touch area (180 to 320).
                R"({"cmd":"pointer","action":"down","x":150,"y":1090})",
                R"({"cmd":"pointer","action":"up","x":150,"y":1090})"});
  ASSERT_EQ(a.size(), 6u);
  EXPECT_EQ(a[0]["rect"], json::parse("[100, 980, 200, 100]"));
  EXPECT_EQ(a[0]["hit"], json::parse("[100, 960, 200, 140]"));  // only the short side grew
  // No minimum size was set on the menu's button, so its touch area is the art itself.
  EXPECT_EQ(a[1]["hit"], a[1]["rect"]);
  EXPECT_TRUE(a[2]["hit"].is_null()) << "a label takes no touch";
  EXPECT_TRUE(a[3]["hit"].is_null());
  EXPECT_EQ(pausedClicks, 1);
}

TEST_F(AutomationTest, PointerEventsUseWindowPixelsWithTheOriginAtTheTop) {
  Start();
  // Paused/btn-home spans window x 100..300, y 980..1080; the menu's spans y 180..280.
  auto a = Run({R"({"cmd":"pointer","action":"down","x":200,"y":1030})",
                R"({"cmd":"pointer","action":"up","x":200.5,"y":1030})",
                R"({"cmd":"pointer","action":"down","x":200,"y":230})",
                R"({"cmd":"pointer","action":"move","x":600,"y":600})",
                R"({"cmd":"pointer","action":"up","x":600,"y":600})", R"({"cmd":"state"})"});
  ASSERT_EQ(a.size(), 6u);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(a[i]["ok"], true) << i;
  // Five pointer commands make five frames: each runs one so that the event system sees the press,
  // the move and the release separately. The state command runs none.
  EXPECT_EQ(a[5]["frame"], 5);
  EXPECT_EQ(pausedClicks, 1);
  EXPECT_EQ(menuClicks, 0);  // released elsewhere: no click
}

TEST_F(AutomationTest, BackKeyAndLifecycleReachComponentsAndQuitEndsTheSession) {
  Start();
  auto a = Run({R"({"cmd":"key","key":"back"})", R"({"cmd":"app","state":"background"})",
                R"({"cmd":"app","state":"foreground"})", R"({"cmd":"app","state":"quit"})",
                R"({"cmd":"step","frames":1})"});
  ASSERT_EQ(a.size(), 4u);  // nothing is served after quit
  for (auto& x : a) EXPECT_EQ(x["ok"], true);
  EXPECT_EQ(probe->backs, 1);
  // Quitting from the foreground sends its own pause first, which accounts for the second "pause"
  // after the resume.
  EXPECT_EQ(probe->lifecycle, (std::vector<std::string>{"pause", "resume", "pause", "quit"}));
  // Four frames for the four commands served; the step after the quit would have made it five.
  EXPECT_EQ(engine->GetScene().GetClock().FrameCount(), 4u);
  EXPECT_EQ(exitCode, 0);
}

TEST_F(AutomationTest, EndOfInputShutsDownAsAQuit) {
  Start();
  auto a = Run({R"({"cmd":"step","frames":2})"});
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(exitCode, 0);
  // Running out of input sets the same quit request and sends the same pause and quit callbacks as
  // an explicit quit command, so components can save in either case.
  EXPECT_TRUE(engine->QuitRequested());
  EXPECT_EQ(probe->lifecycle, (std::vector<std::string>{"pause", "quit"}));
}

TEST_F(AutomationTest, PrefsRoundTripKeepsTypes) {
  Start();
  // "int" and "string" name the type outright, while "value" takes it from the JSON value. Both
  // forms are stored here and must read back alike.
  auto a = Run({R"({"cmd":"set_pref","key":"coins","int":15})", R"({"cmd":"set_pref","key":"theme","string":"Theme2"})",
                R"({"cmd":"set_pref","key":"best","value":-7})", R"({"cmd":"set_pref","key":"lang","value":"FR"})",
                R"({"cmd":"prefs"})", R"({"cmd":"delete_pref","key":"best"})",
                R"({"cmd":"set_pref","key":"coins","string":"many"})", R"({"cmd":"delete_pref","key":"absent"})",
                R"({"cmd":"prefs"})"});
  ASSERT_EQ(a.size(), 9u);
  for (auto& x : a) EXPECT_EQ(x["ok"], true) << x.dump();
  EXPECT_EQ(a[4]["prefs"], json::parse(R"({"coins":15,"theme":"Theme2","best":-7,"lang":"FR"})"));
  // Writing "coins" as a string replaces the integer entry, type included, and deleting the absent
  // key was answered as a success. The order of the keys does not matter, since json objects
  // compare by content.
  EXPECT_EQ(a[8]["prefs"], json::parse(R"({"coins":"many","theme":"Theme2","lang":"FR"})"));
  PreferenceStore& store = *engine->GetServices().prefs;
  EXPECT_EQ(store.GetString("coins"), "many");
  EXPECT_FALSE(store.HasKey("best"));
}

// A line over 1 MiB is answered without being parsed (and without being held whole); the
// lines after it are served as usual.
TEST_F(AutomationTest, ALineOverOneMebibyteGetsAnErrorAndServingGoesOn) {
  Start();
  // The padding alone has the length of the limit, so the line around it is certain to be over.
  const std::string pad = std::string(app::kMaxLineBytes, 'x');
  const std::string tooLong = R"({"cmd":"set_pref","key":"big","string":")" + pad + R"("})";
  // The text around the padding is 43 bytes, so this line ends 5 bytes under the limit. The
  // assertion below guards that sum if the command's text is changed.
  const std::string justFits = R"({"cmd":"set_pref","key":"fits","string":")" +
                               std::string(app::kMaxLineBytes - 48, 'y') + R"("})";
  ASSERT_LE(justFits.size(), app::kMaxLineBytes);
  // The long line comes first and last, to cover both picking up the next line after it and
  // meeting the end of the input right behind it.
  auto a = Run({tooLong, justFits, R"({"cmd":"step","frames":1})", tooLong});
  ASSERT_EQ(a.size(), 4u);
  ExpectError(a[0], "longer than 1 MiB");
  EXPECT_EQ(a[1]["ok"], true) << a[1].dump();
  EXPECT_EQ(a[2]["frame"], 1);
  ExpectError(a[3], "longer than 1 MiB");
  EXPECT_FALSE(engine->GetServices().prefs->HasKey("big"));
  EXPECT_TRUE(engine->GetServices().prefs->HasKey("fits"));
}

// A store write that could not be committed answers "ok": false with the store's reason; the
// value still holds for the running game.
TEST_F(AutomationTest, AStoreWriteThatFailsAnswersAnError) {
  e2e::Tmpfs disk("automation", 256 * 1024);
  // Not every environment allows the mount, so the test is skipped there and does not fail.
  if (!disk.Mounted()) GTEST_SKIP() << disk.SkipReason();
  Start();
  PreferenceStore& store = *engine->GetServices().prefs;
  const std::string file = (disk.path() / "prefs.db").string();
  ASSERT_TRUE(store.Open(file));
  // The file needs valid content before the disk turns read-only; otherwise the reopening below
  // would fail for want of a file and not for want of write access.
  ASSERT_TRUE(store.SetInt("coins", 3));
  store.Close();
  ASSERT_TRUE(disk.SetReadOnly(true));
  Log::SetEchoToStderr(false);
  // The open reports failure, yet the store goes on working in memory, which the commands below
  // depend on.
  EXPECT_FALSE(store.Open(file));
  auto a = Run({R"({"cmd":"set_pref","key":"coins","int":15})", R"({"cmd":"delete_pref","key":"coins"})",
                R"({"cmd":"set_pref","key":"theme","value":"Theme2"})", R"({"cmd":"prefs"})"});
  Log::SetEchoToStderr(true);
  ASSERT_EQ(a.size(), 4u);
  ExpectError(a[0], "could not save 'coins'");
  ExpectError(a[1], "could not delete 'coins'");
  ExpectError(a[2], "could not save 'theme'");
  // The running game sees both changes although neither was saved: "coins" was set to 15 and then
  // deleted, and "theme" holds its new value.
  EXPECT_EQ(a[3]["prefs"], json::parse(R"({"theme":"Theme2"})"));
  // `disk` is a local and is destroyed before TearDown resets the engine, so the store has to let
  // go of the file here.
  store.Close();
  ASSERT_TRUE(disk.SetReadOnly(false));
}

TEST_F(AutomationTest, DrainReturnsWhatWasRecordedOnceThenNothing) {
  Start();
  AudioClip pop;
  pop.name = "pop";
  hooks.extraCommands["make-noise"] = [&pop](const json&, Engine& e) {
    Services& s = e.GetServices();
    s.audio->PlayOneShot(pop, 0.8f);
    // A volume above 1 is expected back as 1 in the drain.
    s.audio->PlayOneShot(pop, 3.0f);
    s.vibration->Vibrate(40);
    // Two identical calls must count as two; the drain gives a number for vibrations and not a
    // list.
    s.vibration->Vibrate(40);
    s.analytics->Report("GameStarted");
    s.links->Open("https://example.org/rate");
    Log::Info("hello from the game");
    Log::Error("something failed");
    return json::object();
  };
  auto a = Run({R"({"cmd":"make-noise"})", R"({"cmd":"drain"})", R"({"cmd":"drain"})"});
  ASSERT_EQ(a.size(), 3u);
  const json& d = a[1];
  EXPECT_EQ(d["sounds"], json::parse(R"([{"clip":"pop","volume":0.8},{"clip":"pop","volume":1}])"));
  EXPECT_EQ(d["vibrations"], 2);
  EXPECT_EQ(d["analytics"], json::parse(R"(["GameStarted"])"));
  EXPECT_EQ(d["urls"], json::parse(R"(["https://example.org/rate"])"));
  // Searched for and not compared as a whole, because the engine may have logged lines of its own.
  EXPECT_NE(std::find(d["log"].begin(), d["log"].end(), json::parse(R"({"level":"info","text":"hello from the game"})")),
            d["log"].end());
  EXPECT_NE(std::find(d["log"].begin(), d["log"].end(), json::parse(R"({"level":"error","text":"something failed"})")),
            d["log"].end());
  EXPECT_EQ(a[2], json::parse(R"({"ok":true,"sounds":[],"vibrations":0,"analytics":[],"urls":[],"log":[],
                                  "dropped":{"sounds":0,"vibrations":0,"analytics":0,"urls":0,"log":0}})"));
}

// A client that never drains: each record keeps its newest entries only, within a command
// and across the frames of a long step, and the next drain counts the dropped ones.
TEST_F(AutomationTest, RecordsStayBoundedBetweenDrainsAndTheDrainCountsTheDropped) {
  Start();
  AudioClip oldClip, newClip;
  oldClip.name = "old";
  newClip.name = "new";
  const int extra = 205, kept = static_cast<int>(app::kMaxRecorded);
  hooks.extraCommands["make-noise"] = [&](const json&, Engine& e) {
    Services& s = e.GetServices();
    // The "old" entries come first and exceed the bound by exactly `extra`, so a record that drops
    // from the front ends up with "new" entries alone and counts 205 dropped.
    for (int i = 0; i < extra + kept; ++i) {
      const bool old = i < extra;
      s.audio->PlayOneShot(old ? oldClip : newClip, 1.f);
      s.vibration->Vibrate(old ? 1 : 40);
      s.analytics->Report(old ? "old" : "new");
      s.links->Open(old ? "old" : "new");
      Log::Info(old ? "old line" : "new line");
    }
    return json::object();
  };
  // One sound on each frame of a step three times the bound.
  struct Noisy : Component {
    AudioClip* clip = nullptr;
    void Update() override { GetScene().GetServices().audio->PlayOneShot(*clip, 1.f); }
  };
  GameObject* noisy = engine->GetScene().CreateObject("Noisy");
  // Inactive until the "noisy" command, so no sound from it reaches the first drain, and `clip` is
  // set before any Update can dereference it.
  noisy->SetActive(false);
  noisy->AddComponent<Noisy>()->clip = &newClip;
  hooks.extraCommands["noisy"] = [noisy](const json&, Engine&) {
    noisy->SetActive(true);
    return json::object();
  };
  // The hook logs well over a thousand lines, which would otherwise flood the test's output.
  Log::SetEchoToStderr(false);
  auto a = Run({R"({"cmd":"make-noise"})", R"({"cmd":"drain"})", R"({"cmd":"noisy"})", R"({"cmd":"step","frames":3000})",
                R"({"cmd":"drain"})"});
  Log::SetEchoToStderr(true);
  ASSERT_EQ(a.size(), 5u);
  const json& d = a[1];
  ASSERT_EQ(d["sounds"].size(), app::kMaxRecorded);
  for (const json& x : d["sounds"]) EXPECT_EQ(x["clip"], "new");
  EXPECT_EQ(d["vibrations"], kept);
  ASSERT_EQ(d["analytics"].size(), app::kMaxRecorded);
  for (const json& x : d["analytics"]) EXPECT_EQ(x, "new");
  ASSERT_EQ(d["urls"].size(), app::kMaxRecorded);
  for (const json& x : d["urls"]) EXPECT_EQ(x, "new");
  ASSERT_EQ(d["log"].size(), app::kMaxRecorded);
  EXPECT_EQ(d["log"].back()["text"], "new line");
  EXPECT_EQ(std::count_if(d["log"].begin(), d["log"].end(), [](const json& l) { return l["text"] == "old line"; }), 0);
  for (const char* record : {"sounds", "vibrations", "analytics", "urls"}) EXPECT_EQ(d["dropped"][record], extra) << record;
  EXPECT_GE(d["dropped"]["log"].get<int>(), extra);  // and any line the engine wrote before
  const json& later = a[4];
  EXPECT_EQ(later["sounds"].size(), app::kMaxRecorded);
  // 3000 sounds less the 1000 kept. The 205 from the first round are not added, so a drain resets
  // the counts as well as the records.
  EXPECT_EQ(later["dropped"]["sounds"], 2000);
  EXPECT_EQ(later["dropped"]["vibrations"], 0);
}

TEST_F(AutomationTest, GameHooksFillStateAndAnswerTheirCommands) {
  Start();
  json seen;
  // Called for the state command; fields it leaves out, such as "playfield", stay null.
  hooks.fillState = [](json& s) {
    s["mode"] = "CLASSIC";
    s["coins"] = 15;
    s["frame"] = -1;  // the clock's own fields cannot be overridden
  };
  hooks.dragShape = [&seen](const json& cmd, Engine& e) {
    seen = cmd;
    // A hook may run frames itself. The clock moves with them, which is why the state command
    // after it reports frame 12.
    app::RunFrames(e, 12);
    return json{{"placed", true}};
  };
  hooks.tapShape = [](const json&, Engine&) { return app::AutomationError("no shape in container 2"); };
  // An exception from a hook becomes that command's error answer and does not end the session, as
  // the commands after it show.
  hooks.ads = [](const json&, Engine&) -> json { throw std::runtime_error("boom"); };
  // Valid JSON but not an object, so there is nothing to add "ok" to; the command is answered with
  // an error.
  hooks.ad = [](const json&, Engine&) { return json(5); };
  // Registered under a built-in name to show which one is run: the last answer is frame 13, one
  // more than 12, and not the error "replaced".
  hooks.extraCommands["step"] = [](const json&, Engine&) { return app::AutomationError("replaced"); };
  auto a = Run({R"({"cmd":"drag_shape","container":1,"row":3,"column":4})", R"({"cmd":"state"})",
                R"({"cmd":"tap_shape","container":2})", R"({"cmd":"ads","unit":"rewarded","fill":false})",
                R"({"cmd":"ad","action":"complete"})", R"({"cmd":"step","frames":1})"});
  ASSERT_EQ(a.size(), 6u);
  EXPECT_EQ(a[0], json::parse(R"({"ok":true,"placed":true})"));
  EXPECT_EQ(seen["row"], 3);
  EXPECT_EQ(a[1]["mode"], "CLASSIC");
  EXPECT_EQ(a[1]["coins"], 15);
  EXPECT_EQ(a[1]["frame"], 12);
  EXPECT_TRUE(a[1]["playfield"].is_null());
  ExpectError(a[2], "no shape in container 2");
  ExpectError(a[3], "boom");
  ExpectError(a[4], "did not answer with an object");
  EXPECT_EQ(a[5]["frame"], 13);  // built-in commands win over extra ones
}

TEST_F(AutomationTest, ScreenshotWritesAPngWhenThereIsARenderer) {
  Start(RenderBackend::Software);
  const std::string path = (dataDir / "shot.png").string();
  // Built as json and dumped, so characters in the path that need escaping arrive intact.
  auto a = Run({R"({"cmd":"step","frames":1})", json{{"cmd", "screenshot"}, {"path", path}}.dump(),
                json{{"cmd", "screenshot"}, {"path", (dataDir / "no-such-dir" / "x.png").string()}}.dump()});
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[1]["ok"], true) << a[1].dump();
  std::ifstream f(path, std::ios::binary);
  char magic[8] = {};
  f.read(magic, 8);
  // A PNG file begins with a non-ASCII byte followed by the letters "PNG", hence the offset of
  // one.
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
  // A missing folder is not created; the command reports the failed write.
  ExpectError(a[2], "could not write");
}

}  // namespace

// The line-at-a-time session (the web page's function) answers as the stream does, keeps its
// hooks and logs across lines, and refuses a line over 1 MiB without parsing it.
TEST_F(AutomationTest, SessionAnswersOneLineAtATimeLikeTheStream) {
  Start();
  // The session gets its own hooks, so the fixture's `hooks` play no part in this test.
  app::AutomationHooks own;
  own.fillState = [](json& s) { s["mode"] = "TIMED"; };
  app::AutomationSession session(*engine, own);
  EXPECT_EQ(json::parse(session.Handle(R"({"cmd":"step","frames":3})")), json::parse(R"({"ok":true,"frame":3,"time":0.05})"));
  EXPECT_EQ(json::parse(session.Handle(R"({"cmd":"state"})"))["mode"], "TIMED");
  EXPECT_EQ(json::parse(session.Handle(R"({"cmd":"tap","target":"btn-home"})"))["ok"], true);
  EXPECT_EQ(menuClicks, 1);
  // Written between two Handle calls, so the session has to be collecting log lines for as long as
  // it lives and not just while it handles a command.
  Log::Error("seen by drain");
  const json drained = json::parse(session.Handle(R"({"cmd":"drain"})"));
  ASSERT_TRUE(drained["log"].is_array()) << drained.dump();
  EXPECT_TRUE(std::any_of(drained["log"].begin(), drained["log"].end(), [](const json& l) { return l["text"] == "seen by drain"; }));
  ExpectError(json::parse(session.Handle("not json")), "not valid JSON");
  // The padding alone is 1 MiB, which puts the line over the limit. Its step is valid and must
  // still not run, or the frame count below would be 7.
  const std::string huge = R"({"cmd":"step","frames":1,"pad":")" + std::string(1u << 20, 'x') + "\"}";
  ExpectError(json::parse(session.Handle(huge)), "longer than 1 MiB");
  EXPECT_EQ(json::parse(session.Handle(R"({"cmd":"step","frames":1})"))["frame"], 6);  // 3 + a tap's 2 + 1
}
