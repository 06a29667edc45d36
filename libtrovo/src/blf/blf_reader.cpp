// BLF on all cores. The containers are cut into one run per thread. Only the first run knows where
// its first object starts: the others find it in their first container by following object sizes
// from an "LOBJ" signature, and each run reads on past its end to finish its last object. In file
// order every guess is checked against where the run before really ended; a wrong one (an object
// larger than a container, a signature inside a payload, or an object without its padding right
// before the run) is read again from the right place.
#include "blf_reader.hpp"

#include "blf_layout.hpp"
#include "blf_objects.hpp"
#include "object_stream.hpp"

#include "../frame_filer.hpp"
#include "../frame_merge.hpp"
#include "../ordered_workers.hpp"

#include <unistd.h>

#include <optional>
#include <string>

namespace trovo::blf {

namespace {

// Where a run of containers started and ended in the stream, and what it found there.
struct Run {
    std::uint64_t entry = 0;
    std::uint64_t exit = 0;                 // where the next object starts if the padding is right
    std::optional<std::uint64_t> last_end;  // where the object before `exit` ended, if known
    FrameOutput output;
};

class RunReader {
public:
    RunReader(const Layout& layout, const dbc::Database& dbc, const DecodeOptions& options)
        : layout_(layout), dbc_(dbc), options_(options), stream_(layout) {}

    // Reads the objects that start in [entry, end) of the stream. Objects inside the current
    // container are read in place; only one that runs on into the next is joined first.
    // `previous_end`: where the object before `entry` ended, when entry is only where its padding
    // says the next one starts.
    support::Result<Run> read(std::uint64_t entry, std::uint64_t end,
                              std::optional<std::uint64_t> previous_end = {}) {
        Run run;
        run.entry = entry;
        FrameFiler filer(run.output, dbc_, options_);
        std::uint64_t at = entry;
        std::size_t current = stream_.container_at(entry);
        std::string_view view;  // the current container's content
        std::uint64_t base = 0;  // its offset in the stream
        const auto enter = [&](std::size_t i, bool counted) -> std::optional<std::string> {
            current = i;
            if (i >= layout_.containers.size()) {
                view = {};
                base = layout_.stream_size;
                return std::nullopt;
            }
            auto content = stream_.content(i);
            if (!content) return content.error();
            view = *content;
            base = layout_.containers[i].stream_offset;
            return counted ? std::nullopt : note_progress(i);
        };
        if (auto failure = enter(current, false)) return support::fail(*failure);
        while (at < end) {
            if (at >= base + view.size()) {
                std::size_t i = current;
                while (i < layout_.containers.size() && at >= layout_.containers[i].stream_offset + layout_.containers[i].content_size) ++i;
                if (auto failure = enter(i, false)) return support::fail(*failure);
                if (i >= layout_.containers.size()) break;
            }
            const std::size_t offset = static_cast<std::size_t>(at - base);
            std::string_view h;
            if (offset + object_header_size <= view.size()) {
                h = view.substr(offset, object_header_size);
            } else {
                auto joined = stream_.read(at, object_header_size);
                if (!joined) return support::fail(joined.error());
                if (!*joined) break;  // padding at the end of the stream
                h = **joined;
            }
            if (h.substr(0, 4) != "LOBJ" && previous_end) {
                // Off the padded place: the next object may start anywhere the padding could end.
                auto found = find_next_object(*previous_end, at);
                if (!found) return support::fail(found.error());
                previous_end.reset();
                if (*found) {
                    at = **found;
                    // Back into the container that holds it (its content read again if another
                    // took its place meanwhile; its progress already counted).
                    if (auto failure = enter(stream_.container_at(at), true)) {
                        return support::fail(*failure);
                    }
                    continue;
                }
            }
            if (h.substr(0, 4) != "LOBJ") {
                if (at + object_header_size > layout_.stream_size ||
                    h.find_first_not_of('\0') == std::string_view::npos) {
                    break;  // zero padding at the end of the stream
                }
                return support::fail("no object signature in the log container at byte " +
                                     std::to_string(container_offset(at)));
            }
            const std::uint16_t header_size = field<std::uint16_t>(h.data() + 4);
            const std::uint32_t size = field<std::uint32_t>(h.data() + 8);
            const std::uint32_t type = field<std::uint32_t>(h.data() + 12);
            if (header_size < 32 || size < header_size) {
                return support::fail("an object of " + std::to_string(size) + " bytes in the log container at byte " +
                                     std::to_string(container_offset(at)));
            }
            if (size > layout_.stream_size - at) break;  // cut off with the file; noted once
            if (const std::size_t needed = std::min<std::size_t>(needed_bytes(type, header_size), size); needed > 0) {
                std::string_view object;
                if (offset + needed <= view.size()) {
                    object = view.substr(offset, needed);
                } else {
                    auto joined = stream_.read(at, needed);
                    if (!joined) return support::fail(joined.error());
                    object = **joined;
                }
                const ParsedTextLine parsed = parse_object(object, type, size);
                switch (parsed.kind) {
                    case LineKind::Frame:
                        if (auto failure = filer.add(parsed.frame, parsed.payload))
                            return support::fail(*failure);
                        break;
                    case LineKind::ErrorFrame: filer.add_error(parsed.error); break;
                    case LineKind::Unusable:
                        return support::fail("a CAN object of " + std::to_string(size) +
                                             " bytes is shorter than its fields, in the log container at byte " +
                                             std::to_string(container_offset(at)));
                    default: break;
                }
            }
            previous_end = at + size;
            at = padded_end(at, size);
        }
        run.exit = at;
        run.last_end = previous_end;
        return run;
    }

