// The work behind the window that keeps it drawing.
#include <trovoplotter/ui/background_work.hpp>

#include <trovoplotter/core/app/shown_series.hpp>

namespace trovoplotter {

bool background_work(const PlotterApp& app, const ViewState& view) {
    return app.pending_job.has_value() || computing_series(app) || view.frames.model.working();
}

}  // namespace trovoplotter
