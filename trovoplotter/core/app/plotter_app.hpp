// The one record that holds the state of the running program; how the window shows it (tab,
// filter, pointer) is the window's own. Only the user interface thread touches it; other threads
// get their own references and channel ends.
#pragma once

#include <dbc/database.hpp>
#include <libtrovo/data_set.hpp>
#include <libtrovo/decode_options.hpp>
#include <libtrovo/j1939_live.hpp>
#include <libtrovo/log_store.hpp>
#include <libtrovo/stored_decode.hpp>
#include <support/channel.hpp>
#include <support/result.hpp>
#include <trovoplotter/core/app/app_message.hpp>
#include <trovoplotter/core/app/live_frame.hpp>
#include <trovoplotter/core/app/recent_files.hpp>
#include <trovoplotter/core/plot_list/plot_group.hpp>
#include <trovoplotter/core/plot_list/plot_layout.hpp>
#include <trovoplotter/core/tree/defined_signals.hpp>
#include <trovoplotter/core/tree/tree_node.hpp>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace trovoplotter {

using DataSetHandle = std::shared_ptr<const trovo::DataSet>;
using DbcHandle = std::shared_ptr<const dbc::Database>;

// Asks the window for one more frame; callable from any thread. Empty means "no handle".
using RepaintHandle = std::function<void()>;

// What a decode job hands back: the data set, or the decoder's reason why there is none.
using DecodeResult = support::Result<DataSetHandle>;

// The decode job in progress.
struct PendingJob {
    support::Receiver<DecodeResult> receiver;
    std::filesystem::path path;
    std::size_t index = 0;  // position in asc_files
    // Shared with the job's workers: how far they are, and the flag that stops them (null: a job
    // nobody can watch).
    std::shared_ptr<trovo::DecodeProgress> progress = nullptr;
    std::chrono::steady_clock::time_point started = {};
};

// A log decoded again by its job after the store it was first shown from turned out damaged.
struct RedecodedLog {
    std::filesystem::path path;
    DecodeResult result;
};

// Where every decode job sends such a log; the frame loop takes them with the decode results.
struct RedecodedLogs {
    std::shared_ptr<support::Sender<RedecodedLog>> sender;
    std::shared_ptr<support::Receiver<RedecodedLog>> receiver;

    static RedecodedLogs make() {
        auto [sender, receiver] = support::make_channel<RedecodedLog>();
        return {std::make_shared<support::Sender<RedecodedLog>>(std::move(sender)),
                std::make_shared<support::Receiver<RedecodedLog>>(std::move(receiver))};
    }
};

// What the plotted series were computed from: the live data set, or a log's data set (held
// weakly, so that its memory goes when nothing else needs it), or nothing.
struct SeriesSource {
    bool live = false;
    std::weak_ptr<const trovo::DataSet> log;
};

// A series computed by a job thread, for the plotted series waiting for `job`.
struct SeriesResult {
    std::uint64_t job = 0;
    std::optional<SignalSeries> series;
};

// A job thread computing long series one after the other, each sent as soon as it is done.
struct SeriesBatch {
    support::Receiver<SeriesResult> receiver;
    std::shared_ptr<std::atomic<bool>> cancel;  // set when its results are no longer wanted
};

// A database loaded from a file, as the Files tab lists it.
struct LoadedDbc {
    std::filesystem::path path;
    DbcHandle dbc;
    // Bound to a channel, its messages match frames of that channel only.
    std::optional<std::uint8_t> channel = std::nullopt;
    // Every extended message read as a J1939 parameter group, also where the database does not
    // mark it so.
    bool read_as_j1939 = false;
    // A hash of the file's bytes as they were loaded; decoded logs are stored under it.
    std::optional<std::uint64_t> content_hash = std::nullopt;
};

// The live capture the command line asked for, whether or not it could start.
struct LiveStatus {
    std::string interface = {};
    std::optional<std::string> failure = {};  // why capture is not running
};

// The plots of an opened session (or of a layout applied to the shown log), waiting for the data
// set they are to be made from; the plots take the ids reserved for them when it was opened, so
// that the window can hold what it restores for them by id meanwhile.
struct PendingLayout {
    std::vector<LayoutPlot> plots;
    std::vector<PlotId> ids;  // one per plot
    std::string source;       // the session file's name, for the message line
};

// The stores in the cache folder, counted at `counted`.
struct CacheUsage {
    trovo::StoreTally tally;
    std::chrono::steady_clock::time_point counted;
};

struct PlotterApp {
    // Fields that own memory or other resources, released in this order.
    // In load order: where two describe one identifier on one channel, the first wins.
    std::vector<LoadedDbc> databases;
    // The signals the user defined on identifiers' bits: the user's own database, never null.
    DefinedSignalsHandle defined_signals = std::make_shared<const DefinedSignals>();
    std::vector<std::filesystem::path> asc_files;  // no path twice
    DataSetHandle active_data;
    std::map<std::string, DataSetHandle> decode_cache;  // key: the path's bytes
    std::optional<PendingJob> pending_job;
    RedecodedLogs redecoded = RedecodedLogs::make();
    std::vector<MessageNode> tree;
    std::vector<PlotGroup> plots;
    std::vector<SeriesBatch> series_batches;
    std::optional<support::Receiver<LiveFrame>> live_receiver;
    std::optional<trovo::DataSet> live_data;
    // How live frames of J1939 messages are filed, for the database and choice it was made for.
    struct LiveJ1939 {
        // The loaded databases and their J1939 choices it was chosen from; chosen again when they
        // change, and kept otherwise, as it holds the transport sessions under way.
        std::vector<std::pair<DbcHandle, bool>> chosen_from;
        DbcHandle dbc;  // the first database with J1939 parameter groups; null when none has any
        std::shared_ptr<trovo::j1939::LiveFiling> filing;  // null with it
    };
    std::optional<LiveJ1939> live_j1939;
    // Why a log failed to decode, by its path's bytes, until it decodes or leaves the list.
    std::map<std::string, std::string> failed_files;
    // Failures and notes the user must see, shown above the plots until dismissed or no longer true.
    std::vector<AppMessage> messages;
    std::optional<LiveStatus> live_status;
    // Plain values.
    std::optional<std::size_t> selected_file;
    std::optional<std::size_t> shown_file;  // the position active_data was decoded from
    PlotId next_plot_id;
    SeriesSource plotted_from;
    std::uint64_t next_series_job = 1;
    // Counts the changes of the shown data, so that views can tell a new log from the same one.
    std::uint64_t shown_generation = 0;
    // Whether a DBC without the attribute defaults decoding needs falls back to built-ins.
    trovo::MissingAttributes missing_attributes = trovo::MissingAttributes::Fail;
    // Decoded logs are kept in, and read back from, stores in the cache folder, trimmed to the
    // limit after each write. The window turns it on (unless --no-cache) and sets the limit it
    // keeps in its settings; a record made elsewhere (a test) leaves the cache alone.
    trovo::StoreUse store_use;
    // What the cache folder held when last looked at, for the Files tab; none before.
    std::optional<CacheUsage> cache_usage;
    // Metadata failures already reported during live capture, so each text is reported once.
    std::vector<std::string> live_reported_failures;
    // The logs, databases and sessions that loaded lately; the window keeps them between runs.
    RecentFiles recent_files;
    // The session file opened or saved last: Save writes to it again.
    std::optional<std::filesystem::path> session_file;
    std::optional<PendingLayout> pending_layout;
};

}  // namespace trovoplotter
