// bar_pool.h — where the bars of bar lists live. A list holds each bar on its
// own (callers keep pointers to bars while the list grows), so a load makes
// and frees one bar per record; the general allocator then spends more time
// than reading the record. The pool hands out fixed slots carved from large
// blocks instead: a free list per thread, blocks kept for the program's life
// and reused by later loads.
#pragma once
#include <cstddef>

namespace bar_pool {

// A slot of `size` bytes (at most kSlotBytes); never null (throws
// std::bad_alloc like operator new).
void* Allocate(std::size_t size);
// Returns a slot from Allocate; null is ignored.
void Release(void* slot) noexcept;

inline constexpr std::size_t kSlotBytes = 48;

}  // namespace bar_pool
