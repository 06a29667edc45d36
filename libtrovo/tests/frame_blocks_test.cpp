// Frames filed into blocks by several workers at once must come out per key in chunk order and
// file order, whether a key keeps its run of the arena, is copied out of it, or runs out of room.
#include "frame_blocks.hpp"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace trovo {
namespace {

struct Case {
    std::string name;
    std::size_t arena_blocks;  // 0: the reservation failed
    unsigned seed;
};

TEST(FrameBlocks, EveryFrameInChunkAndFileOrder) {
    const std::vector<Case> cases = {
        {"ample room", 4000, 1},
        {"ample room, other interleaving", 4000, 2},
        {"room runs out in the middle", 90, 3},
        {"no room at all", 0, 4},
    };
    constexpr std::size_t chunks = 3;
    // Keys big enough to keep their runs (some over several chunks, with partly filled blocks in
    // between), keys too small to, and keys only some chunks have.
    const std::vector<std::size_t> frames_per_key = {20000, 9000, 6000, 5700, 700, 1, 513, 512, 30000, 3};

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(c.seed);
        FrameBlockArena arena(c.arena_blocks);
        std::vector<BlockedChunk> parsed(chunks);
        std::map<std::uint32_t, std::vector<std::uint64_t>> expected;
        // Who adds the next frame, drawn at random: the chunks' workers interleave their blocks.
        std::vector<std::pair<std::size_t, std::uint32_t>> turns;
        for (std::uint32_t key = 0; key < frames_per_key.size(); ++key) {
            for (std::size_t i = 0; i < frames_per_key[key]; ++i) {
                const std::size_t chunk = (key + i * (key % 3 == 0 ? 0 : 1)) % chunks;
                turns.emplace_back(chunk, key + 100);
            }
        }
        std::shuffle(turns.begin(), turns.end(), random);
        std::vector<std::map<std::uint32_t, std::vector<std::uint64_t>>> per_chunk(chunks);
        std::uint64_t serial = 0;
        for (const auto& [chunk, key] : turns) {
            const CanFrame frame{static_cast<double>(serial), serial, key, 1, FrameFlags::None, 8};
            add_frame(parsed[chunk].parts[key], frame, arena, parsed[chunk].overflow);
            per_chunk[chunk][key].push_back(serial++);
        }
        FrameTable frames;
        for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
            for (const auto& [key, serials] : per_chunk[chunk]) {
                frames.try_emplace(key);
                expected[key].insert(expected[key].end(), serials.begin(), serials.end());
            }
        }

        file_blocked_frames(frames, arena, parsed);

        ASSERT_EQ(frames.size(), expected.size());
        for (const auto& [key, serials] : expected) {
            const FrameSequence& got = frames.at(key);
            ASSERT_EQ(got.size(), serials.size()) << "key " << key;
            std::size_t wrong = 0;
            for (std::size_t i = 0; i < got.size(); ++i) {
                wrong += got[i].data != serials[i] || got[i].id != key || got[i].time != static_cast<double>(serials[i]);
            }
            EXPECT_EQ(wrong, 0u) << "key " << key;
        }
        // The arrays stay usable as any, big and small: grown, shrunk, then freed with the table.
        for (const std::uint32_t key : {100u, 107u}) {
            frames.at(key).push_back(CanFrame{});
            EXPECT_EQ(frames.at(key).back().id, 0u);
        }
        frames.at(108).shrink_to_fit();
        frames.at(106).shrink_to_fit();
    }
}

}  // namespace
}  // namespace trovo
