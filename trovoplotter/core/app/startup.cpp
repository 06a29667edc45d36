// Start-up: the command line's DBC, log and live capture, in that order.
#include <trovoplotter/core/app/startup.hpp>

#include <trovoplotter/core/app/decode_jobs.hpp>
#include <trovoplotter/core/app/file_requests.hpp>
#include <trovoplotter/core/app/load_dbc.hpp>
#include <trovoplotter/core/app/shown_series.hpp>

#include <utility>

namespace trovoplotter {

void apply_command_line(PlotterApp& app, const CommandLine& line, const RepaintHandle& repaint,
                        const OpenLiveCapture& open_live) {
    if (line.default_attributes) app.missing_attributes = trovo::MissingAttributes::UseBuiltIns;
    // Databases first, in the order given, so that the log is decoded once, with all of them. One
    // that does not load is reported; the rest goes on without it.
    std::vector<std::filesystem::path> logs;
    for (const std::string& argument : line.positional) {
        if (names_dbc(argument)) {
            load_dbc(app, argument, repaint);
            if (line.j1939 && !app.databases.empty()) app.databases.back().read_as_j1939 = true;
        } else {
            logs.emplace_back(argument);
        }
    }

    if (!line.interface) {
        // Every log is listed; the last one named is shown, as a desktop's "open with" of several
        // files expects.
        std::optional<std::size_t> last;
        for (const std::filesystem::path& log : logs) {
            last = listed_position(app, log);
            if (last) continue;
            app.asc_files.push_back(log);
            last = app.asc_files.size() - 1;
        }
        if (last) {
            app.selected_file = last;
            start_or_use_cached(app, *last, repaint);
        }
        return;
    }

    // With an interface the log arguments are ignored; without a database every identifier is
    // shown by its bytes.
    app.live_status = LiveStatus{*line.interface, std::nullopt};
    auto opened = open_live(*line.interface);
    if (!opened) {
        app.live_status->failure = opened.error();
        report_failure(app.messages, MessageTopic::Live,
                       "Failed to open CAN interface '" + *line.interface + "': " + opened.error());
        return;
    }
    start_live_capture(app, std::move(opened).value(), repaint);
}

void start_live_capture(PlotterApp& app, support::Receiver<LiveFrame> receiver,
                        const RepaintHandle& repaint) {
    app.live_receiver.emplace(std::move(receiver));
    // Live times count from the start of capture, so the data set's date is the epoch.
    app.live_data.emplace();
    app.live_data->start_time = trovo::DateTime{};
    app.selected_file.reset();
    app.shown_file.reset();
    app.active_data.reset();
    app.tree.clear();
    follow_shown_data(app, repaint);
    if (repaint) repaint();
}

}  // namespace trovoplotter
