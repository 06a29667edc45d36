// Frames longer than 8 bytes: their bytes in the message's payload store, found again after the
// workers' outputs are merged and the frames sorted.
#include "frame_merge.hpp"

#include <libtrovo/data_set.hpp>

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace trovo {
namespace {

std::vector<std::uint8_t> counting(std::size_t length, std::uint8_t first) {
    std::vector<std::uint8_t> bytes(length);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

// One worker's output: frames of message 0x10 of the given lengths, each counting from its own
// first byte, at the given times.
FrameOutput output_of(const std::vector<std::pair<double, std::size_t>>& frames,
                      std::uint8_t first) {
    FrameOutput out;
    for (const auto& [time, length] : frames) {
        CanFrame frame{time, 0, 0x10, 1, FrameFlags::Fd, 0};
        set_payload(frame, counting(length, first), out.payloads[0x10]);
        out.frames[0x10].push_back(frame);
        first = static_cast<std::uint8_t>(first + 10);
    }
    return out;
}

std::vector<std::uint8_t> bytes_of(const DataSet& data, const CanFrame& frame) {
    std::uint8_t scratch[in_frame_bytes];
    const auto bytes = frame_bytes(frame, payload_store(data, frame.id), scratch);
    return {bytes.begin(), bytes.end()};
}

TEST(PayloadStore, ClassicBytesStayInTheFrameLongOnesGoToTheStore) {
    PayloadBytes store;
    CanFrame classic{};
    set_payload(classic, counting(3, 1), store);
    EXPECT_EQ(classic.dlc, 3u);
    EXPECT_EQ(classic.data, 0x030201u);
    EXPECT_TRUE(store.empty());
    CanFrame fd{};
    set_payload(fd, counting(64, 1), store);
    EXPECT_EQ(fd.dlc, 64u);
    EXPECT_EQ(store.size(), 64u);
    std::uint8_t scratch[in_frame_bytes];
    const auto read = frame_bytes(fd, &store, scratch);
    EXPECT_EQ(std::vector<std::uint8_t>(read.begin(), read.end()), counting(64, 1));
    // A store that does not hold the bytes a frame names gives none rather than reading past it.
    EXPECT_TRUE(frame_bytes(fd, nullptr, scratch).empty());
    PayloadBytes short_store(10);
    EXPECT_TRUE(frame_bytes(fd, &short_store, scratch).empty());
    // No bytes at all, as an empty vector holds them (a null pointer; clang's UBSan watches).
    CanFrame empty{0.0, 0xFFu, 0x10, 1, FrameFlags::None, 5};
    set_payload(empty, std::vector<std::uint8_t>{}, store);
    EXPECT_EQ(empty.dlc, 0u);
    EXPECT_EQ(empty.data, 0u);
    EXPECT_TRUE(frame_bytes(empty, &store, scratch).empty());
}

TEST(PayloadStore, MergedOutputsKeepEveryFramesOwnBytes) {
    // Three workers' outputs in file order; the second has only a classic frame, the third's
    // frames are earlier in time than the first's, so sorting moves them in front.
    DataSet data;
    merge_into(data, output_of({{1.0, 64}, {1.1, 12}}, 1));
    merge_into(data, output_of({{1.2, 8}}, 100));
    merge_into(data, output_of({{0.5, 20}, {0.6, 64}}, 200));
    finish_frames(data);

    const FrameSequence& frames = data.frames.at(0x10);
    ASSERT_EQ(frames.size(), 5u);
    const struct {
        double time;
        std::size_t length;
        std::uint8_t first;
    } expected[] = {{0.5, 20, 200}, {0.6, 64, 210}, {1.0, 64, 1}, {1.1, 12, 11}, {1.2, 8, 100}};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].time, expected[i].time);
        EXPECT_EQ(bytes_of(data, frames[i]), counting(expected[i].length, expected[i].first)) << i;
    }
    EXPECT_EQ(data.payloads.at(0x10).size(), 64u + 12u + 20u + 64u)
        << "classic bytes are not stored";
}

}  // namespace
}  // namespace trovo
