/*
 * Answers whether a world point lies in an object's rectangular area, by taking the point into the
 * object's own space and comparing it there, so turn and scale need no special handling. The
 * variants given a parent frame share that test; one first rejects far points by a cheap distance
 * check. The scene query tries objects depth first and stops at the first hit.
 */
#include "platform/ui/HitArea.h"

#include <algorithm>
#include <cmath>

#include "platform/Scene.h"

namespace platform {

bool HitArea::Inside(const Affine& localToWorld, const Rect& r, Vec2 world) const {
  Vec2 local = localToWorld.Inverse().Apply(world);
  // Centred on the rectangle's centre (the collider of a cell sits on its rectangle).
  Vec2 c = r.Center() + offset;
  // Edges count as inside: width 100 centred on 0 accepts x from -50 to 50.
  return local.x >= c.x - size_.x * 0.5f && local.x <= c.x + size_.x * 0.5f && local.y >= c.y - size_.y * 0.5f &&
         local.y <= c.y + size_.y * 0.5f;
}

bool HitArea::Contains(Vec2 world) const {
  const GameObject* o = gameObject();
  return Inside(o->LocalToWorld(), o->LocalRect(), world);
}

bool HitArea::ContainsUnder(const GameObject::ParentFrame& parent, Vec2 world) const {
  const GameObject* o = gameObject();
  return Inside(o->LocalToWorldIn(parent), o->LocalRectIn(parent), world);
}

HitArea::Reach HitArea::ReachUnder(const GameObject::ParentFrame& parent) const {
  const GameObject* o = gameObject();
  const Rect r = o->LocalRectIn(parent);
  const Vec2 c = r.Center() + offset;
  // Inside, the point is at the child's pivot plus its turn and scale of a point of the area.
  const float reach = std::max(std::fabs(o->localScale.x), std::fabs(o->localScale.y)) *
                      (std::fabs(c.x) + std::fabs(c.y) + 0.5f * (std::fabs(size_.x) + std::fabs(size_.y)));
  // Size 100 x 100, centre 0 and scale 1 give a reach of 100 and a limit of 204, while the
  // farthest corner is about 71 away.
  return {o->LocalPositionIn(parent), 2 * reach + 4};
}

bool HitArea::ContainsUnder(const GameObject::ParentFrame& parent, const Affine& parentInverse, Vec2 world) const {
  if (OutOfReach(ReachUnder(parent), parentInverse.Apply(world))) return false;
  return ContainsUnder(parent, world);
}

namespace {
// A parent is tested before its children, so it wins where they overlap.
HitArea* Walk(GameObject* o, Vec2 p) {
  if (!o->ActiveInHierarchy() || o->IsDestroying()) return nullptr;
  if (auto* h = o->GetComponent<HitArea>(); h && h->IsActiveAndEnabled() && h->Contains(p)) return h;
  for (GameObject* c : o->Children())
    if (HitArea* h = Walk(c, p)) return h;
  return nullptr;
}
}  // namespace

HitArea* HitArea::OverlapPoint(Scene& scene, Vec2 world) {
  for (GameObject* r : scene.Roots())
    if (HitArea* h = Walk(r, world)) return h;
  return nullptr;
}

}  // namespace platform
