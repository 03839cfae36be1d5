// Reparenting that would close a loop in the object tree is refused and logged, in every
// build, and leaves the tree as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Scene.h"

using namespace platform;

namespace {

TEST(HierarchyTest, AParentThatWouldCloseALoopIsRefusedAndLogged) {
  Scene scene;
  GameObject* root = scene.CreateObject("Root");
  GameObject* child = scene.CreateObject("Child", root);
  GameObject* grandchild = scene.CreateObject("Grandchild", child);
  struct Case {
    GameObject* object;
    GameObject* parent;
    const char* line;
  };
  const Case cases[] = {
      {child, child, "SetParent refused: Child is Child or lies under it"},
      {root, child, "SetParent refused: Child is Root or lies under it"},
      {root, grandchild, "SetParent refused: Grandchild is Root or lies under it"},
      {child, grandchild, "SetParent refused: Grandchild is Child or lies under it"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines;
    auto old = Log::SetHook([&](LogLevel, std::string_view t) { lines.emplace_back(t); });
    c.object->SetParent(c.parent);
    Log::SetHook(old);
    EXPECT_EQ(lines, std::vector<std::string>{c.line});
    EXPECT_EQ(root->Parent(), nullptr);
    EXPECT_EQ(child->Parent(), root);
    EXPECT_EQ(grandchild->Parent(), child);
    EXPECT_EQ(root->ChildCount(), 1u);
    EXPECT_EQ(child->ChildCount(), 1u);
  }
  // Moving up the tree is no loop.
  grandchild->SetParent(root);
  EXPECT_EQ(grandchild->Parent(), root);
  EXPECT_EQ(root->ChildCount(), 2u);
}

}  // namespace

namespace {

// A search by one name gives the first object of that name in hierarchy order, whatever the
// order the objects were made, renamed, hidden or marked for destruction in.
TEST(HierarchyTest, ASearchByNameFindsTheFirstInHierarchyOrder) {
  Scene scene;
  GameObject* r2 = scene.CreateObject("R2");
  GameObject* x1 = scene.CreateObject("X", r2);
  GameObject* r1 = scene.CreateObject("R1");
  r1->SetSiblingIndex(0);
  GameObject* deep = scene.CreateObject("Deep", r1);
  GameObject* x2 = scene.CreateObject("X", scene.CreateObject("Deeper", deep));
  GameObject* x3 = scene.CreateObject("X", r1);
  x3->SetSiblingIndex(0);
  EXPECT_EQ(scene.FindObject("X"), x3);
  x3->SetActive(false);
  EXPECT_EQ(scene.FindObject("X"), x2);
  EXPECT_EQ(scene.FindObject("X", false), x3);
  scene.Destroy(deep);
  EXPECT_EQ(scene.FindObject("X"), x1);
  // Made under an object already marked: the walk never reaches it.
  scene.CreateObject("Late", deep);
  EXPECT_EQ(scene.FindObject("Late", false), nullptr);
  x1->SetName("Y");
  EXPECT_EQ(scene.FindObject("X"), nullptr);
  EXPECT_EQ(scene.FindObject("Y"), x1);
  scene.FlushDestroyed();
  EXPECT_EQ(scene.FindObject("X", false), x3);
  EXPECT_EQ(scene.FindObject("Deeper", false), nullptr);
  // An object comes before what lies under it, and before its later siblings' subtrees.
  GameObject* n = scene.CreateObject("N", r2);
  scene.CreateObject("N", n);
  EXPECT_EQ(scene.FindObject("N"), n);
  // Many of one name (the search walks the tree then): the same answer.
  for (int i = 0; i < 12; ++i) scene.CreateObject("M", r2);
  GameObject* m = scene.CreateObject("M", r1);
  EXPECT_EQ(scene.FindObject("M"), m);
  EXPECT_EQ(scene.FindObject("R1/M"), m);
}

}  // namespace
