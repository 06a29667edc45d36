// Filing the workers' logged frames per message key, handing back the logs' pages as they are read.
#include "frame_log.hpp"

#include "logged_chunk.hpp"

#include <sys/mman.h>

#include <cstdint>
#include <unordered_map>

namespace trovo {

void release_frames(FrameLog& log, std::size_t begin, std::size_t end) noexcept {
    // Only arrays of the huge page allocator's own mappings start on a huge page boundary; the
    // heap's smaller ones are left alone.
    constexpr std::size_t huge_page = detail::huge_page_threshold;
    const auto start = reinterpret_cast<std::uintptr_t>(log.data());
    if (start % huge_page != 0 || log.capacity() * sizeof(LoggedFrame) < huge_page) return;
    const std::size_t from = begin * sizeof(LoggedFrame) / huge_page * huge_page;
    const std::size_t to = end * sizeof(LoggedFrame) / huge_page * huge_page;
    if (to > from) ::madvise(reinterpret_cast<char*>(log.data()) + from, to - from, MADV_DONTNEED);
}

namespace {
// How many frames of a log the merge files between handing pages back.
constexpr std::size_t release_stride = std::size_t{1} << 18;
}  // namespace

void file_logged_frames(FrameTable& frames, std::vector<LoggedChunk>& chunks) {
    std::unordered_map<std::uint32_t, std::size_t> totals;
    for (const LoggedChunk& chunk : chunks) {
        for (const auto& [key, tally] : chunk.tallies) totals[key] += tally.frames;
    }
    // Each array gets its final size at once: no growing, no copying again.
    for (auto& [key, sequence] : frames) {
        const auto total = totals.find(key);
        if (total != totals.end()) sequence.reserve(sequence.size() + total->second);
    }
    std::vector<FrameSequence*> targets;
    for (LoggedChunk& chunk : chunks) {
        targets.clear();
        for (const std::uint32_t key : chunk.slot_keys) targets.push_back(&frames.find(key)->second);
        FrameLog& log = chunk.log;
        std::size_t released = 0;
        for (std::size_t i = 0; i < log.size(); ++i) {
            const LoggedFrame& f = log[i];
            FrameSequence& target = f.slot != LoggedFrame::no_slot ? *targets[f.slot] : frames.find(f.id)->second;
            target.push_back(f.frame());
            if (i - released == release_stride) {
                release_frames(log, released, i);
                released = i;
            }
        }
        FrameLog().swap(log);
    }
}

}  // namespace trovo
