// Filing the workers' logged frames per message key, handing back the logs' pages as they are read.
#include "frame_log.hpp"

#include "logged_chunk.hpp"

#include <sys/mman.h>

#include <algorithm>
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

// A key's array being filled, and how far its pages are known to be faulted in.
struct Target {
    std::size_t frames = 0;  // to come from all chunks
    FrameSequence* sequence = nullptr;
    std::uintptr_t populated = 0;
};

// Pages of a key's array are faulted in this many bytes at a time, with one call: on this kind of
// host the trap of a first touch costs more than clearing the page. Ahead of the filling only by
// this much, so the array's memory grows no faster than the logs' memory is given back.
constexpr std::uintptr_t populate_window = 64 * 1024;

void push(Target& target, const CanFrame& frame) {
    FrameSequence& sequence = *target.sequence;
    const auto end = reinterpret_cast<std::uintptr_t>(sequence.data() + sequence.size() + 1);
    if (end > target.populated) {
#ifdef MADV_POPULATE_WRITE
        // From the page the frame starts on (mapped, whoever owns the rest of it) to the last whole
        // page of the window inside the array; populating changes no byte.
        constexpr std::uintptr_t page = 4096;
        const auto capacity_end = reinterpret_cast<std::uintptr_t>(sequence.data() + sequence.capacity());
        const std::uintptr_t begin = (end - sizeof(CanFrame)) & ~(page - 1);
        const std::uintptr_t stop = std::min(begin + populate_window, capacity_end & ~(page - 1));
        if (stop > begin) ::madvise(reinterpret_cast<void*>(begin), stop - begin, MADV_POPULATE_WRITE);
        target.populated = std::max(stop, end);
#else
        target.populated = UINTPTR_MAX;
#endif
    }
    sequence.push_back(frame);
}
}  // namespace

void file_logged_frames(FrameTable& frames, std::vector<LoggedChunk>& chunks) {
    std::unordered_map<std::uint32_t, Target> filing;
    for (const LoggedChunk& chunk : chunks) {
        for (const auto& [key, tally] : chunk.tallies) filing[key].frames += tally.frames;
    }
    // Each array gets its final size at once: no growing, no copying again.
    for (auto& [key, target] : filing) {
        target.sequence = &frames.find(key)->second;
        target.sequence->reserve(target.sequence->size() + target.frames);
    }
    std::vector<Target*> targets;
    for (LoggedChunk& chunk : chunks) {
        targets.clear();
        for (const std::uint32_t key : chunk.slot_keys) targets.push_back(&filing.find(key)->second);
        FrameLog& log = chunk.log;
        std::size_t released = 0;
        for (std::size_t i = 0; i < log.size(); ++i) {
            const LoggedFrame& f = log[i];
            push(f.slot != LoggedFrame::no_slot ? *targets[f.slot] : filing.find(f.id)->second, f.frame());
            if (i - released == release_stride) {
                release_frames(log, released, i);
                released = i;
            }
        }
        FrameLog().swap(log);
    }
}

}  // namespace trovo
