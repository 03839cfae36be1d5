// A rectangular 2-D hit area (a box collider) with point queries. Its size is set by its
// owner (cells set it from their layout rectangle); it is centred on the object's pivot.
#pragma once

#include "platform/Component.h"
#include "platform/GameObject.h"

namespace platform {

class Scene;

class HitArea : public Component {
 public:
  Vec2 Size() const { return size_; }
  // Written through here, so that a component keeping the area the size of the object's
  // rectangle knows that its copy no longer stands.
  void SetSize(Vec2 size) {
    size_ = size;
    if (GameObject* o = gameObject()) o->TouchAreaWritten();
  }
  Vec2 offset{0, 0};

  bool Contains(Vec2 world) const;
  // Contains for an object whose parent gives `parent` (its FrameForChildren()): the same
  // arithmetic, for many children of one parent without walking up from each.
  bool ContainsUnder(const GameObject::ParentFrame& parent, Vec2 world) const;
  // The same answer, for many children of one parent with the parent's inverse transform
  // taken once: a point farther from the child's place in the parent's space than its area
  // reaches (whatever its own turn and scale, with a wide margin for rounding) is outside
  // without the exact test.
  bool ContainsUnder(const GameObject::ParentFrame& parent, const Affine& parentInverse, Vec2 world) const;
  // The first active hit area, in hierarchy order, that contains the point (a point ray
  // with no direction).
  static HitArea* OverlapPoint(Scene& scene, Vec2 world);

 private:
  Vec2 size_{100, 100};
  bool Inside(const Affine& localToWorld, const Rect& localRect, Vec2 world) const;
};

}  // namespace platform
