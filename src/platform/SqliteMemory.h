// SQLite's memory, kept and reused. The game writes its saved game after every move; each
// statement SQLite runs asks for a handful of short-lived blocks (cursors, record buffers,
// pages). Given to SQLite before its first use, this allocator serves them from free lists
// per size class (powers of two from 16 bytes to 64 KiB) that only ever grow: once a write
// has been made, the same write again takes nothing from the system allocator. Blocks over
// the largest class go to malloc and back to free. Thread-safe (SQLite may run on a side
// job as well as on the main thread).
#pragma once

#include <cstddef>

namespace platform {

// Makes SQLite allocate through the recycling allocator. Call before any other SQLite call
// of the process; later calls do nothing. Returns whether SQLite uses it (false when SQLite
// had already started with its own allocator, which then stays in use).
bool UseRecyclingSqliteMemory();

namespace sqlite_memory {

// The allocator's own functions, as SQLite calls them (also for tests).
void* Allocate(int bytes);
void Free(void* p);
void* Resize(void* p, int bytes);
int Size(void* p);
int Roundup(int bytes);

// Blocks taken from the system allocator for the size classes since the process started
// (each is kept for good once taken); a steady load leaves it unchanged.
std::size_t BlocksTaken();

}  // namespace sqlite_memory

}  // namespace platform
