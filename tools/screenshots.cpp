// Screenshots of every screen of the first scene, for looking at the game's look in one
// language at one screen size. Each screen is shot from a scene of its own (headless engine,
// software rendering, virtual time, a store in memory), opened the way the game opens it and
// run until its opening animation has ended.
//
//   screenshots [--lang CODE] [--size WxH] [--out DIR] [--only NAME[,NAME...]] [--check]
//
//   --lang   language code of the string table (default en)
//   --size   screen size in pixels (default 720x1280)
//   --out    folder for the PNG files (default ./screenshots); files are NAME-LANG-WxH.png
//   --only   shoot only these screens (names as listed by --list)
//   --check  also lay out every label that is drawn and report each one whose text does not
//            fit its box even at its smallest size (OVERFLOW) or is drawn smaller than the
//            legible size, platform::Text::kLegibleSize (SMALL), and each button a touch
//            reaches whose touch area is under app::kit::kMinTouch (48 dp) on a side (TOUCH);
//            exit status 3 when there is one
//   --list   print the screen names and exit
//   --sheet FILE  also write one contact sheet of every shot, each scaled to 360 px wide
//
// Example: build/debug/tools/screenshots --lang de --size 1080x2400 --out /tmp/shots --check
//
// The overlays lie on the game's own play field (prefabs/PlayField), with the screens' overlay
// controller attached to it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/Kit.h"
#include "app/MainScene.h"
#include "app/PlayFieldAutomation.h"
#include "app/prefabs/HelpScreens.h"
#include "app/prefabs/PlayField.h"
#include "app/prefabs/TutorialPlayField.h"
#include "app/screens/PlayFieldOverlay.h"
#include "economy/CurrencyManager.h"
#include "core/Block.h"
#include "core/BlockShapeSpawner.h"
#include "core/GamePlay.h"
#include "core/NumberText.h"
#include "core/ScoreManager.h"
#include "save/GameMode.h"
#include "localization/LocalizationExtention.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/render/Png.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "ui/ExtentionMethods.h"
#include "ui/GameController.h"
#include "ui/GameOver.h"
#include "ui/GamePlayUI.h"
#include "ui/SplashManager.h"
#include "ui/StackManager.h"

namespace fs = std::filesystem;
using platform::Engine;
using platform::GameObject;

namespace {

struct Options {
  std::string lang = "en";
  int width = 720, height = 1280;
  std::string out = "screenshots";
  std::vector<std::string> only;
  bool check = false;
  bool list = false;
  std::string sheet;
};

// One shot, scaled down for the contact sheet.
struct Thumb {
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
};

Thumb Shrink(const std::vector<std::uint8_t>& px, int w, int h, int targetW) {
  Thumb t;
  const int f = std::max(1, w / targetW);
  t.w = w / f;
  t.h = h / f;
  t.rgba.assign(static_cast<size_t>(t.w) * t.h * 4, 0);
  for (int y = 0; y < t.h; ++y)
    for (int x = 0; x < t.w; ++x)
      for (int c = 0; c < 4; ++c) {
        int sum = 0;
        for (int dy = 0; dy < f; ++dy)
          for (int dx = 0; dx < f; ++dx) sum += px[((static_cast<size_t>(y) * f + dy) * w + x * f + dx) * 4 + c];
        t.rgba[(static_cast<size_t>(y) * t.w + x) * 4 + c] = static_cast<std::uint8_t>(sum / (f * f));
      }
  return t;
}

bool WriteSheet(const std::string& path, const std::vector<Thumb>& thumbs) {
  if (thumbs.empty()) return true;
  const int cols = std::min<int>(5, static_cast<int>(thumbs.size()));
  const int rows = (static_cast<int>(thumbs.size()) + cols - 1) / cols;
  int cw = 0, ch = 0;
  for (const Thumb& t : thumbs) {
    cw = std::max(cw, t.w);
    ch = std::max(ch, t.h);
  }
  const int gap = 8, W = cols * cw + (cols + 1) * gap, H = rows * ch + (rows + 1) * gap;
  std::vector<std::uint8_t> px(static_cast<size_t>(W) * H * 4, 255);
  for (size_t i = 0; i < thumbs.size(); ++i) {
    const int ox = gap + static_cast<int>(i % cols) * (cw + gap), oy = gap + static_cast<int>(i / cols) * (ch + gap);
    for (int y = 0; y < thumbs[i].h; ++y)
      std::copy_n(&thumbs[i].rgba[static_cast<size_t>(y) * thumbs[i].w * 4], thumbs[i].w * 4,
                  &px[((static_cast<size_t>(oy) + y) * W + ox) * 4]);
  }
  return platform::WritePng(path, px, W, H);
}

class Shooter {
 public:
  explicit Shooter(const Options& o) : opt_(o) {}

