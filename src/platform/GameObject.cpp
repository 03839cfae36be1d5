/*
 * Places, orders and activates the nodes of the scene tree and turns anchors, pivot and offsets
 * into local and world coordinates. A node's siblings lie in its parent's child list or, for a
 * root, in the scene's root list, so hierarchy edits branch on the parent and then notify the
 * scene. World transforms are worked out on request by walking up the parents; the functions
 * ending in In take one precomputed parent frame instead. Rectangle setters finish in RectWritten,
 * which advances the versions and wakes components waiting for a write.
 */
#include "platform/GameObject.h"

#include <algorithm>

#include "platform/Component.h"
#include "platform/Log.h"
#include "platform/Scene.h"

namespace platform {

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {}

GameObject::~GameObject() {
  // The object's own liveness block expires before any component destructor runs.
  Expire();
  // Components go before the object; their own liveness blocks expire in their destructors.
  components_.clear();
}

void GameObject::SetName(std::string name) {
  // The index is chained by the name's hash, so the object leaves its old chain while it still has
  // the old name and joins the new one afterwards.
  scene_->UnindexName(this);
  name_ = std::move(name);
  scene_->IndexName(this);
}

// ---- hierarchy ---------------------------------------------------------------------------

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
  // Passing the current parent changes nothing: the object keeps its sibling place instead of
  // becoming the last child.
  if (parent == parent_) {
    return;
  }
  // An object under itself or under one of its descendants would make a loop of the tree:
  // refused, in every build, and logged, so the caller's mistake shows.
  if (parent && (parent == this || parent->IsChildOf(this))) {
    Log::Error("SetParent refused: " + parent->Name() + " is " + name_ + " or lies under it");
    return;
  }
  Vec2 worldPos{};
  Vec2 worldScale{};
  float worldRot = 0;
  // These three walk the parent chain, so they must be read before the object is unlinked from the
  // old parent.
  if (worldPositionStays) {
    worldPos = WorldPosition();
    worldScale = LossyScale();
    worldRot = WorldRotation();
  }
  if (parent_) {
    auto& sib = parent_->children_;
    // The result of find is used unchecked: a non-null parent_ means this object is in that
    // parent's children_, and every relinking must keep both sides in step.
    sib.erase(std::find(sib.begin(), sib.end(), this));
    ++parent_->childrenVersion_;
  } else {
    scene_->RemoveRoot(this);
  }
  parent_ = parent;
  if (parent_) {
    parent_->children_.push_back(this);
    ++parent_->childrenVersion_;
    scene_->StructureChanged();
  } else {
    scene_->AdoptRoot(this);
  }
  if (worldPositionStays) {
    Vec2 ps = parent_ ? parent_->LossyScale() : Vec2{1, 1};
    // Divides the new parent's scale out: world scale 2 under a parent scale of 0.5 gives local
    // scale 4. An axis where the parent's scale is zero takes the world value as it is, avoiding a
    // division by zero.
    localScale = {ps.x != 0 ? worldScale.x / ps.x : worldScale.x, ps.y != 0 ? worldScale.y / ps.y : worldScale.y};
    localRotation = worldRot - (parent_ ? parent_->WorldRotation() : 0.f);
    SetWorldPosition(worldPos);
  }
  scene_->MarkDirty();
  // The new parent may differ in active state. This comes last, when links and placement are
  // already final.
  scene_->OnActivationChanged(this);
}

int GameObject::SiblingIndex() const {
  const auto& sib = parent_ ? parent_->children_ : scene_->roots_;
  auto it = std::find(sib.begin(), sib.end(), this);
  return it == sib.end() ? -1 : static_cast<int>(it - sib.begin());
}

void GameObject::SetSiblingIndex(int index) {
  auto& sib = parent_ ? parent_->children_ : scene_->roots_;
  auto it = std::find(sib.begin(), sib.end(), this);
  if (it == sib.end()) return;
  sib.erase(it);
  // The object is already out of the list, so size() is the last valid place. With four siblings,
  // index 1 << 30 is clamped to 3 and the object goes to the end.
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, this);
  if (parent_) ++parent_->childrenVersion_;
  scene_->StructureChanged();
  scene_->MarkDirty();
}

void GameObject::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void GameObject::SetAsFirstSibling() { SetSiblingIndex(0); }

// Strict ancestry: an object is not its own child, and a null ancestor gives false.
bool GameObject::IsChildOf(const GameObject* ancestor) const {
  for (const GameObject* p = parent_; p; p = p->parent_)
    if (p == ancestor) return true;
  return false;
}

