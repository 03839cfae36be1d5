/*
 * Passes a component's enable changes, scheduled calls and routines to its scene, with the
 * component itself as their owner; GetScene dereferences the owner object, so these need an
 * attached component.
 */
#include "platform/Component.h"

#include "platform/Scene.h"

namespace platform {

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  // Written before the scene is told, so code it runs already sees the new state.
  enabled_ = enabled;
  GetScene().EnabledChanged(this);
  GetScene().MarkDirty();
  GetScene().RefreshComponent(this);
}

void Component::SkipLateUpdatesUntilRectWritten() {
  if (!owner_) return;
  lateUpdates_ = false;
  // Tells this pause apart from the base LateUpdate, which clears lateUpdates_ alone.
  lateUntilRect_ = true;
  owner_->rectWatchers_ = true;
}

void Component::Invoke(std::string_view name, float delay, Callback fn) {
  GetScene().Schedule(this, name, delay, -1.0, std::move(fn));
}

void Component::InvokeRepeating(std::string_view name, float delay, float period, Callback fn) {
  // Invoke passes -1 as the period of a one-time call, so a period of 0 or less becomes 1/60 s
  // here and still repeats.
  GetScene().Schedule(this, name, delay, period > 0 ? period : 1.0 / 60.0, std::move(fn));
}

void Component::CancelInvoke(std::string_view name) { GetScene().CancelScheduled(this, name, false); }
void Component::CancelInvoke() { GetScene().CancelScheduled(this, {}, true); }
bool Component::IsInvoking(std::string_view name) const { return GetScene().IsScheduled(this, name); }

RoutineId Component::StartRoutine(Routine routine) { return GetScene().StartRoutine(this, std::move(routine)); }
void Component::StopRoutine(RoutineId id) { GetScene().StopRoutine(this, id); }
void Component::StopAllRoutines() { GetScene().StopRoutinesOf(this); }

}  // namespace platform
