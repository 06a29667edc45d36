// Start-up: the command line's DBC, log and live capture, in that order.
#include <trovoplotter/core/app/startup.hpp>

#include <trovoplotter/core/app/decode_jobs.hpp>
#include <trovoplotter/core/app/load_dbc.hpp>
#include <trovoplotter/core/app/shown_series.hpp>

#include <utility>

namespace trovoplotter {

void apply_command_line(PlotterApp& app, const CommandLine& line, const RepaintHandle& repaint,
                        const OpenLiveCapture& open_live) {
    if (line.default_attributes) app.missing_attributes = trovo::MissingAttributes::UseBuiltIns;
    // A DBC that does not load is reported; the rest goes on without it.
    if (!line.positional.empty()) load_dbc(app, line.positional[0], repaint);
    // After the load, which forgets the choice made for another database.
    if (line.j1939) app.read_as_j1939 = true;

    if (!line.interface) {
        if (line.positional.size() >= 2) {
            app.asc_files.emplace_back(line.positional[1]);
            app.selected_file = app.asc_files.size() - 1;
            start_or_use_cached(app, *app.selected_file, repaint);
        }
        return;
    }

    // With an interface the log argument is ignored.
    app.live_status = LiveStatus{*line.interface, std::nullopt};
    if (!app.dbc) {
        app.live_status->failure = "no DBC loaded";
        report_failure(app.messages, MessageTopic::Live, "Cannot start live CAN: no DBC loaded.");
        return;
    }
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
