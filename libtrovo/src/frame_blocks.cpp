// Moving the workers' frame blocks into one run per key and handing the runs over as arrays.
#include "frame_blocks.hpp"

#include <libtrovo/huge_page_allocator.hpp>

#include <unistd.h>

#include <cstring>
#include <memory>

namespace trovo {

namespace {
constexpr std::size_t block_bytes = frames_per_block * sizeof(CanFrame);
static_assert(block_bytes % 4096 == 0, "a block is whole pages");

// Runs become arrays of their own only where a block is whole pages, so that each can be unmapped
// alone; elsewhere the arena has no room and every frame is copied from the overflow lists.
bool pages_fit_blocks() {
    static const bool fit = [] {
        const long page = ::sysconf(_SC_PAGESIZE);
        return page > 0 && block_bytes % static_cast<std::size_t>(page) == 0;
    }();
    return fit;
}

constexpr std::uint32_t no_block = UINT32_MAX;
}  // namespace

FrameBlockArena::FrameBlockArena(std::size_t blocks) noexcept {
    if (blocks == 0 || blocks > std::size_t{UINT32_MAX} || !pages_fit_blocks()) return;
    // Aligned to a huge page, so that filling it in order fills whole huge pages.
    void* reserved = detail::reserve_huge(blocks * block_bytes);
    if (reserved == nullptr) return;
    base_ = static_cast<CanFrame*>(reserved);
    capacity_ = blocks;
}

FrameBlockArena::~FrameBlockArena() { hand_over_before(handed_over_); }

CanFrame* FrameBlockArena::take_block() noexcept {
    if (next_.load(std::memory_order_relaxed) >= capacity_) return nullptr;
    const std::size_t index = next_.fetch_add(1, std::memory_order_relaxed);
    return index < capacity_ ? block(static_cast<std::uint32_t>(index)) : nullptr;
}

void FrameBlockArena::hand_over_before(std::size_t first) noexcept {
    if (base_ != nullptr && first < capacity_) {
        detail::unmap_frames(base_ + first * frames_per_block, (capacity_ - first) * block_bytes);
    }
    handed_over_ = first;
    capacity_ = std::min(capacity_, first);
}

namespace {

// Moves blocks so that slot d of [0, slots) holds what block source_of[d] holds (no_block: nothing
// wanted there). Sources are distinct; holds_source[d] tells whether slot d's own block is wanted
// somewhere. Each block is copied once, along chains that start at a slot whose block is not
// wanted, then around the cycles that are left, through one spare block.
void move_blocks(const FrameBlockArena& arena, const std::vector<std::uint32_t>& source_of,
                 const std::vector<char>& holds_source) {
    const std::size_t slots = source_of.size();
    std::vector<char> done(slots, 0);
    const auto move = [&](std::uint32_t from, std::size_t to) {
        std::memcpy(arena.block(static_cast<std::uint32_t>(to)), arena.block(from), block_bytes);
    };
    for (std::size_t start = 0; start < slots; ++start) {
        if (holds_source[start] || done[start]) continue;
        for (std::size_t slot = start;;) {
            done[slot] = 1;
            const std::uint32_t from = source_of[slot];
            if (from == no_block) break;
            move(from, slot);
            if (from >= slots) break;
            slot = from;  // emptied: what belongs there comes next
        }
    }
    const std::unique_ptr<CanFrame[]> spare(new CanFrame[frames_per_block]);
    for (std::size_t start = 0; start < slots; ++start) {
        if (done[start]) continue;
        done[start] = 1;
        if (source_of[start] == start) continue;
        std::memcpy(spare.get(), arena.block(static_cast<std::uint32_t>(start)), block_bytes);
        for (std::size_t slot = start;;) {
            const std::uint32_t from = source_of[slot];
            if (from == start) {
                std::memcpy(arena.block(static_cast<std::uint32_t>(slot)), spare.get(), block_bytes);
                break;
            }
            move(from, slot);
            slot = from;
            done[slot] = 1;
        }
    }
}

// A key's frames over all chunks, and where its run goes.
struct KeyTotal {
    FrameSequence* sequence = nullptr;
    std::size_t frames = 0;
    std::size_t blocks = 0;
    bool overflow = false;
    bool keeps_run = false;
    std::uint32_t first_slot = 0;
};

// Copies a key's frames of one chunk out of its blocks to the end of its array.
void copy_out(const KeyPart& part, const FrameBlockArena& arena, FrameSequence& sequence) {
    std::size_t left = part.frames - part.overflow;
    for (const std::uint32_t index : part.blocks) {
        const std::size_t n = std::min(left, frames_per_block);
        const CanFrame* block = arena.block(index);
        sequence.insert(sequence.end(), block, block + n);
        left -= n;
    }
}

}  // namespace

void file_blocked_frames(FrameTable& frames, FrameBlockArena& arena, std::vector<BlockedChunk>& chunks) {
    std::unordered_map<std::uint32_t, KeyTotal> keys;
    std::vector<std::uint32_t> order;  // of first sight: where runs go in the arena
    for (const BlockedChunk& chunk : chunks) {
        for (const auto& [key, part] : chunk.parts) {
            auto [it, inserted] = keys.try_emplace(key);
            if (inserted) order.push_back(key);
            KeyTotal& total = it->second;
            total.frames += part.frames;
            total.blocks += part.blocks.size();
            total.overflow = total.overflow || part.overflow != 0;
        }
    }
    // Keys whose blocks are at least half full keep their run; the others, which would hold more
    // memory than their frames, are copied.
    std::size_t slots = 0;
    for (const std::uint32_t key : order) {
        KeyTotal& total = keys.at(key);
        total.sequence = &frames.find(key)->second;
        total.keeps_run = !total.overflow && total.sequence->empty() &&
                          2 * total.frames >= total.blocks * frames_per_block;
        if (!total.keeps_run) {
            total.sequence->reserve(total.sequence->size() + total.frames);
            continue;
        }
        total.first_slot = static_cast<std::uint32_t>(slots);
        slots += total.blocks;
    }

    // The copied keys first, chunk by chunk, since runs may go where their blocks lie.
    for (BlockedChunk& chunk : chunks) {
        for (const auto& [key, part] : chunk.parts) {
            const KeyTotal& total = keys.at(key);
            if (!total.keeps_run) copy_out(part, arena, *total.sequence);
        }
        const KeyTotal* last = nullptr;  // frames of a key often come in a row
        std::uint32_t last_key = 0;
        for (const CanFrame& frame : chunk.overflow) {
            if (last == nullptr || frame.id != last_key) {
                last = &keys.at(frame.id);
                last_key = frame.id;
            }
            last->sequence->push_back(frame);
        }
        FrameSequence().swap(chunk.overflow);
    }

    // Each kept key's blocks in chunk order to its run, then the gaps behind partly filled blocks
    // closed.
    std::vector<std::uint32_t> source_of(slots, no_block);
    std::vector<char> holds_source(slots, 0);
    for (const std::uint32_t key : order) {
        const KeyTotal& total = keys.at(key);
        if (!total.keeps_run) continue;
        std::size_t slot = total.first_slot;
        for (const BlockedChunk& chunk : chunks) {
            const auto part = chunk.parts.find(key);
            if (part == chunk.parts.end()) continue;
            for (const std::uint32_t index : part->second.blocks) {
                source_of[slot++] = index;
                if (index < slots) holds_source[index] = 1;
            }
        }
    }
    move_blocks(arena, source_of, holds_source);
    for (const std::uint32_t key : order) {
        const KeyTotal& total = keys.at(key);
        if (!total.keeps_run) continue;
        CanFrame* const run = arena.block(total.first_slot);
        std::size_t filled = 0;
        std::size_t block = 0;
        for (const BlockedChunk& chunk : chunks) {
            const auto part = chunk.parts.find(key);
            if (part == chunk.parts.end()) continue;
            CanFrame* const from = run + block * frames_per_block;
            if (from != run + filled) std::memmove(run + filled, from, part->second.frames * sizeof(CanFrame));
            filled += part->second.frames;
            block += part->second.blocks.size();
        }
    }

    // The runs become the keys' arrays; the arena keeps nothing past them.
    arena.hand_over_before(slots);
    for (const std::uint32_t key : order) {
        const KeyTotal& total = keys.at(key);
        if (!total.keeps_run) continue;
        CanFrame* const run = arena.block(total.first_slot);
        const std::size_t capacity = total.blocks * frames_per_block;
        FrameSequence array;
        {
            const detail::AdoptionOffer offer(run, capacity * sizeof(CanFrame));
            array.reserve(capacity);
        }
        // The frames are in place already: copying each onto itself only makes the array count them.
        array.insert(array.end(), run, run + total.frames);
        // Had the array not taken the run (the allocator always does), it holds a copy.
        if (array.data() != run) detail::unmap_frames(run, capacity * sizeof(CanFrame));
        *total.sequence = std::move(array);
    }
}

}  // namespace trovo
