/*
 * Turns pointer positions into handler calls on scene objects. A press raycasts the hierarchy,
 * walks up from the hit object to find who takes the press, the click and the drag, and remembers
 * those objects; moves and the release then go to the remembered objects, not to whatever is under
 * the pointer. The click alone is checked by a second raycast at release. Handler lookup is cached
 * per component, and the raycast works out parent transforms only where a graphic needs them.
 */
#include "platform/ui/EventSystem.h"

#include <new>
#include <type_traits>

#include "platform/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace platform {

namespace {

// The handler kinds, in the order of Component::HandlerSlots.
template <class... Kinds>
struct KindList {};
using HandlerKinds = KindList<IPointerDownHandler, IPointerUpHandler, IPointerClickHandler, IBeginDragHandler, IDragHandler,
                              IEndDragHandler>;

// The place of I in the list (a type not in it does not compile).
template <class I, class First, class... Rest>
constexpr int KindIndex(KindList<First, Rest...>) {
  if constexpr (std::is_same_v<I, First>)
    return 0;
  else
    return 1 + KindIndex<I>(KindList<Rest...>{});
}
template <class I>
constexpr int kHandlerKind = KindIndex<I>(HandlerKinds{});

// A handler base can sit at its own address inside the component, so its distance from the
// Component pointer is kept along with a presence bit. IPointerUpHandler is kind 1, so it sets the
// bit of value 2 and fills offset[1].
template <class I>
void NoteSlot(Component* c, Component::HandlerSlots& slots) {
  if (I* h = dynamic_cast<I*>(c)) {
    constexpr int k = kHandlerKind<I>;
    slots.present = static_cast<std::uint8_t>(slots.present | (1u << k));
    slots.offset[k] = static_cast<std::int16_t>(reinterpret_cast<char*>(h) - reinterpret_cast<char*>(c));
  }
}

template <class... Kinds>
void NoteSlots(Component* c, Component::HandlerSlots& slots, KindList<Kinds...>) {
  (NoteSlot<Kinds>(c, slots), ...);
}

// The component as handler I, or nullptr: the type system is asked once per component (a
// component's type never changes), then the offsets it gave are used.
template <class I>
I* AsHandler(Component* c) {
  Component::HandlerSlots& slots = c->PointerHandlers();
  if (!slots.known) {
    NoteSlots(c, slots, HandlerKinds{});
    slots.known = true;
  }
  constexpr int k = kHandlerKind<I>;
  if (!(slots.present & (1u << k))) return nullptr;
  return reinterpret_cast<I*>(reinterpret_cast<char*>(c) + slots.offset[k]);
}

}  // namespace

// Searches from `from` upwards, in component order on each object, and takes the first enabled
// match. A disabled or dying component is passed over, so an ancestor's handler can get the event
// instead. `owner` receives the object that holds the handler, or nullptr when there is none.
template <class I>
I* FindHandler(GameObject* from, GameObject** owner) {
  for (GameObject* o = from; o; o = o->Parent()) {
    for (auto& c : o->Components()) {
      if (c->IsDestroying() || !c->IsActiveAndEnabled()) continue;
      if (auto* h = AsHandler<I>(c.get())) {
        if (owner) *owner = o;
        return h;
      }
    }
  }
  if (owner) *owner = nullptr;
  return nullptr;
}

// The header only declares the template, so other source files can link against just these kinds;
// the begin and end drag kinds are instantiated by their use below.
template IPointerDownHandler* FindHandler<IPointerDownHandler>(GameObject*, GameObject**);
template IPointerUpHandler* FindHandler<IPointerUpHandler>(GameObject*, GameObject**);
template IPointerClickHandler* FindHandler<IPointerClickHandler>(GameObject*, GameObject**);
template IDragHandler* FindHandler<IDragHandler>(GameObject*, GameObject**);

