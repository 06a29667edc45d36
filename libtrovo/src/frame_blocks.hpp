// Where the decimal dialect's workers put their frames: blocks of 512 frames (12 KiB, three whole
// pages) cut in turn from one mapping with huge pages that all workers share, each block holding
// frames of one message key in file order. Once every chunk is parsed, the blocks are moved within
// the mapping so that each key's blocks follow one another, the gaps of the partly filled blocks
// are closed, and each key's run becomes that key's frame array without being copied.
//
// Filing frames into per-key arrays of their own costs a page fault per 4 KiB of every array, and
// where page tables are kept by a hypervisor a first touch of a 4 KiB page costs more than parsing
// the lines it holds; huge pages per key array would hold up to 2 MiB per key ahead of its frames.
// The shared mapping is touched in order, a huge page at a time, and never copied.
#pragma once

#include <libtrovo/can_frame.hpp>
#include <libtrovo/data_set.hpp>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace trovo {

inline constexpr std::size_t frames_per_block = 512;

class FrameBlockArena {
public:
    // Room for `blocks` blocks, reserved as address space only. With no room (the reservation
    // failed), every frame goes to the workers' overflow lists.
    explicit FrameBlockArena(std::size_t blocks) noexcept;
    FrameBlockArena(const FrameBlockArena&) = delete;
    FrameBlockArena& operator=(const FrameBlockArena&) = delete;
    ~FrameBlockArena();

    // A fresh block, or null when the arena is full. Any thread.
    CanFrame* take_block() noexcept;
    std::uint32_t index_of(const CanFrame* block) const noexcept {
        return static_cast<std::uint32_t>(static_cast<std::size_t>(block - base_) / frames_per_block);
    }
    CanFrame* block(std::uint32_t index) const noexcept { return base_ + std::size_t{index} * frames_per_block; }

    // Gives back the arena's pages from block `first` on; the caller owns the ones before it.
    void hand_over_before(std::size_t first) noexcept;

private:
    CanFrame* base_ = nullptr;
    std::size_t capacity_ = 0;   // blocks
    std::size_t handed_over_ = 0;  // blocks from the start that belong to frame arrays now
    std::atomic<std::size_t> next_{0};
};

// One message key's frames in one chunk: the first in blocks, any past the room in blocks in the
// chunk's overflow list, in file order.
struct KeyPart {
    std::size_t frames = 0;             // all of them
    std::size_t overflow = 0;           // of them in the overflow list
    std::vector<std::uint32_t> blocks;  // the last one may be partly filled
    CanFrame* cursor = nullptr;         // where the next frame goes in the last block
    CanFrame* block_end = nullptr;
    bool overflowing = false;  // the key's later frames in the chunk go to the overflow list
};

// Files a frame of a key behind the key's earlier ones in the chunk: in its block, in a new block,
// or, once the arena is full, in the overflow list.
inline void add_frame(KeyPart& part, const CanFrame& frame, FrameBlockArena& arena, FrameSequence& overflow) {
    ++part.frames;
    if (part.cursor == part.block_end && !part.overflowing) {
        CanFrame* const block = arena.take_block();
        if (block != nullptr) {
            part.blocks.push_back(arena.index_of(block));
            part.cursor = block;
            part.block_end = block + frames_per_block;
        } else {
            part.overflowing = true;
        }
    }
    if (part.overflowing) {
        ++part.overflow;
        overflow.push_back(frame);
        return;
    }
    *part.cursor++ = frame;
    // The key's next frames come a few hundred lines later, into memory cleared by the kernel and
    // gone from the cache: fetch it for writing meanwhile.
    __builtin_prefetch(part.cursor + 8, 1);
}

// What a decode worker of the decimal dialect makes of its chunk.
struct BlockedChunk {
    // Everything but the frames; `frames` holds an empty array for each key seen, added in order
    // of first sight as the frames would have been.
    FrameOutput output;
    std::unordered_map<std::uint32_t, KeyPart> parts;
    FrameSequence overflow;  // frames without room in blocks, in file order
};

// Files the chunks' frames, in chunk order, into `frames`, which holds an array for every key the
// chunks saw. Keys with enough frames take their run of the arena as their array; the others are
// copied out of it.
void file_blocked_frames(FrameTable& frames, FrameBlockArena& arena, std::vector<BlockedChunk>& chunks);

}  // namespace trovo
