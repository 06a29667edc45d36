// The lists of recent files.
#include <trovoplotter/core/app/recent_files.hpp>

#include <trovoplotter/core/app/plotter_app.hpp>

#include <algorithm>
#include <system_error>
#include <utility>

namespace trovoplotter {
namespace {

std::filesystem::path absolute_form(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return (ec ? path : absolute).lexically_normal();
}

// The same text, or another name of the same existing file (a link, "a/../b").
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
    if (a == b) return true;
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec);
}

}  // namespace

const std::vector<std::filesystem::path>& recent_list(const RecentFiles& recent, RecentKind kind) {
    switch (kind) {
        case RecentKind::Log: return recent.logs;
        case RecentKind::Database: return recent.databases;
        case RecentKind::Session: break;
    }
    return recent.sessions;
}

std::vector<std::filesystem::path>& recent_list(RecentFiles& recent, RecentKind kind) {
    return const_cast<std::vector<std::filesystem::path>&>(
        recent_list(std::as_const(recent), kind));
}

void note_recent(RecentFiles& recent, RecentKind kind, const std::filesystem::path& path) {
    if (path.empty()) return;
    const std::filesystem::path entry = absolute_form(path);
    auto& list = recent_list(recent, kind);
    std::erase_if(list,
                  [&](const std::filesystem::path& listed) { return same_file(listed, entry); });
    list.insert(list.begin(), entry);
    if (list.size() > recent_files_cap) list.resize(recent_files_cap);
}

void append_older_recent(RecentFiles& recent, RecentKind kind, const std::filesystem::path& path) {
    auto& list = recent_list(recent, kind);
    if (path.empty() || list.size() >= recent_files_cap) return;
    const std::filesystem::path entry = absolute_form(path);
    if (std::any_of(list.begin(), list.end(),
                    [&](const auto& listed) { return same_file(listed, entry); }))
        return;
    list.push_back(entry);
}

void note_recent_session(PlotterApp& app, const std::filesystem::path& path) {
    note_recent(app.recent_files, RecentKind::Session, path);
}

bool recent_file_missing(const std::filesystem::path& path) {
    std::error_code ec;
    return !std::filesystem::is_regular_file(path, ec);
}

}  // namespace trovoplotter
