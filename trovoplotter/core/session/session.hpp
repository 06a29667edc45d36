// A session: what the user set up to look at logs (databases and how they are read, the logs and
// which one is shown, the plots with their series by name) and how the window showed it (time
// range, cursors, filter, panel sizes). Paths here are as the record holds them; the file keeps
// them relative to its own folder where it can.
#pragma once

#include <trovoplotter/core/plot_list/plot_layout.hpp>

#include <dbc/database.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace trovoplotter {

// The format version this program writes, and the newest it reads. A file of a newer version is
// refused; older ones are read.
inline constexpr int session_format_version = 1;

// The key of the top-level object that marks a session file, holding its format version.
inline constexpr const char* session_format_key = "trovoplotter_session";

struct SessionDatabase {
    std::filesystem::path path;
    std::optional<std::uint8_t> channel = std::nullopt;
    bool read_as_j1939 = false;
    friend bool operator==(const SessionDatabase&, const SessionDatabase&) = default;
};

// A signal the user defined on an identifier's bits (their own database, which no file holds until
// they save it as a DBC).
struct SessionSignal {
    std::uint32_t identifier = 0;  // bit 31 marks an extended one
    std::optional<std::uint8_t> channel = std::nullopt;
    std::uint64_t frame_length = 0;
    dbc::Signal signal;
    friend bool operator==(const SessionSignal&, const SessionSignal&) = default;
};

// What the window restores itself; the model carries it unread.
struct SessionView {
    std::optional<ValueRange> time_range = std::nullopt;
    std::optional<double> cursor_a = std::nullopt;
    std::optional<double> cursor_b = std::nullopt;
    std::string signals_filter = {};
    std::optional<float> side_panel_width = std::nullopt;
    std::optional<float> plot_list_height = std::nullopt;
    friend bool operator==(const SessionView&, const SessionView&) = default;
};

struct Session {
    std::vector<SessionDatabase> databases;
    bool default_attributes = false;  // built-ins for attributes a database lacks
    std::vector<SessionSignal> defined_signals;
    std::vector<std::filesystem::path> logs;
    std::optional<std::size_t> shown_log = std::nullopt;  // position in logs
    std::vector<LayoutPlot> plots;
    SessionView view = {};
    friend bool operator==(const Session&, const Session&) = default;
};

// Whether a file is a session by its name: it ends in ".trovo" (any case).
bool names_session(const std::filesystem::path& path);

}  // namespace trovoplotter
