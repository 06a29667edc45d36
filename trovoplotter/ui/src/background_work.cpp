// The work behind the window that keeps it drawing.
#include <trovoplotter/ui/background_work.hpp>

namespace trovoplotter {

bool background_work(const PlotterApp& app) { return app.pending_job.has_value(); }

}  // namespace trovoplotter
