// A scene object: a named node of the scene tree with a layout rectangle, an own active flag
// and components. Sibling order is draw order and the order of every hierarchy walk.
//
// Placement follows the UI layout model: a rectangle anchored inside its parent's rectangle
// (anchors, pivot, anchored position, size delta), then scaled and rotated about its pivot.
// World space is screen space in pixels, y up; a root object's parent rectangle is the screen.
//
// Lifetime: objects are created and owned by their Scene; Scene::Destroy defers the deletion
// to the end of the frame. Keep Ref<GameObject> across frames, never a raw pointer.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/Math.h"
#include "platform/Ref.h"

namespace platform {

class Component;
class Scene;

class GameObject final : public Trackable {
 public:
  GameObject(Scene& scene, std::string name);
  ~GameObject() override;

  Scene& GetScene() const { return *scene_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name);

  // ---- hierarchy -------------------------------------------------------------------------
  GameObject* Parent() const { return parent_; }
  size_t ChildCount() const { return children_.size(); }
  GameObject* Child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
  const std::vector<GameObject*>& Children() const { return children_; }
  // Moves the object under `parent` (nullptr: a root), as its last child. With
  // `worldPositionStays` the object keeps its world position, rotation and scale.
  void SetParent(GameObject* parent, bool worldPositionStays = true);
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  bool IsChildOf(const GameObject* ancestor) const;
  // The first direct child with this name, or nullptr.
  GameObject* FindChild(std::string_view name) const;
  // A path of child names separated by "/" below this object ("Panel/btn-close").
  GameObject* FindPath(std::string_view path) const;
  // The first object of this name in the subtree (this object included), hierarchy order.
  GameObject* FindInChildren(std::string_view name, bool includeInactive = true);

  // ---- activation ------------------------------------------------------------------------
  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  // Changes the own flag; components of objects whose effective state changes get their
  // created/enabled or disabled hooks, and deactivated objects stop their routines.
  void SetActive(bool active);
  // Destroy has been called; the object goes at the end of the frame.
  bool IsDestroying() const { return destroying_; }