  // Builds a fresh scene, runs `open`, then `frames` frames, and writes NAME-LANG-WxH.png.
  bool Shoot(const std::string& name, const std::function<void(Engine&)>& open, int frames) {
    platform::EngineConfig c;
    c.headless = true;
    c.virtualTime = true;
    c.backend.size = {static_cast<float>(opt_.width), static_cast<float>(opt_.height)};
    c.backend.render = platform::RenderBackend::Software;
    c.inMemoryStore = true;
    c.recordDevices = true;
    c.lang = opt_.lang;
    c.seed = 1;
    Engine engine(c);
    if (!engine.Init()) return false;
    platform::Resources& res = *engine.GetServices().resources;
    app::RegisterPlayFieldPrefab(res);
    app::RegisterTutorialPlayFieldPrefab(res);
    app::RegisterHelpScreenPrefabs(res);
    // A player past the first launch, unless the shot is of the tutorial or of a help.
    platform::PreferenceStore& prefs = *engine.GetServices().prefs;
    if (name.rfind("tutorial", 0) != 0) prefs.SetInt("IsTutorCompleted", 1);
    if (name != "help-classic" && name.rfind("tutorial", 0) != 0) prefs.SetInt("isBasicHelpShown", 1);
    for (const char* mode : {"TIMED", "BLAST", "ADVANCE", "ROTATE"}) prefs.SetInt(std::string("isHelpShown_") + mode, 1);
    // The game's play field, with the screens' overlay on it (added here in case the prefab
    // does not add it itself).
    res.RegisterPrefab(app::kPlayFieldPrefab, [build = *res.FindPrefab(app::kPlayFieldPrefab)](platform::Scene& scene) {
      GameObject* root = build(scene);
      if (root && !root->GetComponent<game::GamePlayUI>()) app::AttachPlayFieldOverlay(root);
      return root;
    });
    game::GameController::SetGameMode(game::GameMode::CLASSIC);
    app::BuildMainScene(engine);
    engine.Frame();  // the stack opens the main menu
    if (name != "splash") HideSplash(engine);
    open(engine);
    for (int i = 0; i < frames; ++i) engine.Frame();
    engine.ForceRedraw();
    engine.Frame();
    if (opt_.check) {
      CheckTexts(engine, name);
      CheckTouchAreas(engine, name);
    }
    fs::create_directories(opt_.out);
    const std::string file = (fs::path(opt_.out) / (name + "-" + opt_.lang + "-" + std::to_string(opt_.width) + "x" +
                                                   std::to_string(opt_.height) + ".png"))
                                 .string();
    if (!engine.SaveScreenshot(file)) {
      std::fprintf(stderr, "screenshots: cannot write %s\n", file.c_str());
      return false;
    }
    std::printf("wrote %s\n", file.c_str());
    if (!opt_.sheet.empty()) {
      std::vector<std::uint8_t> px;
      int w = 0, h = 0;
      if (engine.GetRenderer()->ReadPixels(px, w, h)) thumbs.push_back(Shrink(px, w, h, 360));
    }
    return true;
  }

  int overflowing = 0;
  int small = 0;  // labels drawn below the legible size
  int smallTouch = 0;  // buttons whose touch area is under the smallest finger-sized one
  std::vector<Thumb> thumbs;

 private:
  static void HideSplash(Engine& engine) {
    if (auto* s = game::SplashManager::Instance()) {
      s->StopAllRoutines();
      s->isSplashShowed = true;
      if (platform::CanvasGroup* g = s->_splashScreen.Get()) g->gameObject()->SetActive(false);
    }
    (void)engine;
  }

