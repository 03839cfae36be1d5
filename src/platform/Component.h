// A component: one concern attached to a scene object. The engine calls its hooks:
//   Awake        once, when the object is first active in the hierarchy (created)
//   OnEnable     each time it becomes enabled and active; OnDisable when it stops being so
//   Start        once, on the first frame it is enabled, before that frame's ticks
//   Update       every frame while enabled (hierarchy order); LateUpdate after the tweens
//   OnDestroy    when destroyed (only if it was awake)
//   OnApplicationPause(true/false), OnApplicationQuit
// Components can schedule calls of their methods by name and run timed routines; both die
// with the component (routines also stop when the object is deactivated).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/Callback.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"
#include "platform/Routine.h"

namespace platform {

class Scene;

// What the engine's layout and drawing walks look for on an object, fixed when a component is
// made, so the walks test a bit instead of asking each component for its type every frame.
enum ComponentRole : std::uint8_t {
  kRoleCanvasScaler = 1 << 0,
  kRoleLayoutGroup = 1 << 1,
  kRoleCanvasGroup = 1 << 2,
  kRoleCanvas = 1 << 3,
  kRoleGraphic = 1 << 4,
};

class Component : public Trackable {
 public:
  Component() = default;
  ~Component() override = default;

  GameObject* gameObject() const { return owner_; }
  Scene& GetScene() const { return owner_->GetScene(); }
  const std::string& Name() const { return owner_->Name(); }

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const { return enabled_ && owner_ && owner_->ActiveInHierarchy() && !IsDestroying(); }
  // Destroy has been called on the component or its object.
  bool IsDestroying() const { return destroying_ || (owner_ && owner_->IsDestroying()); }

  // The engine roles this component plays (ComponentRole bits; 0 for most components).
  std::uint8_t Roles() const { return roles_; }
  // Destroy has been called on this component itself (what GetComponent skips).
  bool IsDestroyingSelf() const { return destroying_; }

  // Where the pointer handler interfaces (ui/Pointer.h) sit in this object, found on the first
  // search for a handler (the event system fills it): each found interface's offset from the
  // component, so later searches read a bit instead of asking the type system.
  struct HandlerSlots {
    static constexpr int kKinds = 6;
    bool known = false;
    std::uint8_t present = 0;  // bit k: the interface of kind k is implemented
    std::int16_t offset[kKinds] = {};
  };
  HandlerSlots& PointerHandlers() const { return handlers_; }

  // Lower values start first among components starting on the same frame.
  virtual int StartOrder() const { return 0; }

  // ---- scheduled calls -------------------------------------------------------------------
  // `name` identifies the call for Cancel/IsInvoking. A delay of 0 runs on the next frame.
  void Invoke(std::string_view name, float delay, Callback fn);
  void InvokeRepeating(std::string_view name, float delay, float period, Callback fn);
  template <class C>
  void Invoke(std::string_view name, float delay, void (C::*method)()) {
    C* self = static_cast<C*>(this);
    Invoke(name, delay, [self, method] { (self->*method)(); });
  }
  template <class C>
  void InvokeRepeating(std::string_view name, float delay, float period, void (C::*method)()) {
    C* self = static_cast<C*>(this);
    InvokeRepeating(name, delay, period, [self, method] { (self->*method)(); });
  }
  void CancelInvoke(std::string_view name);
  void CancelInvoke();
  bool IsInvoking(std::string_view name) const;

  // ---- routines --------------------------------------------------------------------------
  // Runs the routine at once up to its first wait. On an inactive object nothing starts and
  // an error is logged. Returns 0 when the routine did not start or already finished.
  RoutineId StartRoutine(Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();

  // ---- lifecycle hooks -------------------------------------------------------------------
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The base versions do nothing and note that: a class that does not override one is not
  // called for it again (the scene's tick steps skip it without looking at its state).
  virtual void Update() { updates_ = false; }
  virtual void LateUpdate() { lateUpdates_ = false; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

 protected:
  // For the engine's own component types, in their constructors.
  void AddRole(ComponentRole role) { roles_ = static_cast<std::uint8_t>(roles_ | role); }
  // From LateUpdate: the next calls would change nothing until this object's rectangle (or
  // a touch area on it) is written, so none is made until then. The component keeps its
  // place in the late-update order, and one written earlier in the same step is called then.
  void SkipLateUpdatesUntilRectWritten();

 private:
  friend class GameObject;
  friend class Scene;
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
  bool destroying_ = false;
  bool updates_ = true;      // cleared by the base Update
  bool lateUpdates_ = true;  // cleared by the base LateUpdate
  bool lateUntilRect_ = false;  // late updates wait for a write of the object's rectangle
  std::uint8_t roles_ = 0;
  mutable HandlerSlots handlers_;
};

// What o->GetComponent<T>() finds, for T the class that plays `role` (CanvasScaler, LayoutGroup,
// CanvasGroup, Canvas, Graphic: a role is played by its class and what derives from it alone),
// without asking each component for its type.
template <class T>
T* FirstWithRole(const GameObject* o, ComponentRole role) {
  if (!(o->ComponentRoles() & role)) return nullptr;
  for (auto& c : o->Components())
    if ((c->Roles() & role) && !c->IsDestroyingSelf()) return static_cast<T*>(c.get());
  return nullptr;
}

}  // namespace platform
