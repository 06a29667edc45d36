// Decode jobs: a detached thread per decoded file, the cache of finished data sets, and making a
// cached data set the shown one.
#include <trovoplotter/core/app/decode_jobs.hpp>

#include <libtrovo/decode.hpp>
#include <libtrovo/message_metadata.hpp>
#include <libtrovo/stored_decode.hpp>
#include <support/utf8.hpp>
#include <trovoplotter/core/app/detached_thread.hpp>
#include <trovoplotter/core/app/display_name.hpp>
#include <trovoplotter/core/app/load_dbc.hpp>
#include <trovoplotter/core/app/report.hpp>
#include <trovoplotter/core/app/shown_series.hpp>
#include <trovoplotter/core/tree/tree.hpp>

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

namespace trovoplotter {
namespace {

[[noreturn]] void invalid_position(const char* operation, std::size_t position, std::size_t size) {
    fatal(std::string(operation) + " called with file position " + std::to_string(position) + " of " +
          std::to_string(size));
}

// The job's thread: everything it uses is its own (the DBC by shared reference), and it touches
// nothing of the record. Exactly one result is sent unless the job was cancelled; if nobody
// listens any more, it is dropped.
// What a decode job reads: the log with its databases, through the store cache as `store_use` says.
struct DecodeInputs {
    std::filesystem::path path;
    trovo::Databases databases;
    trovo::StoreUse store_use;
};

void run_decode_job(support::Sender<DecodeResult> sender, support::Sender<RedecodedLog> redecoded,
                    DecodeInputs inputs, trovo::DecodeOptions options,
                    std::shared_ptr<trovo::DecodeProgress> progress, RepaintHandle repaint) {
    const std::filesystem::path& path = inputs.path;
    // Hands the result over; a store of a fresh decode is written after it, while it is shown.
    const auto hand_over = [&](DecodeResult result) {
        // A cancelled job has nobody to tell, and the user knows why it stopped.
        if (progress->cancel.load()) return;
        if (!result.ok()) report(result.error());
        sender.send(std::move(result));
        // Wake the frame loop so it takes the result over at once, even when the send failed.
        if (repaint) repaint();
    };
    bool handed_over = false;
    try {
        options.reports = &report_sink();
        options.progress = progress.get();
        trovo::decode_through_store(
            path.string(), inputs.databases, options, inputs.store_use,
            [&](trovo::SharedDecode decoded) {
                DecodeResult result = decoded
                                          ? DecodeResult(DataSetHandle(std::move(decoded).value()))
                                          : support::fail(decoded.error());
                if (!handed_over) {
                    handed_over = true;
                    hand_over(std::move(result));
                    return;
                }
                // The store it was read from was damaged.
                if (progress->cancel.load()) return;
                redecoded.send({path, std::move(result)});
                if (repaint) repaint();
            });
    } catch (const std::exception& e) {
        // Once the data set is handed over, a failure can only be the store's, which costs nothing.
        if (!handed_over)
            hand_over(support::fail("decoding " + path.string() + " failed: " + e.what()));
    }
}

trovo::MissingAttributes choice(bool use_built_ins) {
    return use_built_ins ? trovo::MissingAttributes::UseBuiltIns : trovo::MissingAttributes::Fail;
}

// The failure text decoding gives for this DBC's missing attribute defaults, if it lacks any.
std::optional<std::string> missing_attributes_failure(const dbc::Database& dbc) {
    // The defaults are checked for every key, known to the DBC or not.
    const auto strict = trovo::build_message_metadata(dbc, 0, trovo::MissingAttributes::Fail);
    if (strict.ok()) return std::nullopt;
    const auto lenient = trovo::build_message_metadata(dbc, 0, trovo::MissingAttributes::UseBuiltIns);
    if (!lenient.ok()) return std::nullopt;  // a mistyped attribute fails either way
    return strict.error();
}

}  // namespace

void start_or_use_cached(PlotterApp& app, std::size_t position, const RepaintHandle& repaint) {
    if (position >= app.asc_files.size()) invalid_position("start_or_use_cached", position, app.asc_files.size());
    trovo::Databases databases = decoder_databases(app);
    std::filesystem::path path = app.asc_files[position];
    if (app.decode_cache.contains(path.native())) {
        activate_decoded(app, position);
        return;
    }
    auto [sender, receiver] = support::make_channel<DecodeResult>();
    auto progress = std::make_shared<trovo::DecodeProgress>();
    const trovo::DecodeOptions options{};
    DecodeInputs inputs{path, std::move(databases), app.store_use};
    start_detached("decode job",
                   [sender = std::move(sender), redecoded = *app.redecoded.sender,
                    inputs = std::move(inputs), options, progress, repaint]() mutable {
                       run_decode_job(std::move(sender), std::move(redecoded), std::move(inputs),
                                      options, std::move(progress), std::move(repaint));
                   });
    // Replacing an earlier job closes its channel; its workers are told to stop.
    abandon_pending_job(app);
    app.pending_job = PendingJob{std::move(receiver), std::move(path), position, std::move(progress),
                                 std::chrono::steady_clock::now()};
}

void activate_decoded(PlotterApp& app, std::size_t position) {
    if (position >= app.asc_files.size()) invalid_position("activate_decoded", position, app.asc_files.size());
    const auto cached = app.decode_cache.find(app.asc_files[position].native());
    if (cached == app.decode_cache.end()) return;
    DataSetHandle data = cached->second;
    // Tree, series and active_data all come from the same data set before the next frame draws.
    app.tree = build_tree(*data, *app.defined_signals);
    app.active_data = std::move(data);
    app.shown_file = position;
    note_recent(app.recent_files, RecentKind::Log, app.asc_files[position]);
    follow_shown_data(app, RepaintHandle{});
    clear_messages(app.messages, MessageTopic::Log);
    for (const std::string& note : app.active_data->notes) {
        post_message(app.messages,
                     AppMessage{MessageTopic::Log, display_name(app.asc_files[position]) + ": " + note, true});
    }
}

namespace {

// A log decoded again because its store was damaged replaces what was read from the store, and
// the user learns why the data may have changed under the plots.
void take_redecoded_logs(PlotterApp& app) {
    std::vector<RedecodedLog> logs;
    app.redecoded.receiver->drain(logs);
    for (RedecodedLog& log : logs) {
        const auto cached = app.decode_cache.find(log.path.native());
        if (cached == app.decode_cache.end() || !log.result.ok()) continue;
        cached->second = std::move(log.result).value();
        const auto position = std::find(app.asc_files.begin(), app.asc_files.end(), log.path);
        if (position == app.asc_files.end()) continue;
        const auto index = static_cast<std::size_t>(position - app.asc_files.begin());
        if (app.shown_file == index) activate_decoded(app, index);
        std::string text = "The decoded copy of ";
        text += display_name(log.path);
        text += " in the cache was damaged, so the log was decoded again.";
        post_message(app.messages, AppMessage{MessageTopic::Log, std::move(text), true});
    }
}

void take_pending_result(PlotterApp& app) {
    if (!app.pending_job) return;
    DecodeResult result = DataSetHandle{};
    const support::ReceiveStatus status = app.pending_job->receiver.try_receive(result);
    if (status == support::ReceiveStatus::Empty) return;

    const std::filesystem::path path = std::move(app.pending_job->path);
    const std::size_t index = app.pending_job->index;
    app.pending_job.reset();

    if (status == support::ReceiveStatus::Disconnected) {
        // The job ended without a word (it cannot normally: even a failure is sent). Leave the
        // decoding state anyway, since the modal would otherwise block the window for good.
        result = support::fail("Decoding " + path.string() + " ended without a result.");
    }
    if (!result.ok()) {
        // The job has written the reason to standard error already.
        const std::string reason = support::utf8::to_lossy(result.error());
        app.failed_files.insert_or_assign(path.native(), reason);
        bool defaults_help = false;
        for (const LoadedDbc& database : app.databases) {
            const auto missing = missing_attributes_failure(*database.dbc);
            defaults_help =
                defaults_help || (app.missing_attributes == trovo::MissingAttributes::Fail &&
                                  missing && reason.find(*missing) != std::string::npos);
        }
        post_message(app.messages,
                     AppMessage{MessageTopic::Log, reason, false,
                                defaults_help ? MessageAction::DecodeWithDefaultAttributes
                                              : MessageAction::None,
                                path.native()});
        // The list highlights the log whose data is shown, not the one that could not be.
        if (app.selected_file == index && app.shown_file) app.selected_file = app.shown_file;
        return;
    }
    app.failed_files.erase(path.native());
    app.decode_cache.insert_or_assign(path.native(), std::move(result).value());
    if (app.selected_file == index) activate_decoded(app, index);
}

}  // namespace

void take_decode_result(PlotterApp& app) {
    // A job sends its first result before any second one: taken in this order, a log decoded again
    // always finds what it replaces, however quickly it followed.
    take_pending_result(app);
    take_redecoded_logs(app);
}

void abandon_pending_job(PlotterApp& app) {
    if (!app.pending_job) return;
    if (app.pending_job->progress) app.pending_job->progress->cancel.store(true);
    app.pending_job.reset();
}

void cancel_decode(PlotterApp& app) {
    if (!app.pending_job) return;
    abandon_pending_job(app);
    app.selected_file = app.shown_file;
}

void use_default_attributes(PlotterApp& app, bool on, const RepaintHandle& repaint) {
    if (app.missing_attributes == choice(on)) return;
    app.missing_attributes = choice(on);
    for (const LoadedDbc& database : app.databases) {
        // A database with all its defaults decodes the same either way.
        if (missing_attributes_failure(*database.dbc)) return decode_everything_again(app, repaint);
    }
}

void decode_everything_again(PlotterApp& app, const RepaintHandle& repaint) {
    app.decode_cache.clear();
    app.failed_files.clear();
    abandon_pending_job(app);
    clear_messages(app.messages, MessageTopic::Log);
    if (app.shown_file) {
        app.active_data.reset();
        app.shown_file.reset();
        if (!app.live_data) app.tree.clear();
        // The plotted series came from a data set decoded with the previous databases.
        follow_shown_data(app, repaint);
    }
    if (app.selected_file) start_or_use_cached(app, *app.selected_file, repaint);
}

}  // namespace trovoplotter
