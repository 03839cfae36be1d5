// SQLite's recycling allocator: sizes and contents kept through resizing, freed blocks given
// again, saves in steady play that take nothing more from the system, and threads sharing it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/PreferenceStore.h"
#include "platform/SqliteMemory.h"

using namespace platform;
namespace mem = platform::sqlite_memory;
namespace fs = std::filesystem;

namespace {

// Blocks are filled with a byte pattern that depends on a seed and checked later, which shows
// whether the allocator kept their contents through resizing and kept threads apart. BlocksTaken()
// is compared before and after a piece of work to show that freed blocks were used again. The
// tests call the allocator directly, except one that installs it under SQLite and saves through a
// PreferenceStore.
void Fill(void* p, int n, unsigned char seed) {
  auto* b = static_cast<unsigned char*>(p);
  for (int i = 0; i < n; ++i) b[i] = static_cast<unsigned char>(seed + i);
}
bool Holds(const void* p, int n, unsigned char seed) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (int i = 0; i < n; ++i)
    if (b[i] != static_cast<unsigned char>(seed + i)) return false;
  return true;
}

TEST(SqliteMemory, SizesRoundingAndResizingKeepTheContents) {
  // Class sizes, their edges, and blocks over the largest class.
  for (int n : {1, 15, 16, 17, 1000, 4096, 4097, 65536, 65537, 300000}) {
    SCOPED_TRACE(n);
    void* p = mem::Allocate(n);
    ASSERT_NE(p, nullptr);
    // SQLite requires its allocator to return blocks aligned to 8 bytes.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 8, 0u);
    EXPECT_GE(mem::Size(p), n);
    EXPECT_EQ(mem::Size(p), mem::Roundup(n));
    Fill(p, n, 7);
    void* grown = mem::Resize(p, n * 3);
    ASSERT_NE(grown, nullptr);
    EXPECT_GE(mem::Size(grown), n * 3);
    // Only the first n bytes were written, so nothing is checked in the part that was added.
    EXPECT_TRUE(Holds(grown, n, 7));
    // This is never zero and never more than n (1 gives 1, 17 gives 9), so every byte checked
    // after shrinking is one that Fill wrote.
    const int half = n / 2 + 1;
    void* shrunk = mem::Resize(grown, half);
    ASSERT_NE(shrunk, nullptr);
    EXPECT_GE(mem::Size(shrunk), half);
    EXPECT_TRUE(Holds(shrunk, half, 7));
    mem::Free(shrunk);
  }
  EXPECT_EQ(mem::Size(nullptr), 0);
  mem::Free(nullptr);
  void* fresh = mem::Resize(nullptr, 40);  // as realloc: a new block
  ASSERT_NE(fresh, nullptr);
  mem::Free(fresh);
}

TEST(SqliteMemory, AFreedBlockServesTheNextRequestOfItsClass) {
  void* a = mem::Allocate(100);
  // The count is read after the first request, so it doesn't matter whether that one was served
  // from a free list.
  const std::size_t taken = mem::BlocksTaken();
  mem::Free(a);
  void* b = mem::Allocate(120);  // the same class (128 bytes)
  EXPECT_EQ(b, a);
  EXPECT_EQ(mem::BlocksTaken(), taken);
  mem::Free(b);
}

TEST(SqliteMemory, RepeatedSavesTakeNothingMoreOnceWarm) {
  // SQLite accepts another allocator only before it is initialised, so this must come before any
  // store is opened.
  ASSERT_TRUE(UseRecyclingSqliteMemory());  // the first SQLite use of this process
  const fs::path dir = fs::temp_directory_path() / ("bp-sqlite-memory-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  PreferenceStore store;
  ASSERT_TRUE(store.Open((dir / "prefs.db").string()));
  std::string doc(1400, 'x');
  auto save = [&](int i) {
    // One byte changes per save while the length stays 1400, so each save writes new data with the
    // same sizes; save 27 puts 'b' at index 27.
    doc[static_cast<std::size_t>(i) % doc.size()] = static_cast<char>('a' + i % 26);
    ASSERT_TRUE(store.SetString("game", doc));
    ASSERT_TRUE(store.SetInt("score", i));
    ASSERT_EQ(store.GetString("game"), doc);
  };
  // The first saves may still take blocks while the free lists fill up; the count is fixed only
  // after them.
  for (int i = 0; i < 50; ++i) save(i);
  const std::size_t taken = mem::BlocksTaken();
  EXPECT_GT(taken, 0u) << "SQLite allocates through the pool";
  for (int i = 50; i < 300; ++i) save(i);
  EXPECT_EQ(mem::BlocksTaken(), taken);
  store.Close();
  PreferenceStore again;
  ASSERT_TRUE(again.Open((dir / "prefs.db").string()));
  EXPECT_EQ(again.GetString("game"), doc);
  EXPECT_EQ(again.GetInt("score"), 299);
  again.Close();
  fs::remove_all(dir);
}

TEST(SqliteMemory, ThreadsShareTheFreeListsWithoutMixingBlocks) {
  std::vector<std::thread> threads;
  // Each thread writes its own int, so the counters need no lock.
  std::vector<int> bad(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t, &bad] {
      std::vector<void*> held;
      for (int i = 0; i < 4000; ++i) {
        // Sizes run from 8 to 3007, so the 8-byte check below stays inside even the smallest
        // block.
        const int n = 8 + (i * 37 + t * 11) % 3000;
        void* p = mem::Allocate(n);
        Fill(p, n, static_cast<unsigned char>(t));
        held.push_back(p);
        // Holding 16 blocks while others come and go gives a block handed to two threads time to
        // be overwritten with the other's seed.
        if (held.size() > 16) {
          void* q = held.front();
          held.erase(held.begin());
          if (!Holds(q, 8, static_cast<unsigned char>(t))) ++bad[static_cast<std::size_t>(t)];
          mem::Free(q);
        }
      }
      for (void* p : held) mem::Free(p);
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(bad, std::vector<int>(4, 0));
}

}  // namespace
