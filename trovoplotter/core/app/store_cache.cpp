// The store cache as the window uses it; the folder's rules (which files are stores, which go
// first) are the log library's.
#include <trovoplotter/core/app/store_cache.hpp>

#include <trovoplotter/core/app/status_text.hpp>

#include <algorithm>
#include <cmath>

namespace trovoplotter {
namespace {

std::string counted(std::size_t count, const char* one, const char* many) {
    std::string text = std::to_string(count);
    text += ' ';
    text += count == 1 ? one : many;
    return text;
}

void recount(PlotterApp& app, std::chrono::steady_clock::time_point now) {
    const auto folder = trovo::store_folder();
    if (!app.store_use.on || !folder) {
        app.cache_usage.reset();
        return;
    }
    app.cache_usage = CacheUsage{trovo::tally_stores(*folder), now};
}

}  // namespace

std::uint64_t first_cache_limit() {
    return trovo::default_store_limit(trovo::store_folder().value_or("/"));
}

void count_cache(PlotterApp& app, std::chrono::steady_clock::time_point now) {
    if (app.cache_usage && app.store_use.on &&
        now - app.cache_usage->counted < cache_recount_interval)
        return;
    recount(app, now);
}

void clear_cache(PlotterApp& app) {
    const auto folder = trovo::store_folder();
    if (!folder) {
        return report_failure(app.messages, MessageTopic::Cache,
                              "Clear cache: neither XDG_CACHE_HOME nor HOME is set, so there is no "
                              "cache folder.");
    }
    const trovo::StoreTally removed = trovo::clear_stores(*folder);
    clear_messages(app.messages, MessageTopic::Cache);
    std::string text = "Cleared the cache: ";
    text += counted(removed.stores, "store", "stores");
    text += ", ";
    text += byte_size(removed.bytes);
    post_message(app.messages, AppMessage{MessageTopic::Cache, std::move(text), true});
    recount(app, std::chrono::steady_clock::now());
}

void set_cache_limit(PlotterApp& app, std::uint64_t bytes) { app.store_use.limit_bytes = bytes; }

void trim_cache(PlotterApp& app) {
    const auto folder = trovo::store_folder();
    if (!app.store_use.on || !folder || !app.store_use.limit_bytes) return;
    const trovo::StoreTally removed =
        trovo::trim_stores(*folder, *app.store_use.limit_bytes, std::filesystem::path());
    clear_messages(app.messages, MessageTopic::Cache);
    if (removed.stores > 0) {
        std::string text = "The cache is within its new limit of ";
        text += byte_size(*app.store_use.limit_bytes);
        text += ": removed ";
        text += counted(removed.stores, "store", "stores");
        text += ", ";
        text += byte_size(removed.bytes);
        post_message(app.messages, AppMessage{MessageTopic::Cache, std::move(text), true});
    }
    recount(app, std::chrono::steady_clock::now());
}

std::string cache_usage_text(const PlotterApp& app) {
    if (!app.store_use.on) return "Cache: not used in this run";
    if (!app.cache_usage) return "Cache: no cache folder";
    std::string text = "Cache: ";
    text += counted(app.cache_usage->tally.stores, "log", "logs");
    text += ", ";
    text += byte_size(app.cache_usage->tally.bytes);
    if (app.store_use.limit_bytes) {
        text += " of ";
        text += byte_size(*app.store_use.limit_bytes);
    }
    return text;
}

double gigabytes(std::uint64_t bytes) { return static_cast<double>(bytes) / 1e9; }

std::uint64_t bytes_of_gigabytes(double gigabytes) {
    if (!(gigabytes > 0.0)) return 0;  // also NaN
    // Past a billion gigabytes there is no disk to fill.
    return static_cast<std::uint64_t>(std::llround(std::min(gigabytes, 1e9) * 1e9));
}

}  // namespace trovoplotter