GameObject* GameObject::FindChild(std::string_view name) const {
  for (GameObject* c : children_)
    if (c->name_ == name && !c->destroying_) return c;
  return nullptr;
}

// For "Panel/btn-close" the slash is at 5: "Panel" is looked up, six characters are dropped, and
// "btn-close" has no slash, so the loop ends there. An empty path gives nullptr, and one trailing
// slash is ignored.
GameObject* GameObject::FindPath(std::string_view path) const {
  const GameObject* cur = this;
  while (!path.empty() && cur) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    cur = cur->FindChild(part);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<GameObject*>(cur == this ? nullptr : cur);
}

GameObject* GameObject::FindInChildren(std::string_view name, bool includeInactive) {
  // Rejecting an object here also skips its whole subtree.
  if (destroying_ || (!includeInactive && !activeInHierarchy_)) return nullptr;
  if (name_ == name) return this;
  for (GameObject* c : children_)
    if (GameObject* f = c->FindInChildren(name, includeInactive)) return f;
  return nullptr;
}

// ---- activation --------------------------------------------------------------------------

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (parent_) ++parent_->childrenVersion_;
  scene_->MarkDirty();
  scene_->OnActivationChanged(this);
}

// Parents are settled before their children, which read the parent's fresh flag; the parent of the
// starting object must already be right. Only objects whose effective state flips are added to
// `changed`, so a child switched off by its own flag is left out when its parent goes inactive.
void GameObject::RecomputeActive(std::vector<GameObject*>& changed) {
  bool parentActive = parent_ ? parent_->activeInHierarchy_ : true;
  bool now = activeSelf_ && parentActive;
  if (now != activeInHierarchy_) {
    activeInHierarchy_ = now;
    scene_->ActivationChanged(this);
    changed.push_back(this);
  }
  for (GameObject* c : children_) c->RecomputeActive(changed);
}

// ---- components --------------------------------------------------------------------------

void GameObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  // Owner and roles are set before the scene is told of the component.
  raw->owner_ = this;
  componentRoles_ = static_cast<std::uint8_t>(componentRoles_ | raw->roles_);
  components_.push_back(std::move(c));
  scene_->StructureChanged();
  scene_->MarkDirty();
  scene_->RefreshComponent(raw);
}

bool GameObject::IsComponentDestroying(const Component* c) const { return c->destroying_; }

// ---- layout ------------------------------------------------------------------------------

void GameObject::RectWritten() {
  rectVersion_ = ++scene_->rectStamp_;
  if (parent_) ++parent_->childRectsVersion_;
  if (rectWatchers_) WakeRectWatchers();
}

void GameObject::WakeRectWatchers() {
  // Cleared so that later writes skip the component scan until the flag is set again.
  rectWatchers_ = false;
  // They kept their places in the late-update list; the step calls them again from now on.
  for (auto& c : components_)
    if (c->lateUntilRect_) {
      c->lateUntilRect_ = false;
      c->lateUpdates_ = true;
    }
}

void GameObject::SetRect(Vec2 anchor, Vec2 pivotAt, Vec2 position, Vec2 size) {
  anchorMin_ = anchorMax_ = anchor;
  pivot_ = pivotAt;
  anchoredPosition_ = position;
  sizeDelta_ = size;
  RectWritten();
}

void GameObject::Stretch(float left, float bottom, float right, float top) {
  anchorMin_ = {0, 0};
  anchorMax_ = {1, 1};
  pivot_ = {0.5f, 0.5f};
  // Offsets: min corner at (left, bottom), max corner at (-right, -top).
  sizeDelta_ = {-(left + right), -(bottom + top)};
  // With a parent 200 wide, left 10 and right 30, the width is 200 - 40 = 160 and the centre moves
  // by -10 to 90, so the rectangle spans 10 to 170.
  anchoredPosition_ = {(left - right) * 0.5f, (bottom - top) * 0.5f};
  RectWritten();
}

Vec2 GameObject::ParentSize() const { return parent_ ? parent_->RectSize() : scene_->ScreenSize(); }

Vec2 GameObject::ParentRectMin() const {
  if (!parent_) return {0, 0};
  Vec2 s = parent_->RectSize();
  return {-parent_->pivot_.x * s.x, -parent_->pivot_.y * s.y};
}

Vec2 GameObject::RectSizeFromParent() const {
  Vec2 ps = ParentSize();
  return {(anchorMax_.x - anchorMin_.x) * ps.x + sizeDelta_.x, (anchorMax_.y - anchorMin_.y) * ps.y + sizeDelta_.y};
}

