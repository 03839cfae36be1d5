/*
 * Tests points against a box in the object's local space, so the box turns and scales with the
 * object. Both queries share one test and differ only in where the matrix and rectangle come from.
 */
#include "platform/ui/HitArea.h"

#include "platform/Scene.h"

namespace platform {

bool HitArea::Inside(const Affine& localToWorld, const Rect& r, Vec2 world) const {
  Vec2 local = localToWorld.Inverse().Apply(world);
  // Centred on the rectangle's centre (the collider of a cell sits on its rectangle).
  Vec2 c = r.Center() + offset;
  // The edges belong to the box: a width of 100 around 0 accepts -50 to 50. A point on an edge
  // shared by two boxes is thus inside both.
  return local.x >= c.x - size.x * 0.5f && local.x <= c.x + size.x * 0.5f && local.y >= c.y - size.y * 0.5f &&
         local.y <= c.y + size.y * 0.5f;
}

bool HitArea::Contains(Vec2 world) const {
  const GameObject* o = gameObject();
  return Inside(o->LocalToWorld(), o->LocalRect(), world);
}

bool HitArea::ContainsUnder(const GameObject::ParentFrame& parent, Vec2 world) const {
  const GameObject* o = gameObject();
  return Inside(o->LocalToWorldIn(parent), o->LocalRectIn(parent), world);
}

namespace {
// Goes depth first and stops at the first match, so a parent wins over its children and an earlier
// sibling over a later one. This is the reverse of EventSystem::Raycast, where the later one is on
// top.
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
