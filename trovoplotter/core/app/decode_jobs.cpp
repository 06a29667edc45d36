// Decode jobs: a detached thread per decoded file, the cache of finished data sets, and making a
// cached data set the shown one.
#include <trovoplotter/core/app/plotter_app.hpp>

#include <libtrovo/decode.hpp>
#include <trovoplotter/core/plot_list/plot_list.hpp>
#include <trovoplotter/core/tree/tree.hpp>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <system_error>
#include <thread>
#include <utility>

namespace trovoplotter {
namespace {

[[noreturn]] void invalid_position(const char* operation, std::size_t position, std::size_t size) {
    std::cerr << "internal error: " << operation << " called with file position " << position << " of "
              << size << '\n';
    std::abort();
}

// The job's thread: everything it uses is its own (the DBC by shared reference), and it touches
// nothing of the record. Exactly one result is sent; if nobody listens any more, it is dropped.
void run_decode_job(support::Sender<DecodeResult> sender, std::filesystem::path path, DbcHandle dbc,
                    RepaintHandle repaint) {
    std::optional<DecodeResult> result;
    try {
        auto decoded = trovo::decode(path, *dbc);
        if (decoded) {
            result.emplace(DataSetHandle(std::make_shared<const trovo::DataSet>(std::move(decoded).value())));
        } else {
            result.emplace(support::fail(decoded.error()));
        }
    } catch (const std::exception& e) {
        result.emplace(support::fail("decoding " + path.string() + " failed: " + e.what()));
    }
    if (!result->ok()) std::cerr << result->error() << '\n';
    sender.send(std::move(*result));
    // Wake the frame loop so it takes the result over at once, even when the send failed.
    if (repaint) repaint();
}

}  // namespace

void PlotterApp::start_or_use_cached(std::size_t position, const RepaintHandle& repaint) {
    if (!dbc) return;  // without a DBC nothing is decoded; the file stays listed and selected
    if (position >= asc_files.size()) invalid_position("start_or_use_cached", position, asc_files.size());
    DbcHandle job_dbc = dbc;
    std::filesystem::path path = asc_files[position];
    if (decode_cache.contains(path.native())) {
        activate_decoded(position);
        return;
    }
    auto [sender, receiver] = support::make_channel<DecodeResult>();
    try {
        std::thread(run_decode_job, std::move(sender), path, std::move(job_dbc), repaint).detach();
    } catch (const std::system_error&) {
        std::cerr << "failed to spawn thread\n";
        std::exit(EXIT_FAILURE);
    }
    // Replacing an earlier job closes its channel: that job runs on, but its result is lost.
    pending_job = PendingJob{std::move(receiver), std::move(path), position};
}

void PlotterApp::activate_decoded(std::size_t position) {
    if (!dbc) return;
    if (position >= asc_files.size()) invalid_position("activate_decoded", position, asc_files.size());
    const auto cached = decode_cache.find(asc_files[position].native());
    if (cached == decode_cache.end()) return;
    DataSetHandle data = cached->second;
    // Tree, series and active_data all come from the same data set before the next frame draws.
    tree = build_tree(*dbc, *data);
    refresh_series(plots, *data);
    active_data = std::move(data);
    message.reset();
}

}  // namespace trovoplotter
