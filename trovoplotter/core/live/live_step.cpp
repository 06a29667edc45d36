// Filing live frames into the live data set, once per displayed frame.
#include <trovoplotter/core/live/live_step.hpp>

#include <libtrovo/databases.hpp>
#include <libtrovo/message_metadata.hpp>
#include <trovoplotter/core/app/load_dbc.hpp>
#include <trovoplotter/core/plot_list/plot_list.hpp>
#include <trovoplotter/core/series/series_growth.hpp>
#include <trovoplotter/core/tree/node_description.hpp>
#include <trovoplotter/core/tree/tree.hpp>

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace trovoplotter {
namespace {

struct LiveDatabases {
    trovo::Databases all;
    DbcHandle j1939;  // the one J1939 frames are filed by, if any
};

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

// A new key is described by the first database that describes it on the channel of its first
// frame (live frames are filed by identifier alone), else by its bytes.
void file_new_key(PlotterApp& app, const LiveDatabases& databases, const trovo::CanFrame& first,
                  std::uint32_t key, const std::optional<trovo::j1939::LiveFiling::Filed>& filed) {
    trovo::DataSet& live = *app.live_data;
    if (live.metadata.contains(key)) return;
    if (filed) {
        auto metadata = trovo::build_message_metadata(*databases.j1939, *filed->message, key,
                                                      app.missing_attributes);
        if (!metadata.ok()) {
            live.unknown_ids.insert(key);
            report_metadata_failure(app, key, metadata.error());
            return;
        }
        metadata->j1939 = filed->source;
        live.metadata.emplace(key, std::move(metadata).value());
        return;
    }
    auto metadata = trovo::describe_identifier(databases.all, key, std::nullopt);
    if (metadata.ok() && !metadata.value()) {
        // A database bound to the frame's channel describes it as a message of that channel.
        metadata = trovo::describe_identifier(databases.all, key, first.channel);
    }
    if (!metadata.ok()) {
        live.unknown_ids.insert(key);
        report_metadata_failure(app, key, metadata.error());
    } else if (metadata.value()) {
        metadata.value()->channel.reset();
        live.metadata.emplace(key, std::move(*metadata.value()));
    } else {
        live.unknown_ids.insert(key);
        live.metadata.emplace(key, trovo::raw_metadata(key, std::nullopt, first.dlc));
    }
}

// The J1939 filing for the first database with J1939 parameter groups and its choice, made again
// only when the loaded databases or their choices changed; null when no database has any.
trovo::j1939::LiveFiling* live_filing(PlotterApp& app, LiveDatabases& databases) {
    std::vector<std::pair<DbcHandle, bool>> loaded;
    for (const LoadedDbc& database : app.databases)
        loaded.emplace_back(database.dbc, database.read_as_j1939);
    auto& j = app.live_j1939;
    if (!j || j->chosen_from != loaded) {
        j = PlotterApp::LiveJ1939{loaded, nullptr, nullptr};
        for (const auto& [dbc, every_extended] : loaded) {
            auto filing = std::make_shared<trovo::j1939::LiveFiling>(*dbc, every_extended);
            if (!filing->active()) continue;
            j->dbc = dbc;
            j->filing = std::move(filing);
            break;
        }
    }
    databases.j1939 = j->dbc;
    return j->filing.get();
}

// Files one frame (its bytes given when it has more than 8, else none) under its key, or for a
// J1939 message under its group's key for its source; returns whether the tree changes: a new key,
// or an unknown one whose frames grew longer than its bytes so far.
bool file_frame(PlotterApp& app, const LiveDatabases& databases,
                const trovo::j1939::LiveFiling* filing, trovo::CanFrame frame,
                std::span<const std::uint8_t> long_bytes) {
    trovo::DataSet& live = *app.live_data;
    const auto filed = filing != nullptr ? filing->filed(frame.id) : std::nullopt;
    const std::uint32_t key = filed ? filed->key : frame.id;
    auto [entry, is_new] = live.frames.try_emplace(key);
    if (!long_bytes.empty()) trovo::set_payload(frame, long_bytes, live.payloads[key]);
    entry->second.push_back(frame);
    if (is_new) {
        file_new_key(app, databases, frame, key, filed);
        return true;
    }
    const auto described = live.metadata.find(key);
    if (described != live.metadata.end() && described->second.raw &&
        frame.dlc > described->second.size) {
        described->second = trovo::raw_metadata(key, std::nullopt, frame.dlc);
        return true;
    }
    return false;
}

}  // namespace

void live_step(PlotterApp& app, const RepaintHandle& repaint) {
    if (!app.live_receiver) return;
    if (repaint) repaint();
    // Held for the step, whatever happens to the loaded databases meanwhile.
    LiveDatabases databases{decoder_databases(app), nullptr};

    std::vector<LiveFrame> batch;
    if (app.live_receiver->drain(batch) == support::ReceiveStatus::Disconnected) note_reader_ended(app);
    if (batch.empty()) return;
    if (!app.live_data) return;

    trovo::DataSet& live = *app.live_data;
    trovo::j1939::LiveFiling* filing = live_filing(app, databases);
    bool new_key = false;
    std::vector<trovo::j1939::LiveFiling::Message> completed;
    for (const LiveFrame& received : batch) {
        new_key =
            file_frame(app, databases, filing, received.frame, received.long_bytes()) || new_key;
        if (filing == nullptr) continue;
        // Transport packets stay under their own identifiers; what they complete is filed too.
        completed.clear();
        filing->take(received.frame, completed);
        for (const auto& message : completed) {
            const trovo::CanFrame frame{
                message.time, 0, message.key, message.channel, trovo::FrameFlags::None, 0};
            new_key = file_frame(app, databases, filing, frame, message.bytes) || new_key;
        }
    }

    // The tree shows keys, not frames: it changes only with a new key, or after a DBC load
    // emptied it.
    if (new_key || app.tree.empty()) app.tree = build_tree(live, *app.defined_signals);
    // A series whose message has not been received yet stays absent until it is.
    for (PlotGroup& group : app.plots) {
        for (PlottedSeries& series : group.series) {
            if (grow_series(series, live, *app.defined_signals)) {
                series.status = SeriesStatus::Ready;
                series.absence.clear();
            }
        }
    }
}

}  // namespace trovoplotter
