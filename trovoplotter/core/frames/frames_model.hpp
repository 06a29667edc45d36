// The model behind the frames view: the overview of the shown data (one row per identifier and
// channel) and the bit activity of the row the user looks at, within the plots' time range. For a
// log both are computed by job threads (the overview once per shown log, the activity whenever
// row or range change) while the window keeps drawing and only polls; a live capture changes under
// a job's feet, so its overview is extended and its activity moved along on the spot, at the cost
// of what is new. Knows nothing of the window; the window keeps one and asks it every frame.
#pragma once

#include <support/channel.hpp>
#include <trovoplotter/core/app/plotter_app.hpp>
#include <trovoplotter/core/frames/bit_activity.hpp>
#include <trovoplotter/core/frames/frame_overview.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

namespace trovoplotter {

// A row of the overview and the time range its bit activity is counted over (none: every frame).
struct ActivityRequest {
    std::uint32_t key = 0;
    std::uint8_t channel = 0;
    std::optional<TimeRange> range;
    bool operator==(const ActivityRequest&) const = default;
};

class FramesModel {
public:
    FramesModel() = default;
    FramesModel(const FramesModel&) = delete;
    FramesModel& operator=(const FramesModel&) = delete;
    ~FramesModel();

    // Follows the shown data: takes over what jobs have finished, starts the overview of newly
    // shown data, extends a live capture's. Call once per frame before asking anything else.
    void follow(const PlotterApp& app, const RepaintHandle& repaint);

    // The overview of the shown data; null while it is computed or when nothing is shown.
    const FrameOverview* overview() const { return overview_.get(); }
    bool computing_overview() const { return overview_job_.has_value(); }
    // Changes whenever the overview does (another one, or more frames counted into it).
    std::uint64_t revision() const { return revision_; }

    // The bit activity `request` asks for. When it is not there yet, its computation starts (after
    // the one running, if any, for the same row) and the last result for the same row, over
    // another range, stands in: `current` says which. Null before any result for the row.
    struct Activity {
        const BitActivity* counts = nullptr;
        bool current = false;
    };
    Activity bit_activity(const PlotterApp& app, const ActivityRequest& request,
                          const RepaintHandle& repaint);
    bool computing_activity() const { return activity_job_.has_value(); }

    // Whether a job runs, whose end changes what the view shows.
    bool working() const { return computing_overview() || computing_activity(); }

private:
    struct OverviewJob {
        support::Receiver<FrameOverview> receiver;
        std::shared_ptr<std::atomic<bool>> cancel;
    };
    struct ActivityResult {
        ActivityRequest request;
        BitActivity counts;
    };
    struct ActivityJob {
        ActivityRequest request;
        support::Receiver<ActivityResult> receiver;
        std::shared_ptr<std::atomic<bool>> cancel;
    };

    void start_overview(const PlotterApp& app, const RepaintHandle& repaint);
    void take_overview();
    void take_activity();
    void start_activity(const PlotterApp& app, const IdentifierRow& row,
                        const ActivityRequest& request, const RepaintHandle& repaint);
    void stop_jobs();

    // The shown data the overview is of: its generation (see PlotterApp), and whether it is live.
    std::optional<std::uint64_t> generation_;
    bool live_ = false;
    // Shared with activity jobs, which only read it; only a live capture's is changed, and no job
    // reads that one.
    std::shared_ptr<FrameOverview> overview_;
    std::uint64_t revision_ = 0;
    std::optional<OverviewJob> overview_job_;
    std::optional<ActivityResult> activity_;
    std::optional<ActivityJob> activity_job_;
};

}  // namespace trovoplotter
