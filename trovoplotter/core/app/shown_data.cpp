// Which data set the window shows.
#include <trovoplotter/core/app/shown_data.hpp>

namespace trovoplotter {

const trovo::DataSet* shown_data(const PlotterApp& app) {
    return app.live_data ? &*app.live_data : app.active_data.get();
}

std::optional<trovo::DateTime> wall_clock_start(const PlotterApp& app) {
    if (app.live_data || !app.active_data) return std::nullopt;
    return app.active_data->start_time;
}

}  // namespace trovoplotter
