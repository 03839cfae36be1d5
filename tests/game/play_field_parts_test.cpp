// The parts of a play field find each other on that play field: a restart destroys the old
// field and builds a new one, and from then on every part (and the remembered lookup) answers
// with the new field's siblings, never the old one's.
#include <gtest/gtest.h>

#include "core/GamePlay.h"
#include "core/PlayFieldParts.h"
#include "core/ScoreManager.h"
#include "platform/Scene.h"

namespace {

struct Field {
  platform::GameObject* root = nullptr;
  game::GamePlay* gp = nullptr;
  game::ScoreManager* score = nullptr;
  platform::GameObject* cell = nullptr;  // stands for a board cell deep in the field
};

Field Build(platform::Scene& scene, const char* name) {
  Field f;
  f.root = scene.CreateObject(name);
  f.gp = f.root->AddComponent<game::GamePlay>();
  platform::GameObject* top = scene.CreateObject("Top", f.root);
  f.score = top->AddComponent<game::ScoreManager>();
  platform::GameObject* board = scene.CreateObject("Board", f.root);
  f.cell = scene.CreateObject("Cell", board);
  f.cell->AddComponent<platform::Component>();
  return f;
}

TEST(PlayFieldParts, APartFindsItsOwnFieldsSiblingsAcrossARestart) {
  platform::Scene scene;
  platform::GameObject* outside = scene.CreateObject("Menu");
  auto* menu = outside->AddComponent<platform::Component>();

  Field a = Build(scene, "FieldA");
  const platform::Component& fromA = *a.cell->GetComponent<platform::Component>();
  EXPECT_EQ(game::PlayFieldOf(fromA), a.gp);
  EXPECT_EQ(game::PlayFieldPart<game::ScoreManager>(fromA), a.score);
  EXPECT_EQ(game::PlayFieldPart<game::ScoreManager>(*a.gp), a.score) << "asked again: the kept part";
  EXPECT_EQ(game::PlayFieldPart<game::ScoreManager>(*menu), nullptr) << "not on a play field";

  // The restart: the old field goes at the end of the frame; the new one is built (and asks)
  // in the same frame, while the old one still stands.
  scene.Destroy(a.root);
  Field b = Build(scene, "FieldB");
  const platform::Component& fromB = *b.cell->GetComponent<platform::Component>();
  EXPECT_EQ(game::PlayFieldOf(fromB), b.gp);
  EXPECT_EQ(game::PlayFieldPart<game::ScoreManager>(fromB), b.score);
  EXPECT_EQ(game::PlayFieldPart<game::GamePlay>(fromB), b.gp);
  scene.FlushDestroyed();
  EXPECT_EQ(game::PlayFieldPart<game::ScoreManager>(fromB), b.score);
  EXPECT_EQ(game::ScoreManager::Instance(), b.score);
}

}  // namespace
