// The files opened lately, per kind (logs, databases, sessions): the newest first, each file
// once, at most `recent_files_cap` of each. The window keeps them with its settings and offers
// them again in its menu.
#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

namespace trovoplotter {

struct PlotterApp;

enum class RecentKind { Log, Database, Session };

inline constexpr std::size_t recent_files_cap = 10;

struct RecentFiles {
    std::vector<std::filesystem::path> logs, databases, sessions;  // newest first
    bool operator==(const RecentFiles&) const = default;
};

std::vector<std::filesystem::path>& recent_list(RecentFiles& recent, RecentKind kind);
const std::vector<std::filesystem::path>& recent_list(const RecentFiles& recent, RecentKind kind);

// `path` opened just now: it goes first (made absolute, so it still names the file when the
// program runs elsewhere), an earlier entry of the same file goes, and the oldest beyond the cap.
void note_recent(RecentFiles& recent, RecentKind kind, const std::filesystem::path& path);

// `path` older than those listed (read back from the settings, newest first): appended unless
// it is listed already or the list is full.
void append_older_recent(RecentFiles& recent, RecentKind kind, const std::filesystem::path& path);

// A session file opened or saved: noted in `app.recent_files`.
void note_recent_session(PlotterApp& app, const std::filesystem::path& path);

// A listed file that can no longer be opened: it is gone (or the path names a folder).
bool recent_file_missing(const std::filesystem::path& path);

}  // namespace trovoplotter
