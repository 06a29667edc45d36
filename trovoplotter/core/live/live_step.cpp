// Filing live frames into the live data set, once per displayed frame.
#include <trovoplotter/core/live/live_step.hpp>

#include <libtrovo/message_metadata.hpp>
#include <trovoplotter/core/plot_list/plot_list.hpp>
#include <trovoplotter/core/series/series_growth.hpp>
#include <trovoplotter/core/tree/node_description.hpp>
#include <trovoplotter/core/tree/tree.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace trovoplotter {
namespace {

// With a DBC that lacks one of the attribute defaults every new key fails the same way: say it
// once, or the user sees nothing appear and never learns why.
void report_metadata_failure(PlotterApp& app, std::uint32_t key, const std::string& reason) {
    auto& reported = app.live_reported_failures;
    if (std::find(reported.begin(), reported.end(), reason) != reported.end()) return;
    reported.push_back(reason);
    report_failure(app.messages, MessageTopic::Live,
                   "Live capture: message " + key_in_hex(key) + " cannot be decoded: " + reason);
}

// The reader ends when the interface goes down or away; capture cannot resume, so say so once.
void note_reader_ended(PlotterApp& app) {
    if (!app.live_status) app.live_status = LiveStatus{};
    if (app.live_status->failure) return;
    app.live_status->failure = "the interface stopped delivering frames";
    report_failure(app.messages, MessageTopic::Live, "Live capture ended: the interface stopped delivering frames.");
}

void file_new_key(PlotterApp& app, const dbc::Database& dbc, std::uint32_t key) {
    trovo::DataSet& live = *app.live_data;
    if (live.metadata.contains(key)) return;
    auto metadata = trovo::build_message_metadata(dbc, key, app.missing_attributes);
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

    std::vector<LiveFrame> batch;
    if (app.live_receiver->drain(batch) == support::ReceiveStatus::Disconnected) note_reader_ended(app);
    if (batch.empty()) return;
    if (!app.live_data) return;

    trovo::DataSet& live = *app.live_data;
    bool new_key = false;
    for (const LiveFrame& received : batch) {
        const std::uint32_t key = received.frame.id;
        auto [entry, is_new] = live.frames.try_emplace(key);
        if (trovo::long_payload(received.frame)) {
            trovo::CanFrame frame = received.frame;
            trovo::set_payload(frame, received.long_bytes(), live.payloads[key]);
            entry->second.push_back(frame);
        } else {
            entry->second.push_back(received.frame);
        }
        if (is_new) {
            file_new_key(app, *dbc, key);
            new_key = true;
        }
    }

    // The tree shows keys, not frames: it changes only with a new key, or after a DBC load
    // emptied it.
    if (new_key || app.tree.empty()) app.tree = build_tree(*dbc, live);
    // A series whose message has not been received yet stays absent until it is.
    for (PlotGroup& group : app.plots) {
        for (PlottedSeries& series : group.series) {
            if (grow_series(series, live)) {
                series.status = SeriesStatus::Ready;
                series.absence.clear();
            }
        }
    }
}

}  // namespace trovoplotter