    // Where the first object of containers [first, last) seems to start: the first "LOBJ" from
    // which object sizes lead from signature to signature to the end of its container. `end`
    // when no container of the run has one.
    support::Result<std::uint64_t> guess_entry(std::size_t first, std::size_t last, std::uint64_t end) {
        for (std::size_t i = first; i < last; ++i) {
            auto content = stream_.content(i);
            if (!content) return support::fail(content.error());
            const std::string_view c = *content;
            for (std::size_t at = c.find("LOBJ"); at != std::string_view::npos; at = c.find("LOBJ", at + 1)) {
                if (chain_holds(c, at)) return layout_.containers[i].stream_offset + at;
            }
        }
        return end;
    }

    // Where the object after one that ended at `end` starts: at `padded` if the signature is
    // there, else at the one within padding_reach of `end`; nothing when none is.
    support::Result<std::optional<std::uint64_t>> find_next_object(std::uint64_t end,
                                                                   std::uint64_t padded) {
        if (end >= layout_.stream_size) return std::optional<std::uint64_t>();
        const std::uint64_t reach = std::min<std::uint64_t>(padding_reach + object_signature.size(),
                                                            layout_.stream_size - end);
        auto bytes = stream_.read(end, static_cast<std::size_t>(reach));
        if (!bytes) return support::fail(bytes.error());
        if (!*bytes) return std::optional<std::uint64_t>();
        const auto found = next_object(**bytes, 0, padded - end);
        if (!found) return std::optional<std::uint64_t>();
        return std::optional<std::uint64_t>(end + *found);
    }

private:
    static bool chain_holds(std::string_view c, std::uint64_t at) {
        while (at + object_header_size <= c.size()) {
            if (c.substr(static_cast<std::size_t>(at), 4) != "LOBJ") return false;
            const std::uint16_t header_size = field<std::uint16_t>(c.data() + at + 4);
            const std::uint32_t size = field<std::uint32_t>(c.data() + at + 8);
            if (header_size < 32 || size < header_size) return false;
            const std::uint64_t end = at + size;
            const auto next = next_object(c, end, padded_end(at, size));
            // Without a signature in reach, the chain breaks unless the container ends first.
            if (!next) return end + padding_reach + object_signature.size() > c.size();
            at = *next;
        }
        return true;
    }

    std::uint64_t container_offset(std::uint64_t at) const {
        const std::size_t i = stream_.container_at(at);
        return i < layout_.containers.size() ? layout_.containers[i].file_offset : 0;
    }

