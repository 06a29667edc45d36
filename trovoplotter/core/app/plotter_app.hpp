// The one record that holds the state of the running program; how the window shows it (tab,
// filter, pointer) is the window's own. Only the user interface thread touches it; other threads
// get their own references and channel ends.
#pragma once

#include <dbc/database.hpp>
#include <libtrovo/data_set.hpp>
#include <support/channel.hpp>
#include <support/result.hpp>
#include <trovoplotter/core/plot_list/plot_group.hpp>
#include <trovoplotter/core/tree/tree_node.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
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
};

struct PlotterApp {
    // Fields that own memory or other resources, released in this order.
    DbcHandle dbc;
    std::optional<std::filesystem::path> dbc_path;
    std::vector<std::filesystem::path> asc_files;  // only grows: positions stay valid
    DataSetHandle active_data;
    std::map<std::string, DataSetHandle> decode_cache;  // key: the path's bytes
    std::optional<PendingJob> pending_job;
    std::vector<MessageNode> tree;
    std::vector<PlotGroup> plots;
    std::optional<support::Receiver<trovo::CanFrame>> live_receiver;
    std::optional<trovo::DataSet> live_data;
    // Plain values.
    std::optional<std::size_t> selected_file;
    PlotId next_plot_id;
    // Why the last decode failed (or another failure the user must see), shown above the plots
    // until dismissed or until the next data set is shown.
    std::optional<std::string> message;
    // Metadata failures already reported during live capture, so each text is reported once.
    std::vector<std::string> live_reported_failures;
};

}  // namespace trovoplotter
