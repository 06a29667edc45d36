// File requests: load a DBC, add, select or remove a log, choose the attribute fallback, save the
// user's signals, clear the cache or change its limit.
#include <trovoplotter/core/app/file_requests.hpp>

#include <trovoplotter/core/app/decode_jobs.hpp>
#include <trovoplotter/core/app/defined_signals_dbc.hpp>
#include <trovoplotter/core/app/display_name.hpp>
#include <trovoplotter/core/app/load_dbc.hpp>
#include <trovoplotter/core/app/shown_series.hpp>
#include <trovoplotter/core/app/store_cache.hpp>

#include <type_traits>

namespace trovoplotter {
namespace {

// The position is checked here because it was queued earlier, and a request run before this one
// may have shortened the list.
void select_file(PlotterApp& app, std::size_t position, const RepaintHandle& repaint) {
    // Clicking the selected file again reinstalls it, or restarts its job.
    if (position >= app.asc_files.size()) return;
    // Set before the job starts, since a finished job's data is shown only if its file is still
    // the selected one.
    app.selected_file = position;
    start_or_use_cached(app, position, repaint);
}

void add_file(PlotterApp& app, const AddAsc& request, const RepaintHandle& repaint) {
    // A file listed already is selected rather than listed twice under one name.
    if (const auto listed = listed_position(app, request.path)) {
        // A listed file is selected even when the request did not ask to show it.
        select_file(app, *listed, repaint);
        return;
    }
    app.asc_files.push_back(request.path);
    // When three logs are added with nothing selected, the first is selected and decoded; the
    // other two are only listed.
    if (!app.selected_file || request.show) {
        // Selected automatically; its job wakes the window when it ends, like any other.
        app.selected_file = app.asc_files.size() - 1;
        start_or_use_cached(app, *app.selected_file, repaint);
    }
}

// A position after the removed one moves up by one; the removed one itself is gone.
void follow_removal(std::optional<std::size_t>& position, std::size_t removed) {
    // With position 1 removed, 3 becomes 2, 0 stays 0, and 1 becomes empty. The decrement cannot
    // wrap, as it is reached only for positions above the removed one.
    if (!position) return;
    if (*position == removed) {
        position.reset();
    } else if (*position > removed) {
        --*position;
    }
}

// Everything that refers to a log by position has to be adjusted along with the list: the pending
// job, the shown file and the selected file. No neighbour takes the place of a removed selection,
// so the next log added is selected automatically.
void remove_file(PlotterApp& app, std::size_t position) {
    if (position >= app.asc_files.size()) return;
    // A copy, because the entry is erased before the key is last used.
    const std::string key = app.asc_files[position].native();
    if (app.pending_job) {
        // A job for the removed file has nowhere to deliver its result and is dropped. One for a
        // later file goes on, with its index moved so that it still means the same file.
        if (app.pending_job->index == position) {
            abandon_pending_job(app);
        } else if (app.pending_job->index > position) {
            --app.pending_job->index;
        }
    }
    // Has to be compared before the positions are shifted below. The tree is left alone while
    // there is live data.
    if (app.shown_file == position) {
        app.active_data.reset();
        clear_messages(app.messages, MessageTopic::Log);
        if (!app.live_data) app.tree.clear();
    }
    follow_removal(app.shown_file, position);
    follow_removal(app.selected_file, position);
    app.asc_files.erase(app.asc_files.begin() + static_cast<std::ptrdiff_t>(position));
    // Asked after the erase, or the removed entry would find itself. Cached data, failures and
    // messages are kept by path, so they go only if no remaining entry names that file.
    if (!listed_position(app, key)) {
        app.decode_cache.erase(key);
        app.failed_files.erase(key);
        clear_messages_about(app.messages, key);
    }
    // Runs last, when the list, the positions and the shown data agree again.
    follow_shown_data(app, RepaintHandle{});
}

void save_signals(PlotterApp& app, const std::filesystem::path& path) {
    const support::Status saved = save_defined_signals(*app.defined_signals, path);
    // A failure returns before the count and the success text are built, so the message line never
    // reports a save that did not happen.
    if (!saved) return report_failure(app.messages, MessageTopic::Signals, saved.error());
    clear_messages(app.messages, MessageTopic::Signals);
    const std::size_t count = app.defined_signals->signals.size();
    std::string text = "Saved ";
    text += std::to_string(count);
    text += count == 1 ? " signal to " : " signals to ";
    text += display_name(path);
    text += "; load it as a DBC to decode with it.";
    post_message(app.messages, AppMessage{MessageTopic::Signals, std::move(text), true});
}

}  // namespace

// Each request sees the lists as the ones before it left them: after a removal at position 0, a
// later request for position 2 means what was at 3.
void execute_file_requests(PlotterApp& app, const std::vector<FileRequest>& requests,
                           const RepaintHandle& repaint) {
    for (const FileRequest& request : requests) {
        std::visit(
            [&](const auto& r) {
                using R = std::decay_t<decltype(r)>;
                if constexpr (std::is_same_v<R, LoadDbc>) {
                    load_dbc(app, r.path, repaint);
                } else if constexpr (std::is_same_v<R, AddAsc>) {
                    add_file(app, r, repaint);
                } else if constexpr (std::is_same_v<R, SelectFile>) {
                    select_file(app, r.position, repaint);
                } else if constexpr (std::is_same_v<R, RemoveFile>) {
                    remove_file(app, r.position);
                } else if constexpr (std::is_same_v<R, UseDefaultAttributes>) {
                    use_default_attributes(app, r.on, repaint);
                } else if constexpr (std::is_same_v<R, RemoveDbc>) {
                    remove_dbc(app, r.position, repaint);
                } else if constexpr (std::is_same_v<R, BindDbc>) {
                    bind_dbc(app, r.position, r.channel, repaint);
                } else if constexpr (std::is_same_v<R, ReadAsJ1939>) {
                    read_as_j1939(app, r.position, r.on, repaint);
                } else if constexpr (std::is_same_v<R, SaveDefinedSignals>) {
                    save_signals(app, r.path);
                } else if constexpr (std::is_same_v<R, ClearCache>) {
                    clear_cache(app);
                } else if constexpr (std::is_same_v<R, SetCacheLimit>) {
                    set_cache_limit(app, r.bytes);
                } else {
                    // A request type added to the variant without a branch of its own stops the
                    // build here instead of being run as a cache trim.
                    static_assert(std::is_same_v<R, TrimCache>);
                    trim_cache(app);
                }
            },
            request);
    }
}

// Only the path's own extension is lowered, so `extension` given in capitals matches nothing. Just
// A to Z are folded, independent of the locale. "run.DBC" matches ".dbc", but a file named just
// ".dbc" has no extension and does not.
bool has_extension(const std::filesystem::path& path, std::string_view extension) {
    std::string own = path.extension().native();
    for (char& c : own) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return own == extension;
}

bool names_dbc(const std::filesystem::path& path) { return has_extension(path, ".dbc"); }

std::optional<std::size_t> listed_position(const PlotterApp& app, const std::filesystem::path& path) {
    // Equal text is tried over the whole list first: it needs no file access, finds files that no
    // longer exist, and wins over an earlier entry that is another name of the same file.
    for (std::size_t i = 0; i < app.asc_files.size(); ++i) {
        if (app.asc_files[i].native() == path.native()) return i;
    }
    // Another name of a listed file ("./run.asc", a link): only an existing file can be compared.
    for (std::size_t i = 0; i < app.asc_files.size(); ++i) {
        // With an error code, a file that is missing or cannot be examined counts as no match
        // instead of throwing.
        std::error_code ec;
        if (std::filesystem::equivalent(app.asc_files[i], path, ec)) return i;
    }
    return std::nullopt;
}

// The requests keep the order of the drop, which decides the log that is shown when none is
// selected yet.
std::vector<FileRequest> requests_for_dropped_files(const std::vector<std::filesystem::path>& paths) {
    std::vector<FileRequest> requests;
    requests.reserve(paths.size());
    for (const auto& path : paths) {
        if (names_dbc(path)) {
            requests.emplace_back(LoadDbc{path});
        } else {
            // `show` stays false, so a dropped log that is not listed yet does not replace the
            // current selection.
            requests.emplace_back(AddAsc{path});
        }
    }
    return requests;
}

}  // namespace trovoplotter
