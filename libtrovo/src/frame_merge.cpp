// Merging in file order, and the last steps every reader shares.
#include "frame_merge.hpp"

#include <libtrovo/frame_sort.hpp>

#include <algorithm>
#include <string>

namespace trovo {

void merge_into(DataSet& data, FrameOutput&& output) {
    for (auto& [key, frames] : output.frames) {
        auto [it, inserted] = data.frames.try_emplace(key, std::move(frames));
        if (inserted) continue;
        FrameSequence& target = it->second;
        const std::size_t needed = target.size() + frames.size();
        if (needed > target.capacity()) target.reserve(std::max(needed, 2 * target.size()));
        target.insert(target.end(), frames.begin(), frames.end());
        FrameSequence().swap(frames);  // give the memory back now, not at the end of the merge
    }
    for (auto& [key, metadata] : output.metadata) data.metadata.try_emplace(key, std::move(metadata));
    data.unknown_ids.merge(output.unknown_ids);
    data.skipped_lines += output.skipped_lines;
    data.skipped_fd_frames += output.skipped_fd_frames;
    data.error_frames.insert(data.error_frames.end(), output.error_frames.begin(),
                             output.error_frames.end());
}

void finish_frames(DataSet& data, const DecodeOptions& options) {
    for (auto& [key, frames] : data.frames) sort_by_time(frames);
    if (data.skipped_fd_frames > 0) {
        ReportSink& reports = options.reports != nullptr ? *options.reports : standard_error_reports();
        reports.report(std::to_string(data.skipped_fd_frames) +
                       " CAN FD frames with more than 8 data bytes were skipped");
    }
}

}  // namespace trovo