namespace {

struct RaycastState {
  Vec2 point;
  GameObject* best = nullptr;
  int bestKey = 0;
  bool any = false;
};

// An object's FrameForChildren, worked out when first asked for during one walk and from its
// parent's: the same values, without walking up from every graphic the walk tests.
struct LazyFrame {
  const GameObject* object;
  // Points at a local of the calling RaycastWalk, so a LazyFrame must not outlive the walk.
  const LazyFrame* up;  // the parent's; nullptr for a root
  mutable bool ready = false;
  // Filled when first asked for (most objects' frames never are).
  union {
    mutable GameObject::ParentFrame frame;
  };

  LazyFrame(const GameObject* o, const LazyFrame* parent) : object(o), up(parent) {}

  const GameObject::ParentFrame& Get() const {
    if (!ready) {
      if (!up) {
        ::new (&frame) GameObject::ParentFrame(object->FrameForChildren());
      } else {
        // With size 200 x 100 and pivot (0.5, 0.5) the last member becomes (-100, -50), the
        // rectangle's corner as seen from the pivot.
        const Vec2 size = object->RectSize();
        ::new (&frame) GameObject::ParentFrame{object->LocalToWorldIn(up->Get()), size,
                                               {-object->Pivot().x * size.x, -object->Pivot().y * size.y}};
      }
      ready = true;
    }
    return frame;
  }
};

// Tests an object before its children, and children in order, which lets a later hit with an equal
// key win. The key is passed by value, so an overriding canvas replaces it for its own subtree
// only; a hit under key 5 stays best against a later one under key 0.
void RaycastWalk(GameObject* o, const LazyFrame* parent, RaycastState& s, int sortKey) {
  if (!o->ActiveInHierarchy() || o->IsDestroying()) return;
  // The component roles tell which objects have a canvas, a group or a graphic at all.
  const std::uint8_t roles = o->ComponentRoles();
  if (roles & kRoleCanvas)
    if (auto* cv = FirstWithRole<Canvas>(o, kRoleCanvas); cv && cv->IsActiveAndEnabled() && cv->overrideSorting)
      sortKey = cv->sortingOrder;
  if (roles & kRoleCanvasGroup)
    if (auto* g = FirstWithRole<CanvasGroup>(o, kRoleCanvasGroup); g && g->IsActiveAndEnabled() && !g->blocksRaycasts)
      return;  // nothing under a group that lets rays through can be hit
  if (roles & kRoleGraphic) {
    for (auto& c : o->Components()) {
      auto* gr = (c->Roles() & kRoleGraphic) ? static_cast<Graphic*>(c.get()) : nullptr;
      if (!gr || !gr->raycastTarget || !gr->IsActiveAndEnabled()) continue;
      if (!(parent ? gr->ContainsUnder(parent->Get(), s.point) : gr->Contains(s.point))) continue;
      // Later in draw order (same or higher sort key) is on top.
      if (!s.any || sortKey >= s.bestKey) {
        s.best = o;
        s.bestKey = sortKey;
        s.any = true;
      }
      // One hit is enough: another graphic on this object would give the same object and key.
      break;
    }
  }
  if (o->Children().empty()) return;
  const LazyFrame mine{o, parent};
  for (GameObject* ch : o->Children()) RaycastWalk(ch, &mine, s, sortKey);
}

// One enabled, non-interactable group anywhere from the object up to its root is enough to refuse.
bool GroupsAllowInteraction(GameObject* o) {
  for (; o; o = o->Parent())
    if (auto* g = FirstWithRole<CanvasGroup>(o, kRoleCanvasGroup); g && g->IsActiveAndEnabled() && !g->interactable)
      return false;
  return true;
}

}  // namespace

GameObject* EventSystem::Raycast(Scene& scene, Vec2 world) {
  RaycastState s;
  s.point = world;
  for (GameObject* r : scene.Roots()) RaycastWalk(r, nullptr, s, 0);
  return s.best;
}

