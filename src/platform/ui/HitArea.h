// A rectangular 2-D hit area (a box collider) with point queries. Its size is set by its
// owner (cells set it from their layout rectangle); it is centred on the object's pivot.
#pragma once

#include <cmath>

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
  // What that quick test works from: the object's place in its parent's space and how far
  // from it (along either axis) a point of the area can lie. It changes only with the
  // parent's size and rectangle corner, the object's rectangle and scale, and the area's size
  // and offset, so a caller may keep it while those stay the same.
  struct Reach {
    Vec2 at;
    float limit;
  };
  Reach ReachUnder(const GameObject::ParentFrame& parent) const;
  // Beyond the reach along an axis: outside. `local` is the point in the parent's space.
  static bool OutOfReach(const Reach& r, Vec2 local) {
    return std::fabs(local.x - r.at.x) > r.limit || std::fabs(local.y - r.at.y) > r.limit;  // NaN goes on
  }
  // The first active hit area, in hierarchy order, that contains the point (a point ray
  // with no direction).
  static HitArea* OverlapPoint(Scene& scene, Vec2 world);

 private:
  Vec2 size_{100, 100};
  bool Inside(const Affine& localToWorld, const Rect& localRect, Vec2 world) const;
};

}  // namespace platform
