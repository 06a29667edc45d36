// decode: map the log, read its header date, cut it into chunks, parse them on one thread each,
// merge in file order and sort every message's frames by time.
#include <libtrovo/decode.hpp>

#include <libtrovo/chunk_plan.hpp>
#include <libtrovo/frame_sort.hpp>
#include <libtrovo/header_date.hpp>
#include <libtrovo/parse_chunk.hpp>

#include "file_mapping.hpp"
#include <support/usable_processors.hpp>
#include <support/utf8.hpp>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace trovo {

namespace {

constexpr std::string_view header_example = "\"date Tue Mar 14 09:12:40 pm 2023\"";

// One worker's outcome. Aligned apart so workers finishing at once don't share a cache line.
struct alignas(128) WorkerSlot {
    std::optional<support::Result<FrameOutput>> result;
    std::exception_ptr exception;
};

// Joins every started worker on the way out, whatever path leaves decode: no worker may outlive
// the mapping or its slot.
class WorkerThreads {
public:
    explicit WorkerThreads(std::size_t count) { threads_.reserve(count); }
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;
    ~WorkerThreads() {
        for (std::thread& t : threads_) {
            if (t.joinable()) t.join();
        }
    }
    template <class F>
    void start(F&& body) { threads_.emplace_back(std::forward<F>(body)); }
    std::size_t started() const { return threads_.size(); }
    void join(std::size_t i) { threads_[i].join(); }

private:
    std::vector<std::thread> threads_;
};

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
    data.error_frames.insert(data.error_frames.end(), output.error_frames.begin(),
                             output.error_frames.end());
}

std::string describe(std::exception_ptr exception) {
    try {
        std::rethrow_exception(exception);
    } catch (const std::bad_alloc&) {
        return "a decode worker ran out of memory";
    } catch (const std::exception& e) {
        return std::string("a decode worker stopped: ") + e.what();
    } catch (...) {
        return "a decode worker stopped abnormally";
    }
}

support::Result<DataSet> decode_file(const std::filesystem::path& path, const dbc::Database& dbc,
                                     const DecodeOptions& options) {
    using support::fail;
    const std::size_t threads = support::usable_processors();
    if (threads == 0) return fail("cannot determine the number of usable processors");

    auto opened = FileMapping::open(path);
    if (!opened) return fail(opened.error());
    const std::unique_ptr<FileMapping> mapping = std::move(opened.value());
    const std::string_view text = mapping->text();
    if (options.progress != nullptr) options.progress->bytes_total.store(text.size());

    const void* cr = std::memchr(text.data(), '\r', text.size());
    if (cr == nullptr) {
        if (text.empty()) {
            return fail("the file is empty; a log starts with a header line such as " +
                        std::string(header_example));
        }
        return fail(
            "no carriage return in the file: lines must end with CR LF, and the first one must be "
            "a header line such as " + std::string(header_example));
    }
    const std::string_view header =
        text.substr(0, static_cast<std::size_t>(static_cast<const char*>(cr) - text.data()));
    const std::optional<DateTime> start_time = parse_header_date(header);
    if (!start_time) {
        const std::string shown = support::utf8::to_lossy(header.substr(0, 120));
        return fail("the header line '" + shown + (header.size() > 120 ? "...'" : "'") +
                    " is not a date such as " + std::string(header_example) +
                    " (with the right weekday and whole seconds)");
    }

    const long page = ::sysconf(_SC_PAGESIZE);
    if (page <= 0) return fail("cannot determine the memory page size");
    const ChunkPlan plan = plan_chunks(text, threads, static_cast<std::size_t>(page));
    const std::size_t chunks = plan.boundaries.size() - 1;

    std::vector<WorkerSlot> slots(chunks);
    std::optional<std::string> failure;
    DataSet data;
    {
        WorkerThreads workers(chunks);
        try {
            for (std::size_t i = 0; i < chunks; ++i) {
                const std::string_view chunk =
                    text.substr(plan.boundaries[i], plan.boundaries[i + 1] - plan.boundaries[i]);
                WorkerSlot& slot = slots[i];
                workers.start([chunk, &dbc, &slot, &options]() noexcept {
                    try {
                        slot.result.emplace(parse_chunk(chunk, dbc, options));
                    } catch (...) {
                        slot.exception = std::current_exception();
                    }
                });
            }
        } catch (const std::system_error& e) {
            failure = std::string("cannot start a decode worker thread: ") + e.what();
        }
        for (std::size_t i = 0; i < workers.started(); ++i) {
            workers.join(i);
            if (failure) continue;  // keep joining; the first failure in chunk order stands
            WorkerSlot& slot = slots[i];
            if (slot.exception) {
                failure = describe(slot.exception);
            } else if (!slot.result->ok()) {
                failure = slot.result->error();
            } else {
                merge_into(data, std::move(slot.result->value()));
            }
            slot.result.reset();
        }
    }
    if (failure) return fail(*failure);

    for (auto& [key, frames] : data.frames) sort_by_time(frames);
    data.start_time = *start_time;
    data.threads = plan.threads;
    data.page_size = plan.page_size;
    data.pages_per_thread = plan.pages_per_thread;
    data.chunk_size = plan.chunk_size;
    return data;
}

}  // namespace

support::Result<DataSet> decode(const std::filesystem::path& path, const dbc::Database& dbc,
                                const DecodeOptions& options) {
    support::Result<DataSet> result = support::fail("");
    try {
        result = decode_file(path, dbc, options);
    } catch (const std::bad_alloc&) {
        result = support::fail("out of memory");
    } catch (const std::exception& e) {
        result = support::fail(e.what());
    }
    if (result) return result;
    return support::fail("Cannot decode \"" + path.string() + "\": " + result.error());
}

}  // namespace trovo
