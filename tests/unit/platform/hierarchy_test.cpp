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
