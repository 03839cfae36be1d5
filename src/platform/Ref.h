// Weak handles to engine objects. Every scene object and component owns a small liveness
// block; a Ref<T> shares that block, so once the object has been destroyed (at the end of the
// frame in which Destroy was called) every Ref to it reads as empty. Refs are what game code
// keeps across frames; raw pointers are only valid within the call that produced them.
#pragma once

#include <memory>
#include <type_traits>

namespace platform {

struct Liveness {
  bool alive = true;
};

// Base of everything a Ref can point at.
class Trackable {
 public:
  Trackable() : life_(std::make_shared<Liveness>()) {}
  Trackable(const Trackable&) = delete;
  Trackable& operator=(const Trackable&) = delete;
  virtual ~Trackable() { life_->alive = false; }

  const std::shared_ptr<Liveness>& LivenessBlock() const { return life_; }

 protected:
  // Marks the object dead before its memory goes (so callbacks during teardown see it dead).
  void Expire() { life_->alive = false; }

 private:
  std::shared_ptr<Liveness> life_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p) {
    if (p) life_ = static_cast<const Trackable*>(p)->LivenessBlock();
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : ptr_(o.Raw()), life_(o.Life()) {}

  // The object, or nullptr once it has been destroyed (or when the Ref is empty).
  T* Get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }
  void Reset() { ptr_ = nullptr; life_.reset(); }

  // Checked downcast: empty when the object is not a U.
  template <class U>
  Ref<U> As() const {
    T* p = Get();
    return Ref<U>(p ? dynamic_cast<U*>(p) : nullptr);
  }

  T* Raw() const { return ptr_; }
  const std::shared_ptr<Liveness>& Life() const { return life_; }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<Liveness> life_;
};

}  // namespace platform