    // Counts a container's stored bytes as parsed when a run enters it, and hears a cancel.
    std::optional<std::string> note_progress(std::size_t container) {
        DecodeProgress* progress = options_.progress;
        if (progress == nullptr) return std::nullopt;
        progress->bytes_parsed.fetch_add(layout_.containers[container].stored_size, std::memory_order_relaxed);
        if (progress->cancel.load(std::memory_order_relaxed)) return std::string(cancelled_reason);
        return std::nullopt;
    }

    const Layout& layout_;
    const dbc::Database& dbc_;
    const DecodeOptions& options_;
    ObjectStream stream_;
};

// Cuts the containers into `runs` runs of about the same content size; boundaries as container
// indices, from 0 to the count of containers.
std::vector<std::size_t> plan_runs(const Layout& layout, std::size_t runs) {
    std::vector<std::size_t> bounds{0};
    const std::size_t n = layout.containers.size();
    for (std::size_t r = 1; r < runs; ++r) {
        const std::uint64_t target = layout.stream_size / runs * r;
        std::size_t i = bounds.back();
        while (i < n && layout.containers[i].stream_offset < target) ++i;
        if (i > bounds.back() && i < n) bounds.push_back(i);
    }
    bounds.push_back(n);
    return bounds;
}

}  // namespace

bool looks_like(std::string_view text) { return starts_like_blf(text); }

support::Result<DataSet> decode(std::string_view text, std::size_t threads, const dbc::Database& dbc,
                                const DecodeOptions& options) {
    auto layout_read = read_layout(text);
    if (!layout_read) return support::fail(layout_read.error());
    const Layout& layout = *layout_read;
    const std::vector<std::size_t> bounds = plan_runs(layout, threads);
    const auto start_of = [&](std::size_t bound) {
        return bounds[bound] < layout.containers.size() ? layout.containers[bounds[bound]].stream_offset
                                                        : layout.stream_size;
    };
    DataSet data;
    std::uint64_t known_exit = 0;
    std::optional<std::uint64_t> known_last_end;
    if (options.before_parsing) options.before_parsing();
    const auto failure = run_in_order<Run>(
        bounds.size() - 1,
        [&](std::size_t r) -> support::Result<Run> {
            RunReader reader(layout, dbc, options);
            std::uint64_t entry = 0;
            if (r > 0) {
                auto guess = reader.guess_entry(bounds[r], bounds[r + 1], start_of(r + 1));
                if (!guess) return Run{~std::uint64_t{0}, 0, {}, {}};  // settled in order below
                entry = *guess;
            }
            auto run = reader.read(entry, start_of(r + 1));
            if (!run && r > 0) return Run{~std::uint64_t{0}, 0, {}, {}};
            return run;
        },
        [&](std::size_t r, Run&& run) -> std::optional<std::string> {
            if (run.entry != known_exit) {
                RunReader reader(layout, dbc, options);
                // The guess may be right after all: at an object whose predecessor lacks its
                // padding.
                std::optional<std::uint64_t> next;
                if (known_last_end) {
                    auto found = reader.find_next_object(*known_last_end, known_exit);
                    if (!found) return found.error();
                    next = *found;
                }
                if (next != run.entry) {
                    auto again = reader.read(known_exit, std::max(known_exit, start_of(r + 1)),
                                             known_last_end);
                    if (!again) return again.error();
                    run = std::move(*again);
                }
            }
            known_exit = run.exit;
            known_last_end = run.last_end;
            merge_into(data, std::move(run.output));
            return std::nullopt;
        });
    if (failure) return support::fail(*failure);
    if (layout.truncated) {
        // A logger stopped while writing: what came before is kept.
        ReportSink& reports = options.reports != nullptr ? *options.reports : standard_error_reports();
        reports.report("the file ends inside the object at byte " + std::to_string(layout.truncated_at) +
                       "; it is skipped");
    }
    // Headers and a container read twice are not counted as runs go: the whole file is done.
    if (options.progress != nullptr) options.progress->bytes_parsed.store(text.size());
    finish_frames(data);
    data.format = LogFormat::Blf;
    data.start_time = layout.start_time;
    data.threads = threads;
    const long page = ::sysconf(_SC_PAGESIZE);
    data.page_size = page > 0 ? static_cast<std::size_t>(page) : 0;
    return data;
}

}  // namespace trovo::blf
