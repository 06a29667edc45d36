// Filing live frames into the live data set, once per displayed frame.
#include <trovoplotter/core/live/live_step.hpp>

#include <libtrovo/message_metadata.hpp>
#include <trovoplotter/core/app/report.hpp>
#include <trovoplotter/core/plot_list/plot_list.hpp>
#include <trovoplotter/core/series/series_growth.hpp>
#include <trovoplotter/core/tree/tree.hpp>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace trovoplotter {
namespace {

std::string hex_key(std::uint32_t key) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(key));
    return text;
}

// With a DBC that lacks one of the attribute defaults every new key fails the same way: say it
// once, or the user sees nothing appear and never learns why.
void report_metadata_failure(PlotterApp& app, std::uint32_t key, const std::string& reason) {
    auto& reported = app.live_reported_failures;
    if (std::find(reported.begin(), reported.end(), reason) != reported.end()) return;
    reported.push_back(reason);
    std::string text = "Live capture: message " + hex_key(key) + " cannot be decoded: " + reason;
    report(text);
    app.message = std::move(text);
}

void file_new_key(PlotterApp& app, const dbc::Database& dbc, std::uint32_t key) {
    trovo::DataSet& live = *app.live_data;
    if (live.metadata.contains(key)) return;
    auto metadata = trovo::build_message_metadata(dbc, key);
    if (!metadata.ok()) {
        live.unknown_ids.insert(key);
        report_metadata_failure(app, key, metadata.error());
    } else if (metadata.value()) {
        live.metadata.emplace(key, std::move(*metadata.value()));
    } else {
        live.unknown_ids.insert(key);
    }
}

}  // namespace

void live_step(PlotterApp& app, const RepaintHandle& repaint) {
    if (!app.live_receiver) return;
    if (repaint) repaint();
    if (!app.dbc) return;
    const DbcHandle dbc = app.dbc;  // held for the step, whatever happens to app.dbc meanwhile

    std::vector<trovo::CanFrame> batch;
    app.live_receiver->drain(batch);  // a reader that has ended looks like a silent bus
    if (batch.empty()) return;
    if (!app.live_data) return;

    trovo::DataSet& live = *app.live_data;
    bool new_key = false;
    for (const trovo::CanFrame& frame : batch) {
        auto [entry, is_new] = live.frames.try_emplace(frame.id);
        entry->second.push_back(frame);
        if (is_new) {
            file_new_key(app, *dbc, frame.id);
            new_key = true;
        }
    }

    // The tree shows keys, not frames: it changes only with a new key, or after a DBC load
    // emptied it.
    if (new_key || app.tree.empty()) app.tree = build_tree(*dbc, live);
    // A series missing from the live data set keeps its old points.
    for (PlotGroup& group : app.plots) {
        for (SignalSeries& series : group.series) grow_series(series, live);
    }
}

}  // namespace trovoplotter
