// Merging in file order, and the last steps every reader shares.
#include "frame_merge.hpp"

#include <libtrovo/frame_sort.hpp>

#include <algorithm>
#include <string>

namespace trovo {

namespace {

// Appends `more` to `target`, growing it geometrically; gives `more`'s memory back at once rather
// than at the end of the merge.
template <class Array>
void append(Array& target, Array& more) {
    const std::size_t needed = target.size() + more.size();
    if (needed > target.capacity()) target.reserve(std::max(needed, 2 * target.size()));
    target.insert(target.end(), more.begin(), more.end());
    Array().swap(more);
}

}  // namespace

void merge_into(DataSet& data, FrameOutput&& output) {
    for (auto& [key, frames] : output.frames) {
        // The long frames of this output point into its own store, which goes after the store's
        // bytes so far: they move by that much.
        std::uint64_t moved_by = 0;
        if (auto payloads = output.payloads.find(key); payloads != output.payloads.end()) {
            auto [store, fresh] = data.payloads.try_emplace(key, std::move(payloads->second));
            if (!fresh) {
                moved_by = store->second.size();
                append(store->second, payloads->second);
            }
        }
        auto [it, inserted] = data.frames.try_emplace(key, std::move(frames));
        if (inserted) continue;
        FrameSequence& target = it->second;
        const std::size_t first = target.size();
        append(target, frames);
        if (moved_by == 0) continue;
        for (std::size_t i = first; i < target.size(); ++i) {
            if (long_payload(target[i])) target[i].data += moved_by;
        }
    }
    for (auto& [key, metadata] : output.metadata) data.metadata.try_emplace(key, std::move(metadata));
    data.unknown_ids.merge(output.unknown_ids);
    data.skipped_lines += output.skipped_lines;
    data.error_frames.insert(data.error_frames.end(), output.error_frames.begin(),
                             output.error_frames.end());
}

void finish_frames(DataSet& data) {
    for (auto& [key, frames] : data.frames) sort_by_time(frames);
}

}  // namespace trovo
