// Event hubs: a list of callbacks with a fixed argument list. Raising is synchronous; a
// handler may add or remove handlers (itself included) while the event is being raised:
// handlers added during a raise are not called by it, removed ones are not called after
// their removal. Raising does not allocate.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  using Id = std::uint64_t;

  // Adds a handler; the id removes it again. `owner` (optional) lets RemoveOwner drop every
  // handler a component added.
  Id Add(Handler fn, const void* owner = nullptr) {
    auto e = std::make_unique<Entry>();
    e->id = nextId_++;
    e->owner = owner;
    e->fn = std::move(fn);
    Id id = e->id;
    entries_.push_back(std::move(e));
    return id;
  }
  void Remove(Id id) {
    for (auto& e : entries_)
      if (e && e->id == id && !e->removed) { Drop(*e); return; }
  }
  void RemoveOwner(const void* owner) {
    if (!owner) return;
    for (auto& e : entries_)
      if (e && e->owner == owner && !e->removed) Drop(*e);
  }
  bool HasSubscribers() const {
    for (auto& e : entries_)
      if (e && !e->removed) return true;
    return false;
  }
  size_t Count() const {
    size_t n = 0;
    for (auto& e : entries_)
      if (e && !e->removed) ++n;
    return n;
  }
  void Clear() {
    for (auto& e : entries_)
      if (e && !e->removed) Drop(*e);
  }

  void Raise(Args... args) {
    const Id limit = nextId_;
    ++raising_;
    // Index loop: entries may be appended while handlers run; Entry objects never move.
    for (size_t i = 0; i < entries_.size(); ++i) {
      Entry* e = entries_[i].get();
      if (!e || e->removed || e->id >= limit) continue;
      e->fn(args...);
    }
    if (--raising_ == 0 && dirty_) Compact();
  }
  void operator()(Args... args) { Raise(args...); }

 private:
  struct Entry {
    Id id = 0;
    const void* owner = nullptr;
    Handler fn;
    bool removed = false;
  };
  void Drop(Entry& e) {
    e.removed = true;
    dirty_ = true;
    if (raising_ == 0) Compact();
  }
  void Compact() {
    std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return !e || e->removed; });
    dirty_ = false;
  }

  std::vector<std::unique_ptr<Entry>> entries_;
  Id nextId_ = 1;
  int raising_ = 0;
  bool dirty_ = false;
};

}  // namespace platform