void EventSystem::PointerDown(Vec2 world) {
  if (!IsActiveAndEnabled()) return;
  GameObject* hit = Raycast(GetScene(), world);
  data_ = PointerEventData{};
  data_.position = data_.pressPosition = world;
  data_.pointerCurrentRaycast = Ref<GameObject>(hit);
  pressed_ = true;
  eligibleForClick_ = true;
  GameObject* downObj = nullptr;
  GameObject* clickObj = nullptr;
  GameObject* dragObj = nullptr;
  IPointerDownHandler* down = hit ? FindHandler<IPointerDownHandler>(hit, &downObj) : nullptr;
  if (hit) FindHandler<IPointerClickHandler>(hit, &clickObj);
  if (hit) FindHandler<IDragHandler>(hit, &dragObj);
  // A click refused here stays refused for this press, even if the group becomes interactable
  // before the release.
  if (clickObj && !GroupsAllowInteraction(clickObj)) clickObj = nullptr;
  downHandler_ = Ref<GameObject>(downObj);
  clickHandler_ = Ref<GameObject>(clickObj);
  dragHandler_ = Ref<GameObject>(dragObj);
  data_.pointerPress = Ref<GameObject>(downObj ? downObj : clickObj);
  if (down && GroupsAllowInteraction(downObj)) down->OnPointerDown(data_);
}

void EventSystem::PointerMove(Vec2 world) {
  if (!pressed_ || !IsActiveAndEnabled()) return;
  // The position moves on even below the threshold, so the first drag step carries only the latest
  // movement, not the whole way from the press.
  data_.delta = world - data_.position;
  data_.position = world;
  if (!data_.dragging) {
    // The threshold is in canvas units and is scaled to match the world points: 10 at a scale of
    // 1.5 needs a distance of 15. A scaler on a root object takes precedence over the one found
    // from the dispatcher upwards.
    float threshold = dragThreshold * CanvasScaleAt(gameObject());
    for (GameObject* r : GetScene().Roots())
      if (auto* s = FirstWithRole<CanvasScaler>(r, kRoleCanvasScaler)) {
        threshold = dragThreshold * s->ScaleFactor();
        break;
      }
    if ((world - data_.pressPosition).Length() < threshold) return;
    data_.dragging = true;
    // A drag taken by another object cancels the click, as when a list scrolls under a pressed
    // button; an object that handles both can still get its click, with `dragging` set.
    if (dragHandler_.Get() != clickHandler_.Get()) eligibleForClick_ = false;
    if (GameObject* d = dragHandler_.Get())
      if (auto* h = FindHandler<IBeginDragHandler>(d)) h->OnBeginDrag(data_);
  }
  if (GameObject* d = dragHandler_.Get())
    if (auto* h = FindHandler<IDragHandler>(d)) h->OnDrag(data_);
}

// Delivers up, then end of drag, then click. Each handler is looked up again from its remembered
// object, since components may have been disabled or destroyed since the press.
void EventSystem::PointerUp(Vec2 world) {
  if (!pressed_) return;
  if (!IsActiveAndEnabled()) return;  // delivered when the dispatcher is enabled again
  pressed_ = false;
  data_.delta = world - data_.position;
  data_.position = world;
  // The release handlers share this copy, so a change one makes is seen by the next but does not
  // reach data_.
  PointerEventData e = data_;
  if (GameObject* d = downHandler_.Get())
    if (auto* h = FindHandler<IPointerUpHandler>(d)) h->OnPointerUp(e);
  if (e.dragging)
    if (GameObject* d = dragHandler_.Get())
      if (auto* h = FindHandler<IEndDragHandler>(d)) h->OnEndDrag(e);
  if (eligibleForClick_) {
    GameObject* pressedClick = clickHandler_.Get();
    GameObject* hit = Raycast(GetScene(), world);
    GameObject* nowClick = nullptr;
    if (hit) FindHandler<IPointerClickHandler>(hit, &nowClick);
    // The click's owner must be the same object as at the press, so a release over another graphic
    // of the same button still clicks. The groups are asked again because they may have changed
    // during the press.
    if (pressedClick && nowClick == pressedClick && GroupsAllowInteraction(pressedClick))
      if (auto* h = FindHandler<IPointerClickHandler>(pressedClick)) h->OnPointerClick(e);
  }
  downHandler_.Reset();
  dragHandler_.Reset();
  clickHandler_.Reset();
}

void EventSystem::OnDisable() {}

}  // namespace platform
