// Status bar texts.
#include <trovoplotter/core/app/status_text.hpp>

#include <trovoplotter/core/app/display_name.hpp>
#include <trovoplotter/core/plot/time_readout.hpp>

#include <algorithm>
#include <cstdio>

namespace trovoplotter {
namespace {

std::string counted(std::uint64_t n, const char* one, const char* many) {
    return with_thousands(n) + " " + (n == 1 ? one : many);
}

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

}  // namespace

std::string with_thousands(std::uint64_t value) {
    std::string digits = std::to_string(value);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

std::string byte_size(std::uint64_t bytes) {
    if (bytes < 1000) return std::to_string(bytes) + " B";
    const char* units[] = {"KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes) / 1000.0;
    std::size_t unit = 0;
    while (value >= 999.95 && unit + 1 < std::size(units)) {
        value /= 1000.0;
        ++unit;
    }
    return fixed(value, 1) + " " + units[unit];
}

std::uint64_t frame_count(const trovo::DataSet& data) {
    std::uint64_t frames = 0;
    for (const auto& entry : data.frames) frames += entry.second.size();
    return frames;
}

std::string data_set_status(const std::string& name, const trovo::DataSet& data) {
    std::string text = name + ": " + counted(frame_count(data), "frame", "frames") + ", " +
                       counted(data.metadata.size(), "message", "messages") + ", " +
                       counted(data.unknown_ids.size(), "unknown identifier", "unknown identifiers") + ", " +
                       counted(data.error_frames.size(), "error frame", "error frames") + ", " +
                       counted(data.skipped_lines, "line skipped", "lines skipped");
    if (data.from_store) {
        text += ", read from the cache in ";
        text += fixed(data.read_seconds, 2);
        text += " s";
    } else if (data.decode_seconds > 0.0) {
        text += ", decoded in " + fixed(data.decode_seconds, 2) + " s";
    }
    return text;
}

std::string live_status_text(const LiveStatus& status, std::uint64_t frames, std::optional<double> frames_per_second) {
    const std::string name = status.interface.empty() ? "live capture" : status.interface;
    if (status.failure) {
        std::string text = name + ": failed: " + *status.failure;
        if (frames > 0) text += ", " + counted(frames, "frame", "frames");
        return text;
    }
    std::string text = name + ": capturing";
    if (frames_per_second) text += ", " + with_thousands(static_cast<std::uint64_t>(*frames_per_second + 0.5)) + " frames/s";
    return text + ", " + counted(frames, "frame", "frames");
}

float decode_fraction(const PendingJob& job) {
    if (!job.progress) return 0.0f;
    const std::uint64_t total = job.progress->bytes_total.load();
    if (total == 0) return 0.0f;
    const std::uint64_t parsed = std::min(job.progress->bytes_parsed.load(), total);
    return static_cast<float>(static_cast<double>(parsed) / static_cast<double>(total));
}

std::string decode_amount_text(const PendingJob& job, std::chrono::steady_clock::time_point now) {
    std::string text;
    if (job.progress && job.progress->bytes_total.load() > 0) {
        const std::uint64_t total = job.progress->bytes_total.load();
        const std::uint64_t parsed = std::min(job.progress->bytes_parsed.load(), total);
        text = byte_size(parsed) + " of " + byte_size(total) + ", ";
    }
    const double elapsed = std::chrono::duration<double>(now - job.started).count();
    return text + fixed(elapsed, 1) + " s";
}

std::string decode_progress_text(const PendingJob& job, std::chrono::steady_clock::time_point now) {
    std::string text = "Decoding " + display_name(job.path) + ": ";
    if (job.progress && job.progress->bytes_total.load() > 0) {
        text += std::to_string(static_cast<int>(decode_fraction(job) * 100.0f)) + " %, ";
    }
    return text + decode_amount_text(job, now);
}

std::string status_text(const PlotterApp& app, std::optional<double> frames_per_second,
                        std::chrono::steady_clock::time_point now) {
    std::string live;
    if (app.live_status || app.live_data) {
        const LiveStatus status = app.live_status.value_or(LiveStatus{});
        live = live_status_text(status, app.live_data ? frame_count(*app.live_data) : 0, frames_per_second);
    }
    std::string log;
    if (app.pending_job) {
        log = decode_progress_text(*app.pending_job, now);
    } else if (app.active_data && app.shown_file && *app.shown_file < app.asc_files.size()) {
        log = data_set_status(display_name(app.asc_files[*app.shown_file]), *app.active_data);
    }
    if (live.empty() || log.empty()) return live + log;
    return live + "   |   " + log;
}

std::string pointer_time_text(double seconds, double resolution, const std::optional<trovo::DateTime>& start) {
    return "t = " + format_time_readout(seconds, resolution, start);
}

}  // namespace trovoplotter
