// The parts of one play field find each other on that play field: the object that carries
// GamePlay (the play field's root) and everything under it. A part never searches the whole
// scene for a sibling, so a play field that is being replaced (a restart destroys the old
// one at the end of the frame) can never reach into the new one, or the other way round.
#pragma once

#include <type_traits>

#include "core/GamePlay.h"
#include "core/PlayField.h"
#include "core/Ports.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"

namespace game {

// The play field that holds `from` (GamePlay on it or on one of its parents), or nullptr.
inline GamePlay* PlayFieldOf(const platform::Component& from) {
  platform::GameObject* o = from.gameObject();
  return o ? o->GetComponentInParent<GamePlay>() : nullptr;
}

// The first T on the play field that holds `from` (inactive objects included), or nullptr.
// The part found last is kept while it and its play field live, so asking again is cheap.
template <class T>
T* PlayFieldPart(const platform::Component& from) {
  GamePlay* field = PlayFieldOf(from);
  if constexpr (std::is_same_v<T, GamePlay>) {
    return field;
  } else {
    if (!field) return nullptr;
    struct Kept {
      platform::Ref<GamePlay> field;
      platform::Ref<platform::Component> part;
      T* ptr = nullptr;
    };
    static Kept kept;
    if (kept.field.Get() == field)
      if (platform::Component* c = kept.part.Get(); c && !c->IsDestroying()) return kept.ptr;
    T* found = field->gameObject()->GetComponentInChildren<T>(true);
    kept = {platform::Ref<GamePlay>(field), platform::Ref<platform::Component>(found), found};
    return found;
  }
}

}  // namespace game
