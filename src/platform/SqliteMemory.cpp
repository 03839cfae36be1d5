#include "platform/SqliteMemory.h"

#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

constexpr int kMinShift = 4;   // 16 bytes
constexpr int kMaxShift = 16;  // 64 KiB
constexpr int kClasses = kMaxShift - kMinShift + 1;
constexpr std::uint32_t kLarge = 0xffffffffu;  // a block straight from malloc

// In front of every block: its class (or kLarge) and the bytes it can hold. Sixteen bytes,
// so the block after it keeps malloc's alignment.
struct alignas(16) Header {
  std::uint32_t cls;
  std::uint32_t unused;
  std::size_t capacity;
};
static_assert(sizeof(Header) == 16);

// A free block's first bytes link it to the next free block of its class.
struct FreeBlock {
  FreeBlock* next;
};

struct Pool {
  std::mutex mutex;
  std::array<FreeBlock*, kClasses> free{};
  std::size_t taken = 0;
};

// Process-wide, as SQLite's configuration is; never destroyed, since SQLite may still free
// blocks while the process ends.
Pool& ThePool() {
  static Pool* pool = new Pool;
  return *pool;
}

// The smallest class that holds `bytes`, or -1 when none does.
int ClassFor(std::size_t bytes) {
  std::size_t size = std::size_t{1} << kMinShift;
  for (int c = 0; c < kClasses; ++c, size <<= 1)
    if (bytes <= size) return c;
  return -1;
}

std::size_t ClassBytes(int cls) { return std::size_t{1} << (kMinShift + cls); }

Header* HeaderOf(void* p) { return static_cast<Header*>(p) - 1; }

std::size_t RoundLarge(std::size_t bytes) { return (bytes + 7) & ~std::size_t{7}; }

}  // namespace

namespace sqlite_memory {

void* Allocate(int bytes) {
  if (bytes < 0) return nullptr;
  const std::size_t n = static_cast<std::size_t>(bytes);
  const int cls = ClassFor(n);
  if (cls < 0) {
    const std::size_t capacity = RoundLarge(n);
    auto* h = static_cast<Header*>(std::malloc(sizeof(Header) + capacity));
    if (!h) return nullptr;
    *h = Header{kLarge, 0, capacity};
    return h + 1;
  }
  Pool& pool = ThePool();
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    if (FreeBlock* f = pool.free[static_cast<std::size_t>(cls)]) {
      pool.free[static_cast<std::size_t>(cls)] = f->next;
      return f;
    }
    ++pool.taken;
  }
  auto* h = static_cast<Header*>(std::malloc(sizeof(Header) + ClassBytes(cls)));
  if (!h) {
    std::lock_guard<std::mutex> lock(pool.mutex);
    --pool.taken;
    return nullptr;
  }
  *h = Header{static_cast<std::uint32_t>(cls), 0, ClassBytes(cls)};
  return h + 1;
}

void Free(void* p) {
  if (!p) return;
  Header* h = HeaderOf(p);
  if (h->cls == kLarge) {
    std::free(h);
    return;
  }
  Pool& pool = ThePool();
  auto* f = static_cast<FreeBlock*>(p);
  std::lock_guard<std::mutex> lock(pool.mutex);
  f->next = pool.free[h->cls];
  pool.free[h->cls] = f;
}

void* Resize(void* p, int bytes) {
  if (!p) return Allocate(bytes);
  if (bytes < 0) return nullptr;
  const std::size_t n = static_cast<std::size_t>(bytes);
  Header* h = HeaderOf(p);
  // A block that holds the new size stays (a large one only while it would not waste half).
  if (n <= h->capacity && (h->cls != kLarge || n > h->capacity / 2)) return p;
  // On failure the old block stays as it was, as realloc leaves it.
  void* q = Allocate(bytes);
  if (!q) return nullptr;
  std::memcpy(q, p, n < h->capacity ? n : h->capacity);
  Free(p);
  return q;
}

int Size(void* p) { return p ? static_cast<int>(HeaderOf(p)->capacity) : 0; }

int Roundup(int bytes) {
  if (bytes <= 0) return static_cast<int>(ClassBytes(0));
  const std::size_t n = static_cast<std::size_t>(bytes);
  const int cls = ClassFor(n);
  const std::size_t r = cls < 0 ? RoundLarge(n) : ClassBytes(cls);
  return r > static_cast<std::size_t>(INT32_MAX) ? bytes : static_cast<int>(r);
}

std::size_t BlocksTaken() {
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  return pool.taken;
}

}  // namespace sqlite_memory

namespace {

int InitMemory(void*) { return SQLITE_OK; }
void ShutdownMemory(void*) {}

bool Install() {
  ThePool();  // made before SQLite can call in from any thread
  static const sqlite3_mem_methods methods{
      &sqlite_memory::Allocate, &sqlite_memory::Free,  &sqlite_memory::Resize, &sqlite_memory::Size,
      &sqlite_memory::Roundup,  &InitMemory,            &ShutdownMemory,        nullptr,
  };
  return sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) == SQLITE_OK;
}

}  // namespace

bool UseRecyclingSqliteMemory() {
  static const bool installed = Install();
  return installed;
}

}  // namespace platform
