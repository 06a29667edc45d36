// The databases the logs are decoded with.
#include <trovoplotter/core/app/load_dbc.hpp>

#include <trovoplotter/core/app/decode_jobs.hpp>
#include <trovoplotter/core/app/display_name.hpp>

#include <dbc/reader.hpp>
#include <libtrovo/log_store.hpp>
#include <support/utf8.hpp>

#include <utility>

namespace trovoplotter {

void load_dbc(PlotterApp& app, const std::filesystem::path& path, const RepaintHandle& repaint) {
    // A file that cannot be read or parsed leaves everything as it was: the Files tab keeps
    // showing the databases still in use, and the message line says what went wrong.
    // Hashed before it is read: a file changed in between is taken for the newer one, whose stores
    // then do not match.
    const auto hash = trovo::file_content_hash(path);
    auto parsed = dbc::read_file(path);
    if (!parsed) {
        report_failure(app.messages, MessageTopic::Dbc, "Cannot load the DBC " + support::utf8::to_lossy(parsed.error()));
        return;
    }
    clear_messages(app.messages, MessageTopic::Dbc);
    // Jobs still decoding with the previous databases keep their own references to them.
    DbcHandle loaded = std::make_shared<const dbc::Database>(std::move(parsed).value());
    const std::optional<std::uint64_t> content_hash =
        hash ? std::optional<std::uint64_t>(*hash) : std::nullopt;
    bool reloaded = false;
    for (LoadedDbc& database : app.databases) {
        if (database.path == path) {
            database.dbc = loaded;
            database.content_hash = content_hash;
            reloaded = true;
        }
    }
    if (!reloaded) {
        LoadedDbc added{path, std::move(loaded)};
        added.content_hash = content_hash;
        app.databases.push_back(std::move(added));
    }
    note_recent(app.recent_files, RecentKind::Database, path);
    decode_everything_again(app, repaint);
}

void remove_dbc(PlotterApp& app, std::size_t position, const RepaintHandle& repaint) {
    if (position >= app.databases.size()) return;
    app.databases.erase(app.databases.begin() + static_cast<std::ptrdiff_t>(position));
    decode_everything_again(app, repaint);
}

void bind_dbc(PlotterApp& app, std::size_t position, std::optional<std::uint8_t> channel,
              const RepaintHandle& repaint) {
    if (position >= app.databases.size() || app.databases[position].channel == channel) return;
    app.databases[position].channel = channel;
    decode_everything_again(app, repaint);
}

void read_as_j1939(PlotterApp& app, std::size_t position, bool on, const RepaintHandle& repaint) {
    if (position >= app.databases.size() || app.databases[position].read_as_j1939 == on) return;
    app.databases[position].read_as_j1939 = on;
    decode_everything_again(app, repaint);
}

trovo::Databases decoder_databases(const PlotterApp& app) {
    trovo::Databases databases;
    databases.reserve(app.databases.size());
    for (const LoadedDbc& loaded : app.databases) {
        databases.push_back({loaded.dbc, dbc_display_name(loaded.path), loaded.channel,
                             app.missing_attributes, loaded.read_as_j1939, loaded.content_hash});
    }
    return databases;
}

std::string database_display_name(const LoadedDbc& database) {
    return trovo::database_label({database.dbc, dbc_display_name(database.path), database.channel});
}

}  // namespace trovoplotter