  // Every drawn label whose text does not fit its box, even shrunk to its smallest size, and
  // every label drawn smaller than the legible size (labels of one fit group are drawn at the
  // smallest size of the group, so they are judged at that size).
  void CheckTexts(Engine& engine, const std::string& screen) {
    auto* r = dynamic_cast<platform::SdlRenderer*>(engine.GetRenderer());
    if (!r) return;
    const auto& texts = engine.LastDrawList().texts;
    std::vector<platform::SdlRenderer::TextMetrics> metrics(texts.size());
    std::vector<bool> measured(texts.size(), false);
    int groupPx[platform::kMaxFitGroups + 1] = {};
    for (size_t i = 0; i < texts.size(); ++i) {
      const platform::TextItem& t = texts[i];
      if (!t.text || t.text->empty() || !r->MeasureText(t, metrics[i])) continue;
      measured[i] = true;
      if (t.fitGroup > 0 && t.fitGroup <= platform::kMaxFitGroups) {
        int& g = groupPx[t.fitGroup];
        g = g == 0 ? metrics[i].pixelSize : std::min(g, metrics[i].pixelSize);
      }
    }
    const float scale = platform::CanvasScaleAt(game::StackManager::Instance()->mainMenu.Get());
    const int floorPx = static_cast<int>(std::lround(platform::Text::kLegibleSize * scale));
    for (size_t i = 0; i < texts.size(); ++i) {
      if (!measured[i]) continue;
      const platform::TextItem& t = texts[i];
      const platform::SdlRenderer::TextMetrics& m = metrics[i];
      if (!m.fits) {
        ++overflowing;
        std::printf("OVERFLOW %s [%s] \"%s\" box %.0fx%.0f at %d px, %d lines\n", screen.c_str(), opt_.lang.c_str(),
                    t.text->c_str(), t.boxPixels.x, t.boxPixels.y, m.pixelSize, m.lines);
      }
      int px = m.pixelSize;
      if (t.fitGroup > 0 && t.fitGroup <= platform::kMaxFitGroups && groupPx[t.fitGroup] > 0)
        px = std::min(px, groupPx[t.fitGroup]);
      if (px < floorPx) {
        ++small;
        std::printf("SMALL %s [%s] \"%s\" box %.0fx%.0f at %d px (legible %d px), %d lines\n", screen.c_str(),
                    opt_.lang.c_str(), t.text->c_str(), t.boxPixels.x, t.boxPixels.y, px, floorPx, m.lines);
      }
    }
  }

  // Every enabled button that a touch at the centre of its touch area reaches (so not the
  // buttons of a screen under a dialog) and whose touch area, in canvas units, is under
  // kMinTouch on a side.
  void CheckTouchAreas(Engine& engine, const std::string& screen) {
    platform::Scene& scene = engine.GetScene();
    const float scale = platform::CanvasScaleAt(game::StackManager::Instance()->mainMenu.Get());
    std::vector<GameObject*> todo(scene.Roots().begin(), scene.Roots().end());
    while (!todo.empty()) {
      GameObject* o = todo.back();
      todo.pop_back();
      if (!o->ActiveInHierarchy()) continue;
      for (GameObject* ch : o->Children()) todo.push_back(ch);
      auto* button = o->GetComponent<platform::Button>();
      if (!button || !button->IsActiveAndEnabled()) continue;
      const platform::Graphic* g = nullptr;
      for (auto& c : o->Components())
        if (auto* gr = dynamic_cast<platform::Graphic*>(c.get()); gr && gr->raycastTarget && gr->IsActiveAndEnabled()) {
          g = gr;
          break;
        }
      if (!g) continue;
      const platform::Rect hit = g->WorldHitRect();
      GameObject* reached = platform::EventSystem::Raycast(scene, hit.Center());
      if (!reached || (reached != o && !reached->IsChildOf(o))) continue;
      const float w = hit.w / scale, h = hit.h / scale;
      if (std::min(w, h) + 0.5f >= app::kit::kMinTouch) continue;
      ++smallTouch;
      std::printf("TOUCH %s [%s] %s touch area %.0fx%.0f canvas units (at least %.0f)\n", screen.c_str(),
                  opt_.lang.c_str(), o->Name().c_str(), w, h, app::kit::kMinTouch);
    }
  }

