// The frames view's jobs and what they left, polled once per frame.
#include <trovoplotter/core/frames/frames_model.hpp>

#include <trovoplotter/core/app/detached_thread.hpp>

#include <utility>

namespace trovoplotter {
namespace {

// Keeps the overview and the bit activity of the shown data up to date, driven by one follow call
// per frame. For a log, detached threads compute both and hand them back over channels that follow
// polls; for a live capture both are updated on the calling thread. A job is given up by setting
// its cancel flag and dropping its receiver, and no thread is joined. bit_activity needs follow to
// have run first in the same frame, since that is what matches overview_ to the shown data.
bool same_row(const ActivityRequest& a, const ActivityRequest& b) {
    return a.key == b.key && a.channel == b.channel;
}

}  // namespace

FramesModel::~FramesModel() { stop_jobs(); }

// The flag is set before the reset because the job holds this side's handle to it. The thread has
// its own shared pointer to the flag and can still read it once the model is gone.
void FramesModel::stop_jobs() {
    if (overview_job_) overview_job_->cancel->store(true);
    if (activity_job_) activity_job_->cancel->store(true);
    overview_job_.reset();
    activity_job_.reset();
}

void FramesModel::follow(const PlotterApp& app, const RepaintHandle& repaint) {
    const bool live = app.live_data.has_value();
    // generation_ starts out empty, so the first call always comes through here.
    if (generation_ != app.shown_generation || live_ != live) {
        // Dropping the receivers first keeps a late result for the old data from being taken
        // further down as if it belonged to the new data.
        stop_jobs();
        overview_.reset();
        ++revision_;
        activity_.reset();
        generation_ = app.shown_generation;
        live_ = live;
        // A live capture starts from an empty overview, which the extension below fills in this
        // same call with the frames captured so far.
        if (live)
            overview_ = std::make_shared<FrameOverview>();
        else if (app.active_data)
            start_overview(app, repaint);
    }
    if (live_ && app.live_data) {
        const std::size_t counted = overview_->frames;
        extend_frame_overview(*overview_, *app.live_data);
        if (overview_->frames != counted) ++revision_;
    }
    take_overview();
    take_activity();
}

void FramesModel::start_overview(const PlotterApp& app, const RepaintHandle& repaint) {
    auto [sender, receiver] = support::make_channel<FrameOverview>();
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    // The thread captures its own handles and never `this`, so the model may be destroyed while
    // the job runs.
    start_detached("frames overview",
                   [sender = std::move(sender), data = app.active_data, cancel, repaint]() mutable {
                       FrameOverview overview = build_frame_overview(*data, cancel.get());
                       // A cancelled build returns only what it had counted so far, so that
                       // partial overview must not be sent.
                       if (cancel->load()) return;
                       if (sender.send(std::move(overview)) && repaint) repaint();
                   });
    overview_job_ = OverviewJob{std::move(receiver), std::move(cancel)};
}

void FramesModel::take_overview() {
    if (!overview_job_) return;
    FrameOverview overview;
    const support::ReceiveStatus status = overview_job_->receiver.try_receive(overview);
    // Empty means the job is still running. Any other status ends the job, even one that brought
    // no value, so that computing_overview() does not stay true for good.
    if (status == support::ReceiveStatus::Empty) return;
    if (status == support::ReceiveStatus::Value) {
        overview_ = std::make_shared<FrameOverview>(std::move(overview));
        ++revision_;
    }
    overview_job_.reset();
}

void FramesModel::take_activity() {
    if (!activity_job_) return;
    ActivityResult result;
    const support::ReceiveStatus status = activity_job_->receiver.try_receive(result);
    if (status == support::ReceiveStatus::Empty) return;
    if (status == support::ReceiveStatus::Value) activity_ = std::move(result);
    activity_job_.reset();
}

void FramesModel::start_activity(const PlotterApp& app, const IdentifierRow& row,
                                 const ActivityRequest& request, const RepaintHandle& repaint) {
    if (!app.active_data) return;
    auto [sender, receiver] = support::make_channel<ActivityResult>();
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    // `row` must be an element of overview_->rows for this subtraction to be valid. The job gets
    // the index and a share of the overview instead of the reference, so the row stays alive when
    // follow replaces overview_.
    const std::size_t index = static_cast<std::size_t>(&row - overview_->rows.data());
    start_detached("bit activity", [sender = std::move(sender), data = app.active_data,
                                    overview = std::shared_ptr<const FrameOverview>(overview_),
                                    index, request, cancel, repaint]() mutable {
        const RowFrames frames(*data, overview->rows[index]);
        BitActivity counts = count_bit_changes(frames, request.range, cancel.get());
        if (cancel->load()) return;
        if (sender.send(ActivityResult{request, std::move(counts)}) && repaint) repaint();
    });
    activity_job_ = ActivityJob{request, std::move(receiver), std::move(cancel)};
}

// The returned pointer leads into activity_, so it holds only until the next call of follow or
// bit_activity. For a log with range A counted, asking for B returns A's counts as not current and
// starts B; asking for C meanwhile starts nothing, and C's job begins once follow has taken B's
// result and C is asked for again.
FramesModel::Activity FramesModel::bit_activity(const PlotterApp& app,
                                                const ActivityRequest& request,
                                                const RepaintHandle& repaint) {
    const IdentifierRow* row =
        overview_ ? find_row(*overview_, request.key, request.channel) : nullptr;
    if (!row) return {};
    const bool row_counted = activity_ && same_row(activity_->request, request);
    if (live_) {
        // Moved along on the spot: only the frames that entered or left the range cost anything.
        if (!app.live_data) return {};
        const RowFrames frames(*app.live_data, *row);
        if (row_counted)
            move_bit_changes(activity_->counts, frames, request.range);
        else
            activity_ = ActivityResult{request, count_bit_changes(frames, request.range)};
        activity_->request = request;
        return {&activity_->counts, true};
    }
    if (row_counted && activity_->request == request) return {&activity_->counts, true};
    // Another row's counts are no longer wanted; another range's of this row finish first, so that
    // counts keep coming while the range moves.
    if (activity_job_ && !same_row(activity_job_->request, request)) {
        activity_job_->cancel->store(true);
        activity_job_.reset();
    }
    if (!activity_job_) start_activity(app, *row, request, repaint);
    return {row_counted ? &activity_->counts : nullptr, false};
}

}  // namespace trovoplotter
