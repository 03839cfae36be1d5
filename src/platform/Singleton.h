// The controller base: one live instance per class, reached from anywhere through
// T::Instance().
//  - Instance() returns the stored instance while it is alive; otherwise it searches the
//    current scene (inactive objects included), stores what it found and returns it; when
//    nothing is found it logs "Cannot find instance of type T" and returns nullptr.
//  - On creation (Awake) an instance registers itself: it becomes the stored instance when
//    none is alive, and when a different live instance is already stored the newcomer
//    destroys its whole object. A class that overrides Awake without calling
//    Singleton<T>::Awake() is not registered and is found at its first use.
//  - An instance whose object is being destroyed counts as absent.
#pragma once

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
class Singleton : public Component {
 public:
  static T* Instance() {
    if (T* t = Stored()) return t;
    T* found = Search();
    stored_ = Ref<T>(found);
    if (!found) Log::Error("Cannot find instance of type " + TypeNameOf<T>());
    return found;
  }
  // The instance if one exists, without logging when there is none.
  static T* TryInstance() {
    if (T* t = Stored()) return t;
    T* found = Search();
    if (found) stored_ = Ref<T>(found);
    return found;
  }

  void Awake() override { RegisterInstance(); }

 protected:
  void RegisterInstance() {
    T* self = static_cast<T*>(this);
    T* current = Stored();
    if (!current) {
      stored_ = Ref<T>(self);
    } else if (current != self) {
      GetScene().Destroy(gameObject());
    }
  }

 private:
  static T* Stored() {
    T* t = stored_.Get();
    return (t && !t->IsDestroying()) ? t : nullptr;
  }
  // The current scene's first T. A search that found nothing is not repeated while the scene
  // and its structure stay the same (a controller that a scene does not have is asked for
  // every frame by some callers).
  static T* Search() {
    Scene* scene = Scene::Current();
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
  static inline Ref<T> stored_;
  static inline std::uint64_t missSerial_ = 0, missVersion_ = 0;
};

}  // namespace platform