  const Options& opt_;
};

game::StackManager& Stack() { return *game::StackManager::Instance(); }

void OpenRef(platform::Ref<GameObject> game::StackManager::*screen) { game::ExtentionMethods::Activate((Stack().*screen).Get()); }

struct ScreenShot {
  const char* name;
  std::function<void(Engine&)> open;
  int frames;
};

std::vector<ScreenShot> AllScreens() {
  using game::StackManager;
  auto overPlayField = [](std::function<void(Engine&)> then) {
    return [then](Engine& e) {
      Stack().ActivateGamePlay();
      game::ExtentionMethods::Deactivate(Stack().mainMenu.Get());
      for (int i = 0; i < 20; ++i) e.Frame();
      then(e);
    };
  };
  auto gameOver = [](game::GameMode mode, int best, int score) {
    return [=](Engine& e) {
      game::GameController::SetGameMode(mode);
      e.GetServices().prefs->SetInt("BestScore_" + std::string(game::ModeName(mode)), best);
      GameObject* over = Stack().gameOverScreen.Get();
      game::ExtentionMethods::Activate(over);
      over->GetComponent<game::GameOver>()->SetLevelScore(score, 0);
    };
  };
  auto help = [overPlayField](const char* screen) {
    return overPlayField([screen](Engine&) { Stack().SpawnUIScreen(screen); });
  };
  // A moment of play: a game of `mode` with that stored best, cells filled, these shapes on
  // offer and that score, then the first shape dropped at (row, column); `frames` later (the
  // screen's own count) it is shot.
  struct Moment {
    game::GameMode mode = game::GameMode::CLASSIC;
    int best = 0;
    int score = 0;
    std::vector<std::pair<int, int>> cells;
    std::vector<int> shapes;
    int row = 0, column = 0;
    std::function<void()> before = {};
  };
  auto moment = [](Moment m) {
    return [m](Engine& e) {
      game::GameController::SetGameMode(m.mode);
      e.GetServices().prefs->SetInt("BestScore_" + std::string(game::ModeName(m.mode)), m.best);
      e.GetServices().prefs->SetInt("isHelpShown_" + std::string(game::ModeName(m.mode)), 1);
      Stack().ActivateGamePlay();
      game::ExtentionMethods::Deactivate(Stack().mainMenu.Get());
      for (int i = 0; i < 20; ++i) e.Frame();
      game::GamePlay* gp = game::GamePlay::Instance();
      game::BlockShapeSpawner* sp = game::BlockShapeSpawner::Instance();
      if (!gp || !sp) return;
      for (auto [r, c] : m.cells)
        if (game::Block* b = gp->CellAt(r, c)) b->ConvertToFilledBlock(3);
      for (auto& c : sp->ShapeContainers)
        for (GameObject* ch : c.Get()->Children()) e.GetScene().Destroy(ch);
      e.Frame();
      for (size_t i = 0; i < m.shapes.size() && i < sp->ShapeContainers.size(); ++i)
        sp->CreateShapeWithID(sp->ShapeContainers[i].Get(), m.shapes[i]);
      if (auto* s = game::ScoreManager::Instance()) {
        s->Score = m.score;
        if (s->txtScore) s->txtScore->SetText(game::FormatNumber(m.score));
      }
      if (m.before) m.before();
      for (int i = 0; i < 30; ++i) e.Frame();
      app::DragShape(e, 0, m.row, m.column);
    };
  };
  // A row of cells but the given columns, and a few loose cells that keep the board from
  // emptying.
  auto row = [](int r, std::initializer_list<int> except) {
    std::vector<std::pair<int, int>> out;
    for (int c = 0; c < 10; ++c)
      if (std::find(except.begin(), except.end(), c) == except.end()) out.emplace_back(r, c);
    return out;
  };
  auto plus = [](std::vector<std::pair<int, int>> a, std::vector<std::pair<int, int>> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::vector<std::pair<int, int>> loose = {{6, 2}, {6, 3}, {7, 3}, {5, 7}, {7, 8}};
  // The tutorial after `moves` of its placements (each into the open line, from its start).
  auto tutorial = [](int moves) {
    return [moves](Engine& e) {
      for (int i = 0; i < 60; ++i) e.Frame();
      const int targets[][2] = {{1, 2}, {6, 2}, {2, 1}, {2, 6}};
      for (int m = 0; m < moves; ++m) {
        app::DragShape(e, 0, targets[m][0], targets[m][1]);
        for (int i = 0; i < 150; ++i) e.Frame();
      }
    };
  };
  return {
      {"tutorial", tutorial(0), 90},
      {"tutorial-2", tutorial(2), 60},
      {"tutorial-end", tutorial(4), 1},
      {"help-classic", overPlayField([](Engine&) {}), 100},
      {"help-timed", help("Help-TimeMode"), 40},
      {"help-blast", help("Help-Bomb-Mode"), 40},
      {"help-advance", help("Help-Advance-Mode"), 40},
      {"help-rotate", help("Help-Rotate-Mode"), 40},
      {"help-hints", help("Help-Hints"), 40},
      {"splash", [](Engine&) {}, 40},
      {"main", [](Engine& e) {
         e.GetServices().prefs->SetInt("BestScore_CLASSIC", 2480);
         e.GetServices().prefs->SetInt("BestScore_BLAST", 960);
         // Re-read the best scores the menu shows.
         GameObject* menu = Stack().mainMenu.Get();
         menu->SetActive(false);
         menu->SetActive(true);
       }, 40},
      {"select-mode", [](Engine&) { OpenRef(&StackManager::selectModeScreen); }, 40},
      {"pause", overPlayField([](Engine&) { OpenRef(&StackManager::pauseSceen); }), 40},
      {"game-over", overPlayField(gameOver(game::GameMode::CLASSIC, 900, 1280)), 36},
      {"game-over-timed", overPlayField(gameOver(game::GameMode::TIMED, 5400, 2140)), 40},
      {"settings", [](Engine&) { OpenRef(&StackManager::settingsScreen); }, 40},
      {"language", [](Engine&) { OpenRef(&StackManager::selectLanguageScreen); }, 40},
      {"purchase-success", [](Engine&) { OpenRef(&StackManager::purchaseSuccessScreen); }, 40},
      {"purchase-fail", [](Engine&) { OpenRef(&StackManager::purchaseFailScreen); }, 40},
      {"quit", [](Engine& e) {
         game::ExtentionMethods::Activate(e.GetScene().FindObject("QuitConfirm", false));
       }, 40},
      {"shop", [](Engine&) { OpenRef(&StackManager::shopScreen); }, 40},
      // Opened by a clear-field hint (10 coins) at a balance of 3.
      {"shop-missing", [](Engine&) {
         game::CurrencyManager& coins = *game::CurrencyManager::Instance();
         coins.AddCoinBalance(3 - coins.GetCoinBalance());
         coins.SetWantedPrice(10);
         OpenRef(&StackManager::shopScreen);
       }, 40},
      // The play field with no coins: every hint dimmed.
      {"playfield-no-coins", overPlayField([](Engine&) {
         game::CurrencyManager& coins = *game::CurrencyManager::Instance();
         coins.AddCoinBalance(-coins.GetCoinBalance());
       }), 40},
      {"rate", [](Engine&) { OpenRef(&StackManager::rateScreen); }, 40},
      {"rate-stars", [](Engine&) {
         OpenRef(&StackManager::rateScreen);
         // Four stars chosen, not yet confirmed.
         if (GameObject* star = Stack().rateScreen->FindInChildren("star-4")) star->GetComponent<platform::Button>()->Click();
       }, 40},
      {"rate-thanks", [](Engine&) {
         OpenRef(&StackManager::rateScreen);
         GameObject* screen = Stack().rateScreen.Get();
         if (GameObject* star = screen->FindInChildren("star-2")) star->GetComponent<platform::Button>()->Click();
         if (GameObject* confirm = screen->FindInChildren("btn-confirm")) confirm->GetComponent<platform::Button>()->Click();
       }, 40},
      {"themes", [](Engine&) { OpenRef(&StackManager::selectThemeScreen); }, 40},
      {"alert", overPlayField([](Engine&) {
         if (auto* ui = game::GamePlayUI::Instance()) ui->EnableAlert(game::GameOverReason::OUT_OF_MOVES);
       }), 110},
      {"rescue", overPlayField([](Engine& e) {
         GameObject* rescue = Stack().recueScreen.Get();
         game::ExtentionMethods::Activate(rescue);
         if (GameObject* bg = rescue->FindInChildren("BlackBg")) bg->SetActive(true);
         if (GameObject* reason = rescue->FindInChildren("txt-rescue-reason"))
           game::LocalizationExtention::SetLocalizedTextForTag(reason, "txt-out-moves");
         (void)e;
       }), 40},
      // The hand at the end of its glide in the tutorial, with the ghost of the first shape.
      {"tutorial-hand", tutorial(0), 150},
      // A drop onto a closed cell of the tutorial: the shape wobbles on its way home.
      {"tutorial-refused", [tutorial](Engine& e) {
         tutorial(0)(e);
         app::DragShape(e, 0, 4, 6);
       }, 6},
      // Two lines: the praise word and the move's "+N" over them.
      {"points", moment({.cells = plus(plus(row(9, {0}), row(8, {0})), loose), .shapes = {2, 7, 8}, .row = 8, .column = 0}), 16},
      // The best score passed during play.
      {"new-best", moment({.best = 150, .score = 120, .cells = plus(row(9, {0, 1}), loose), .shapes = {1, 7, 8},
                           .row = 9, .column = 0}), 22},
      // The whole board emptied.
      {"board-clear", moment({.cells = row(9, {4, 5}), .shapes = {1, 7, 8}, .row = 9, .column = 4}), 30},
      // A bomb at zero going off (BLAST): its burst, the shake and the ending's alert.
      {"bomb-blast", moment({.mode = game::GameMode::BLAST, .cells = loose, .shapes = {0, 7, 8}, .row = 2, .column = 2,
                             .before = [] {
                               if (game::Block* b = game::GamePlay::Instance()->CellAt(4, 5)) b->ConvertToBomb(1);
                             }}), 38},
      // The game-over card while its score counts up, on a new best.
      {"game-over-counting", overPlayField(gameOver(game::GameMode::CLASSIC, 900, 1280)), 22},
  };
}

bool ParseSize(const std::string& s, int& w, int& h) {
  return std::sscanf(s.c_str(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 8192 && h <= 8192;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "screenshots: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--lang") o.lang = next();
    else if (a == "--size") {
      if (!ParseSize(next(), o.width, o.height)) {
        std::fprintf(stderr, "screenshots: --size takes WxH\n");
        return 2;
      }
    } else if (a == "--out") o.out = next();
    else if (a == "--only") {
      std::string list = next();
      size_t p = 0;
      while (p <= list.size()) {
        size_t q = list.find(',', p);
        o.only.push_back(list.substr(p, q == std::string::npos ? std::string::npos : q - p));
        if (q == std::string::npos) break;
        p = q + 1;
      }
    } else if (a == "--check") o.check = true;
    else if (a == "--list") o.list = true;
    else if (a == "--sheet") o.sheet = next();
    else {
      std::fprintf(stderr, "screenshots: unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  platform::Log::SetEchoToStderr(false);
  Shooter shooter(o);
  bool ok = true;
  for (const ScreenShot& s : AllScreens()) {
    if (o.list) {
      std::printf("%s\n", s.name);
      continue;
    }
    if (!o.only.empty() && std::find(o.only.begin(), o.only.end(), s.name) == o.only.end()) continue;
    ok = shooter.Shoot(s.name, s.open, s.frames) && ok;
  }
  if (!o.sheet.empty() && !WriteSheet(o.sheet, shooter.thumbs)) {
    std::fprintf(stderr, "screenshots: cannot write %s\n", o.sheet.c_str());
    ok = false;
  }
  if (!ok) return 1;
  return shooter.overflowing > 0 || shooter.small > 0 || shooter.smallTouch > 0 ? 3 : 0;
}
