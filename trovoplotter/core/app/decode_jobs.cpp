// Decode jobs: a detached thread per decoded file, the cache of finished data sets, and making a
// cached data set the shown one.
#include <trovoplotter/core/app/decode_jobs.hpp>

#include <libtrovo/decode.hpp>
#include <support/utf8.hpp>
#include <trovoplotter/core/app/detached_thread.hpp>
#include <trovoplotter/core/app/report.hpp>
#include <trovoplotter/core/plot_list/plot_list.hpp>
#include <trovoplotter/core/tree/tree.hpp>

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
// nothing of the record. Exactly one result is sent; if nobody listens any more, it is dropped.
void run_decode_job(support::Sender<DecodeResult> sender, std::filesystem::path path, DbcHandle dbc,
                    RepaintHandle repaint) {
    std::optional<DecodeResult> result;
    try {
        auto decoded = trovo::decode(path, *dbc, trovo::DecodeOptions{.reports = &report_sink()});
        if (decoded) {
            result.emplace(DataSetHandle(std::make_shared<const trovo::DataSet>(std::move(decoded).value())));
        } else {
            result.emplace(support::fail(decoded.error()));
        }
    } catch (const std::exception& e) {
        result.emplace(support::fail("decoding " + path.string() + " failed: " + e.what()));
    }
    if (!result->ok()) report(result->error());
    sender.send(std::move(*result));
    // Wake the frame loop so it takes the result over at once, even when the send failed.
    if (repaint) repaint();
}

}  // namespace

void start_or_use_cached(PlotterApp& app, std::size_t position, const RepaintHandle& repaint) {
    if (!app.dbc) return;  // without a DBC nothing is decoded; the file stays listed and selected
    if (position >= app.asc_files.size()) invalid_position("start_or_use_cached", position, app.asc_files.size());
    DbcHandle job_dbc = app.dbc;
    std::filesystem::path path = app.asc_files[position];
    if (app.decode_cache.contains(path.native())) {
        activate_decoded(app, position);
        return;
    }
    auto [sender, receiver] = support::make_channel<DecodeResult>();
    start_detached("decode job", [sender = std::move(sender), path, job_dbc = std::move(job_dbc), repaint]() mutable {
        run_decode_job(std::move(sender), std::move(path), std::move(job_dbc), std::move(repaint));
    });
    // Replacing an earlier job closes its channel: that job runs on, but its result is lost.
    app.pending_job = PendingJob{std::move(receiver), std::move(path), position};
}

void activate_decoded(PlotterApp& app, std::size_t position) {
    if (!app.dbc) return;
    if (position >= app.asc_files.size()) invalid_position("activate_decoded", position, app.asc_files.size());
    const auto cached = app.decode_cache.find(app.asc_files[position].native());
    if (cached == app.decode_cache.end()) return;
    DataSetHandle data = cached->second;
    // Tree, series and active_data all come from the same data set before the next frame draws.
    app.tree = build_tree(*app.dbc, *data);
    refresh_series(app.plots, *data);
    app.active_data = std::move(data);
    app.message.reset();
}

void take_decode_result(PlotterApp& app) {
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
        app.message = "Decoding " + support::utf8::to_lossy(path.native()) + " ended without a result.";
        return;
    }
    if (!result.ok()) {
        app.message = support::utf8::to_lossy(result.error());
        return;
    }
    app.decode_cache.insert_or_assign(path.native(), std::move(result).value());
    if (app.selected_file == index) activate_decoded(app, index);
}

}  // namespace trovoplotter
