// The controller base and the one lookup of controllers.
//  - Lookup<T>::Find() is how every controller and every port (an interface a controller
//    implements) is reached: the live instance found or registered last; otherwise the first
//    live component of type T in the current scene (inactive objects included), which is then
//    kept. A search that found nothing is not repeated until the scene's structure changes. When there is none it returns nullptr and logs "Cannot find instance of type T",
//    once until one is found again (and not while the scene is being cleared, when
//    controllers go in any order); the caller skips what it wanted the controller for.
//  - T::Instance() of a Singleton is Lookup<T>::Find().
//  - On creation (Awake) an instance registers itself: it becomes the kept instance when
//    none is alive, and when a different live instance is already kept the newcomer
//    destroys its whole object. A class that overrides Awake without calling
//    Singleton<T>::Awake() is not registered and is found at its first use.
//  - An instance whose object is being destroyed counts as absent.
#pragma once

#include <cstdint>
#include <string>
#include <typeinfo>

#include "platform/Component.h"
#include "platform/Log.h"
#include "platform/Ref.h"
#include "platform/Scene.h"

namespace platform {

// The unqualified class name of T ("GamePlay" for game::GamePlay).
std::string DemangledTypeName(const char* mangled);
template <class T>
const std::string& TypeNameOf() {
  static const std::string name = DemangledTypeName(typeid(T).name());
  return name;
}

template <class T>
class Lookup {
 public:
  static T* Find() {
    if (T* t = Kept()) return t;
    Scene* scene = Scene::Current();
    T* found = Search(scene);
    Keep(found);
    if (!found && !reported_ && !(scene && scene->IsClearing())) {
      reported_ = true;
      Log::Error("Cannot find instance of type " + TypeNameOf<T>());
    }
    return found;
  }
  // The kept instance while it lives, without searching.
  static T* Kept() {
    Component* c = component_.Get();
    return (c && !c->IsDestroying()) ? instance_ : nullptr;
  }
  static void Keep(T* t) {
    if (t) reported_ = false;
    instance_ = t;
    component_ = Ref<Component>(t ? dynamic_cast<Component*>(t) : nullptr);
  }

 private:
  // The scene's first T. A search that found nothing is not repeated while the scene and its
  // structure stay the same (a controller that a scene does not have is asked for every
  // frame by some callers).
  static T* Search(Scene* scene) {
    if (!scene) return nullptr;
    if (missSerial_ == scene->Serial() && missVersion_ == scene->StructureVersion()) return nullptr;
    T* found = scene->FindObjectOfType<T>(true);
    if (found) {
      missSerial_ = 0;
    } else {
      missSerial_ = scene->Serial();
      missVersion_ = scene->StructureVersion();
    }
    return found;
  }

  static inline Ref<Component> component_;
  static inline T* instance_ = nullptr;
  static inline bool reported_ = false;
  static inline std::uint64_t missSerial_ = 0, missVersion_ = 0;
};

template <class T>
class Singleton : public Component {
 public:
  static T* Instance() { return Lookup<T>::Find(); }

  void Awake() override { RegisterInstance(); }

 protected:
  void RegisterInstance() {
    T* self = static_cast<T*>(this);
    T* current = Lookup<T>::Kept();
    if (!current) {
      Lookup<T>::Keep(self);
    } else if (current != self) {
      GetScene().Destroy(gameObject());
    }
  }
};

}  // namespace platform
