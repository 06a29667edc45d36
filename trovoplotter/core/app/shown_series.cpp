// Keeping the plotted series computed from the shown data, on the spot or by job threads.
#include <trovoplotter/core/app/shown_series.hpp>

#include <trovoplotter/core/app/detached_thread.hpp>
#include <trovoplotter/core/app/display_name.hpp>
#include <trovoplotter/core/app/shown_data.hpp>
#include <trovoplotter/core/plot_list/plot_list.hpp>
#include <trovoplotter/core/series/series_growth.hpp>
#include <trovoplotter/core/series/signal.hpp>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace trovoplotter {
namespace {

SeriesSource current_source(const PlotterApp& app) {
    if (app.live_data) return SeriesSource{true, {}};
    return SeriesSource{false, app.active_data};
}

// Owner equivalence, not addresses: a weak reference keeps its data set's control block, so no
// later data set can be mistaken for one that has gone.
bool same_source(const SeriesSource& a, const SeriesSource& b) {
    return a.live == b.live && !a.log.owner_before(b.log) && !b.log.owner_before(a.log);
}

struct SeriesTask {
    std::uint64_t job = 0;
    SeriesKey key;
};

void stop_series_jobs(PlotterApp& app) {
    for (SeriesBatch& batch : app.series_batches) batch.cancel->store(true);
    app.series_batches.clear();
}

// One thread computes the batch's series in turn and hands over each one as soon as it is done.
void start_series_job(PlotterApp& app, DataSetHandle data, std::vector<SeriesTask> tasks,
                      const RepaintHandle& repaint) {
    auto [sender, receiver] = support::make_channel<SeriesResult>();
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    start_detached("series job", [sender = std::move(sender), data = std::move(data),
                                  defined = app.defined_signals, tasks = std::move(tasks), cancel,
                                  repaint]() mutable {
        for (const SeriesTask& task : tasks) {
            if (cancel->load()) return;
            if (!sender.send(SeriesResult{task.job, compute_series(*data, *defined, task.key)}))
                return;
            if (repaint) repaint();
        }
    });
    app.series_batches.push_back(SeriesBatch{std::move(receiver), std::move(cancel)});
}

// Computes one series from the shown data: at once when `budget` frames allow it (the live data
// set always, since it changes under a job's feet), else queued in `tasks`.
void recompute(PlotterApp& app, PlottedSeries& entry, const trovo::DataSet& data,
               std::size_t& budget, std::vector<SeriesTask>& tasks) {
    const std::optional<SeriesOutline> outline =
        outline_series(data, *app.defined_signals, entry.key);
    if (!outline) return clear_points(entry, SeriesStatus::Absent, absence_text(app));
    if (app.live_data) {
        // Grown from here on by the live step.
        clear_points(entry, SeriesStatus::Ready);
        if (!grow_series(entry, data, *app.defined_signals))
            clear_points(entry, SeriesStatus::Absent, absence_text(app));
        return;
    }
    // A series waiting for its points already bears the name and unit they will come with (a
    // signal the user renamed keeps its key).
    entry.name = outline->series.name;
    entry.unit = outline->series.unit;
    if (outline->frames <= budget) {
        budget -= outline->frames;
        std::optional<SignalSeries> computed =
            compute_series(data, *app.defined_signals, entry.key);
        if (computed) return fill_series(entry, std::move(*computed));
        return clear_points(entry, SeriesStatus::Absent, absence_text(app));
    }
    // Its old points must not stay on screen while the new ones are computed.
    clear_points(entry, SeriesStatus::Computing);
    entry.job = app.next_series_job++;
    tasks.push_back({entry.job, entry.key});
}

// Computes the plotted series `which` selects from the shown data, as much as the frame budget
// allows at once and the rest by one job.
void recompute_plotted(PlotterApp& app, const std::function<bool(SeriesKey)>& which,
                       const RepaintHandle& repaint) {
    const trovo::DataSet* data = shown_data(app);
    std::size_t budget = series_job_frames;
    std::vector<SeriesTask> tasks;
    for (PlotGroup& group : app.plots) {
        for (PlottedSeries& entry : group.series) {
            if (!which(entry.key)) continue;
            if (!data)
                clear_points(entry, SeriesStatus::Absent, absence_text(app));
            else
                recompute(app, entry, *data, budget, tasks);
        }
    }
    if (!tasks.empty()) start_series_job(app, app.active_data, std::move(tasks), repaint);
}

}  // namespace

std::string absence_text(const PlotterApp& app) {
    if (app.live_data) return "not in the live capture";
    if (app.active_data && app.shown_file && *app.shown_file < app.asc_files.size()) {
        return "not in " + display_name(app.asc_files[*app.shown_file]);
    }
    return "no log shown";
}

void follow_shown_data(PlotterApp& app, const RepaintHandle& repaint) {
    const SeriesSource source = current_source(app);
    if (same_source(source, app.plotted_from)) return;
    app.plotted_from = source;
    ++app.shown_generation;
    stop_series_jobs(app);

    recompute_plotted(
        app, [](SeriesKey) { return true; }, repaint);
}

void recompute_series(PlotterApp& app, const std::function<bool(SeriesKey)>& which,
                      const RepaintHandle& repaint) {
    follow_shown_data(app, repaint);
    recompute_plotted(app, which, repaint);
}

void plot_new_series(PlotterApp& app, SeriesKey key, const RepaintHandle& repaint) {
    // Bring the plots up to date first: a new series must come from the same data as the others.
    follow_shown_data(app, repaint);
    const trovo::DataSet* data = shown_data(app);
    if (!data) return;
    std::optional<SeriesOutline> outline = outline_series(*data, *app.defined_signals, key);
    if (!outline) return;
    if (app.live_data || outline->frames <= series_job_frames) {
        std::optional<SignalSeries> computed = compute_series(*data, *app.defined_signals, key);
        if (computed) add_signal_auto(app.plots, app.next_plot_id, std::move(*computed));
        return;
    }
    PlottedSeries entry(std::move(outline->series));
    entry.status = SeriesStatus::Computing;
    entry.job = app.next_series_job++;
    start_series_job(app, app.active_data, {{entry.job, key}}, repaint);
    add_signal_auto(app.plots, app.next_plot_id, std::move(entry));
}

void take_series_results(PlotterApp& app) {
    std::vector<SeriesResult> results;
    std::erase_if(app.series_batches, [&results](SeriesBatch& batch) {
        return batch.receiver.drain(results) == support::ReceiveStatus::Disconnected;
    });
    for (SeriesResult& result : results) {
        for (PlotGroup& group : app.plots) {
            for (PlottedSeries& entry : group.series) {
                if (entry.status != SeriesStatus::Computing || entry.job != result.job) continue;
                if (result.series)
                    fill_series(entry, std::move(*result.series));
                else
                    clear_points(entry, SeriesStatus::Absent, absence_text(app));
            }
        }
    }
}

bool computing_series(const PlotterApp& app) { return !app.series_batches.empty(); }

}  // namespace trovoplotter
