/*
 * Builds a playable board in a headless engine with virtual time and an in-memory store, then lets
 * a test drive it by frames, direct cell fills, replaced shapes and simulated drags. Construction
 * runs in a fixed order: engine, stored values, prefab and mode, controllers and canvas, and last
 * the play field under that canvas. Fakes writes many of the calls it receives into a text log
 * that tests query, while moves and board state go through the app's automation functions. Error
 * lines are collected separately, by a log hook that lasts as long as its owner.
 */
#include "PlayFieldFixture.h"

#include <filesystem>

#include "app/PlayFieldAutomation.h"
#include "app/prefabs/PlayField.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "save/GameProgressManager.h"
#include "theme/ThemeManager.h"

namespace testing_game {

using namespace platform;

// Keeps the reason so that CurrentGameOverReason still answers with it when the rescue is carried
// out later. The log entry ends in the enum's number, so tests look for "rescue:0" or "rescue:1".
void Fakes::ShowRescue(game::GameOverReason r) {
  reason = r;
  log.push_back("rescue:" + std::to_string(static_cast<int>(r)));
  if (auto* p = game::GameProgressManager::Instance()) {
    p->isSavingEnabled = false;
    p->ClearProgress();
  }
}

GameObject* Fakes::GetScreen(Screen which) {
  // The order must follow the Screen enum, because the enum's value is the index into the list
  // built from these names.
  static const char* names[] = {"MainMenu", "Pause", "Rescue", "GameOver", "Shop", "Alert", "Rate", "Settings", "SelectTheme"};
  // The screens are made on the first request and start inactive; later requests return the same
  // objects.
  if (screens_.empty())
    for (const char* n : names) {
      GameObject* o = GetScene().CreateObject(n, gameObject());
      o->SetActive(false);
      screens_.push_back(o);
    }
  return screens_[static_cast<size_t>(which)];
}

bool Fakes::Logged(const std::string& entry) const { return Count(entry) > 0; }

int Fakes::Count(const std::string& entry) const {
  int n = 0;
  // Only whole entries match, and each match adds 1.
  for (auto& l : log) n += l == entry;
  return n;
}

Field::Field(FieldOptions o) {
  EngineConfig cfg;
  cfg.headless = true;
  cfg.virtualTime = true;
  cfg.backend.size = o.size;
  cfg.backend.render = RenderBackend::None;
  cfg.inMemoryStore = true;
  cfg.seed = o.seed;
  // The process id keeps test processes that run side by side out of each other's directory.
  cfg.dataDir = (std::filesystem::temp_directory_path() / ("bp-game-test-" + std::to_string(::getpid()))).string();
  engine_ = std::make_unique<Engine>(cfg);
  if (!engine_->Init()) throw std::runtime_error("engine did not start");
  if (o.prefs) o.prefs(prefs());
  app::RegisterPlayFieldPrefab(*scene().GetServices().resources);
  // The mode is not part of the field object, so each field sets it again before its play field is
  // built.
  game::SetCurrentMode(o.mode);
  Scene& s = scene();
  s.Construct([&]() -> GameObject* {
    GameObject* ctl = s.CreateObject("Controllers");
    ctl->AddComponent<game::ThemeManager>();
    if (o.withFakes) fakes_ = ctl->AddComponent<Fakes>();
    GameObject* canvas = s.CreateObject("Canvas");
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    scaler->matchWidthOrHeight = 1;
    s.CreateObject("EventSystem")->AddComponent<EventSystem>();
    return canvas;
  });
  GameObject* canvas = s.FindObject("Canvas");
  s.Construct([&]() -> GameObject* {
    GameObject* root = (*s.GetServices().resources->FindPrefab(app::kPlayFieldPrefab))(s);
    root->SetParent(canvas, false);
    if (o.configure) o.configure(root);
    return root;
  });
  Frames(1);  // layout, starts
  // With the frame above this makes 60 frames, one second at the rate Seconds uses.
  if (o.settle) Frames(59);
}

Field::~Field() {
  // Copy the path while the engine still exists, and delete the directory only once the engine has
  // let go of it. The error code overload keeps a failed removal from throwing out of the
  // destructor.
  const std::string dir = engine_->DataDir();
  engine_.reset();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

void Field::Frames(int n) {
  for (int i = 0; i < n; ++i) engine_->Frame();
}

void Field::FillCells(std::initializer_list<std::pair<int, int>> cells, int id) {
  for (auto [r, c] : cells) cell(r, c)->ConvertToFilledBlock(id);
}

// Columns in `except` are left as they are, not emptied.
void Field::FillRow(int r, std::initializer_list<int> except, int id) {
  for (int c = 0; c < gp()->TotalColumns(); ++c)
    if (std::find(except.begin(), except.end(), c) == except.end()) cell(r, c)->ConvertToFilledBlock(id);
}

void Field::FillColumn(int c, std::initializer_list<int> except, int id) {
  for (int r = 0; r < gp()->TotalRows(); ++r)
    if (std::find(except.begin(), except.end(), r) == except.end()) cell(r, c)->ConvertToFilledBlock(id);
}

void Field::SetShapes(std::initializer_list<int> ids) {
  auto* sp = spawner();
  for (auto& c : sp->ShapeContainers)
    for (GameObject* ch : c.Get()->Children()) scene().Destroy(ch);
  // A frame passes so the destroyed shapes are gone before new ones enter the containers.
  Frames(1);
  size_t i = 0;
  for (int id : ids) {
    if (id >= 0) {
      sp->CreateShapeWithID(sp->ShapeContainers[i].Get(), id);
    }
    // An id of -1 still uses up its position: {-1, 3} leaves container 0 empty and puts shape 3
    // into container 1.
    ++i;
  }
  Frames(25);
}

// Uses the same -1 for an empty container as SetShapes, so results compare directly with the ids
// passed in.
std::vector<int> Field::Shapes() {
  std::vector<int> out;
  for (size_t i = 0; i < spawner()->ShapeContainers.size(); ++i) {
    game::ShapeInfo* s = spawner()->ShapeInContainer(i);
    out.push_back(s ? s->ShapeID : -1);
  }
  return out;
}

bool Field::Drag(int container, int row, int column, bool settle) {
  nlohmann::json a = app::DragShape(*engine_, container, row, column);
  if (settle) Seconds(1.0f);
  return a.value("placed", false);
}

nlohmann::json Field::State() { return app::PlayFieldState(); }

std::vector<std::vector<int>> Field::Cells() { return State()["cells"].get<std::vector<std::vector<int>>>(); }

ErrorLog::ErrorLog() {
  Log::SetEchoToStderr(false);
  // The hook captures this object, so the destructor has to replace it before lines_ goes away.
  Log::SetHook([this](LogLevel level, std::string_view text) {
    if (level == LogLevel::Error) lines_.emplace_back(text);
  });
}

ErrorLog::~ErrorLog() {
  Log::SetHook({});
  Log::SetEchoToStderr(true);
}

bool ErrorLog::Contains(std::string_view part) const {
  for (auto& l : lines_)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

}  // namespace testing_game