// Solves RectSizeFromParent for the size delta: with anchors 0 to 1, a parent 200 wide and a
// wanted width of 160, it is -40. The pivot point stays where it is, so the rectangle grows or
// shrinks about it.
void GameObject::SetRectSize(Vec2 size) {
  Vec2 ps = ParentSize();
  sizeDelta_ = {size.x - (anchorMax_.x - anchorMin_.x) * ps.x, size.y - (anchorMax_.y - anchorMin_.y) * ps.y};
  RectWritten();
}

Rect GameObject::LocalRect() const {
  Vec2 s = RectSize();
  return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Vec2 GameObject::LocalPosition() const {
  Vec2 ps = ParentSize();
  Vec2 pmin = ParentRectMin();
  // The reference point lies between the anchors in proportion to the pivot. With anchors 0.25 to
  // 0.75, pivot 0, a centred parent 200 wide and an anchored position of 10, x is -100 + 50 + 10 =
  // -40.
  Vec2 a{anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x, anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y};
  return {pmin.x + a.x * ps.x + anchoredPosition_.x, pmin.y + a.y * ps.y + anchoredPosition_.y};
}

GameObject::ParentFrame GameObject::FrameForChildren() const {
  const Vec2 s = RectSize();
  return {LocalToWorld(), s, {-pivot_.x * s.x, -pivot_.y * s.y}};
}

// The same arithmetic as RectSize, LocalRect, LocalPosition and LocalToWorld, with the
// parent's values given.
Rect GameObject::LocalRectIn(const ParentFrame& parent) const {
  const Vec2 ps = parent.size;
  const Vec2 s{(anchorMax_.x - anchorMin_.x) * ps.x + sizeDelta_.x, (anchorMax_.y - anchorMin_.y) * ps.y + sizeDelta_.y};
  return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Vec2 GameObject::LocalPositionIn(const ParentFrame& parent) const {
  const Vec2 ps = parent.size;
  const Vec2 pmin = parent.rectMin;
  Vec2 a{anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x, anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y};
  return {pmin.x + a.x * ps.x + anchoredPosition_.x, pmin.y + a.y * ps.y + anchoredPosition_.y};
}

Affine GameObject::LocalToWorldIn(const ParentFrame& parent) const {
  return parent.toWorld * Affine::TRS(LocalPositionIn(parent), localRotation, localScale);
}

void GameObject::SetLocalPosition(Vec2 p) {
  Vec2 cur = LocalPosition();
  // Anchors, pivot and parent size add a fixed offset, so moving by the difference is enough: from
  // local -40 with anchored 10, a target of 0 gives anchored 50.
  anchoredPosition_ += p - cur;
  RectWritten();
  scene_->MarkDirty();
}

Affine GameObject::LocalToWorld() const {
  Affine local = Affine::TRS(LocalPosition(), localRotation, localScale);
  return parent_ ? parent_->LocalToWorld() * local : local;
}

Vec2 GameObject::WorldPosition() const {
  // The object's own scale and rotation act about its pivot and so cannot move this point; only
  // the parent's transform applies.
  return parent_ ? parent_->LocalToWorld().Apply(LocalPosition()) : LocalPosition();
}

void GameObject::SetWorldPosition(Vec2 p) {
  Vec2 local = parent_ ? parent_->LocalToWorld().Inverse().Apply(p) : p;
  SetLocalPosition(local);
}

Vec2 GameObject::LossyScale() const {
  Vec2 s = localScale;
  for (const GameObject* o = parent_; o; o = o->parent_) s = Vec2::Mul(s, o->localScale);
  return s;
}

float GameObject::WorldRotation() const {
  float r = localRotation;
  for (const GameObject* o = parent_; o; o = o->parent_) r += o->localRotation;
  // Angles are summed without wrapping: 200 under 200 gives 400 degrees.
  return r;
}

void GameObject::GetWorldCorners(Vec2 out[4]) const {
  Rect r = LocalRect();
  Affine m = LocalToWorld();
  out[0] = m.Apply({r.x, r.y});
  out[1] = m.Apply({r.x, r.y + r.h});
  out[2] = m.Apply({r.x + r.w, r.y + r.h});
  out[3] = m.Apply({r.x + r.w, r.y});
}

Rect GameObject::WorldRect() const {
  Vec2 c[4];
  GetWorldCorners(c);
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  // Rotation or a negative scale can make any corner the extreme one, so all four are compared; a
  // 100 by 100 square turned by 45 degrees has bounds about 141 wide.
  for (int i = 1; i < 4; ++i) {
    x0 = std::min(x0, c[i].x);
    x1 = std::max(x1, c[i].x);
    y0 = std::min(y0, c[i].y);
    y1 = std::max(y1, c[i].y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace platform