  // ---- components ------------------------------------------------------------------------
  template <class T, class... A>
  T* AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  // First component of type T (or derived from it) on this object; skips destroyed ones.
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = As<T>(c.get()); t && !IsComponentDestroying(c.get())) return t;
    return nullptr;
  }
  // Depth-first in hierarchy order, this object first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (GameObject* ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
      if (auto* t = As<T>(c.get()); t && !IsComponentDestroying(c.get())) out.push_back(t);
    for (GameObject* ch : children_) ch->GetComponentsInChildren<T>(out, includeInactive);
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
      if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
  // The union of the components' roles (ComponentRole bits), kept as they come and go.
  std::uint8_t ComponentRoles() const { return componentRoles_; }

  // ---- layout rectangle ------------------------------------------------------------------
  // The rectangle's own fields are written through their setters, each of which counts the
  // write (RectVersion, and the parent's ChildRectsVersion), so what is worked out from them
  // (a layout group's arrangement, a touch area's size) is kept while nobody wrote them.
  Vec2 AnchorMin() const { return anchorMin_; }
  Vec2 AnchorMax() const { return anchorMax_; }
  Vec2 Pivot() const { return pivot_; }
  Vec2 AnchoredPosition() const { return anchoredPosition_; }
  Vec2 SizeDelta() const { return sizeDelta_; }
  void SetAnchorMin(Vec2 v) {
    anchorMin_ = v;
    RectWritten();
  }
  void SetAnchorMax(Vec2 v) {
    anchorMax_ = v;
    RectWritten();
  }
  void SetAnchors(Vec2 min, Vec2 max) {
    anchorMin_ = min;
    anchorMax_ = max;
    RectWritten();
  }
  void SetPivot(Vec2 v) {
    pivot_ = v;
    RectWritten();
  }
  void SetAnchoredPosition(Vec2 v) {
    anchoredPosition_ = v;
    RectWritten();
  }
  void SetSizeDelta(Vec2 v) {
    sizeDelta_ = v;
    RectWritten();
  }
  // A touch area on this object had its size written: what waits for a write of the
  // rectangle is called again (see Component::SkipLateUpdatesUntilRectWritten).
  void TouchAreaWritten() {
    if (rectWatchers_) WakeRectWatchers();
  }
  // Changes with every write of this object's anchors, pivot, anchored position or size
  // delta (the same value written again included). Taken from one count for the whole scene,
  // so an object and its version name one state of its rectangle, even an object made where
  // a deleted one was (0: as made).
  std::uint64_t RectVersion() const { return rectVersion_; }
  // Counts every such write to any of the children while they are its children.
  std::uint64_t ChildRectsVersion() const { return childRectsVersion_; }
  // Changes whenever the list of children changes (one made, moved in, out or within, or
  // deleted), and whenever a child's own active flag or its mark for destruction changes.
  std::uint64_t ChildrenVersion() const { return childrenVersion_; }

  Vec2 localScale{1, 1};
  float localRotation = 0;  // degrees about the axis perpendicular to the screen
  float depth = 0;          // z; kept for callers that set 3-D positions, never drawn

  // Anchors and size in one call: both anchors at `anchor`, pivot, size.
  void SetRect(Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size);
  // Stretch over the parent with the given insets (left, bottom, right, top).
  void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);

  // Size of the own rectangle (anchors spread plus size delta). Anchors that coincide make the
  // parent's size drop out (0 × size + sizeDelta is sizeDelta; a zero sizeDelta is left to the
  // sum, whose sign of zero follows the parent's size).
  Vec2 RectSize() const {
    if (SizeIsOwn()) return sizeDelta_;
    return RectSizeFromParent();
  }
  // RectSize() is the size delta alone, whatever the parent's size: the anchors coincide and
  // neither side of the size delta is zero.
  bool SizeIsOwn() const {
    return anchorMax_.x - anchorMin_.x == 0.f && anchorMax_.y - anchorMin_.y == 0.f && sizeDelta_.x != 0.f &&
           sizeDelta_.y != 0.f;
  }
  // The own rectangle in local space (pivot at the origin).
  Rect LocalRect() const;
  void SetRectSize(Vec2 size);  // adjusts sizeDelta so that RectSize() == size
  // Pivot point in the parent's space.
  Vec2 LocalPosition() const;
  void SetLocalPosition(Vec2 p);
  // Pivot point in world space.
  Vec2 WorldPosition() const;
  void SetWorldPosition(Vec2 p);
  Vec2 LossyScale() const;
  float WorldRotation() const;
  Affine LocalToWorld() const;
  Affine WorldToLocal() const { return LocalToWorld().Inverse(); }
  // What a child's rectangle and position are worked out from: its parent's transform, size
  // and rectangle corner. Taken once for many children of one parent, the *In functions give
  // the same values as the ones above, without walking up from every child.
  struct ParentFrame {
    Affine toWorld;
    Vec2 size;
    Vec2 rectMin;
  };
  // The frame this object gives its children.
  ParentFrame FrameForChildren() const;
  Rect LocalRectIn(const ParentFrame& parent) const;
  Vec2 LocalPositionIn(const ParentFrame& parent) const;
  Affine LocalToWorldIn(const ParentFrame& parent) const;
  // Bottom-left, top-left, top-right, bottom-right, in world space.
  void GetWorldCorners(Vec2 out[4]) const;
  // Axis-aligned bounds of the world corners.
  Rect WorldRect() const;

 private:
  friend class Scene;
  friend class Component;
  // The component as a T, or nullptr. A final class has no derived ones, so only a component
  // of exactly that type is one: a type compare instead of a search of the class graph.
  // (C is always Component: a parameter of the template, so that the type compare is checked
  // where Component is complete.)
  template <class T, class C>
  static T* As(C* c) {
    if constexpr (std::is_final_v<T> && std::is_base_of_v<Component, T>)
      return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
    else
      return dynamic_cast<T*>(c);
  }
  void Attach(std::unique_ptr<Component> c);
  bool IsComponentDestroying(const Component* c) const;
  void RecomputeActive(std::vector<GameObject*>& changed);
  void RectWritten();
  void WakeRectWatchers();
  Vec2 ParentSize() const;
  Vec2 RectSizeFromParent() const;
  Vec2 ParentRectMin() const;

  Scene* scene_;
  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 anchoredPosition_{0, 0};
  Vec2 sizeDelta_{100, 100};
  std::uint64_t rectVersion_ = 0;
  std::uint64_t childRectsVersion_ = 0;
  std::uint64_t childrenVersion_ = 0;
  // Components waiting for a write of the rectangle to be late-updated again (see
  // Component::SkipLateUpdatesUntilRectWritten).
  bool rectWatchers_ = false;
  std::string name_;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;  // owned by the Scene's object table
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroying_ = false;
  bool constructing_ = false;  // created inside Scene::Construct; hooks held back
  std::uint8_t componentRoles_ = 0;
  size_t tableIndex_ = 0;      // position in the Scene's object table
  // The Scene's index of objects by name: a chain per bucket of the name's hash.
  std::size_t nameHash_ = 0;
  GameObject* namePrev_ = nullptr;
  GameObject* nameNext_ = nullptr;
};

}  // namespace platform
