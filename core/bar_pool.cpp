// bar_pool.cpp — see bar_pool.h.
#include "core/bar_pool.h"

#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace bar_pool {

namespace {

union TSlot {
    TSlot* next;
    alignas(std::max_align_t) unsigned char bytes[kSlotBytes];
};

constexpr std::size_t kSlotsPerBlock = 4096;

// The blocks of every thread, kept until the program ends so that a slot
// freed on another thread, or after its thread ended, stays valid memory.
struct TBlocks {
    std::mutex lock;
    std::vector<std::unique_ptr<TSlot[]>> blocks;
};

TBlocks& Blocks() {
    static TBlocks* blocks = new TBlocks;  // outlives every thread's last free
    return *blocks;
}

thread_local TSlot* free_slots = nullptr;

void Refill() {
    // Left unset: every slot is written before it is read.
    std::unique_ptr<TSlot[]> block(new TSlot[kSlotsPerBlock]);
    TSlot* first = block.get();
    for (std::size_t i = 0; i + 1 < kSlotsPerBlock; ++i) first[i].next = &first[i + 1];
    first[kSlotsPerBlock - 1].next = free_slots;
    {
        TBlocks& blocks = Blocks();
        std::lock_guard<std::mutex> guard(blocks.lock);
        blocks.blocks.push_back(std::move(block));
    }
    free_slots = first;
}

}  // namespace

void* Allocate(std::size_t size) {
    if (size > kSlotBytes) throw std::bad_alloc();
    if (!free_slots) Refill();
    TSlot* slot = free_slots;
    free_slots = slot->next;
    return slot;
}

void Release(void* slot) noexcept {
    if (!slot) return;
    TSlot* s = static_cast<TSlot*>(slot);
    s->next = free_slots;
    free_slots = s;
}

}  // namespace bar_pool
