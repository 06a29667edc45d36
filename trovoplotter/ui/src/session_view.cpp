// Restoring and capturing the window's part of a session.
#include <trovoplotter/ui/session_view.hpp>

namespace trovoplotter {

// Moves the view's state between the window and a saved session. Restoring copies the plain fields
// at once but leaves the ranges in `plot_panel.restore` for the plots to take up. Capturing reads
// that waiting value before the live one, so saving before the plots have caught up loses nothing.
// Y ranges are keyed by plot id in the view and by position in a session, so both directions rely
// on the two lists having the same order.
RestoredRanges pending_y_ranges(const PlotterApp& app) {
    RestoredRanges ranges;
    if (!app.pending_layout) return ranges;
    const PendingLayout& layout = *app.pending_layout;
    // Plots and ids are paired by index; an entry without a partner is skipped.
    for (std::size_t i = 0; i < layout.plots.size() && i < layout.ids.size(); ++i) {
        const LayoutPlot& plot = layout.plots[i];
        if (plot.y || plot.y2) ranges.y[layout.ids[i]] = PlotYRanges{plot.y, plot.y2};
    }
    return ranges;
}

void restore_view(ViewState& view, const SessionView& saved, const PlotterApp& app) {
    view.filter_text = saved.signals_filter;
    view.cursors.a = saved.cursor_a;
    view.cursors.b = saved.cursor_b;
    view.panel_sizes_to_set = PanelSizes{saved.side_panel_width, saved.plot_list_height};
    // Replaces whatever ranges were still waiting. The saved time range may be empty, and then
    // only y ranges are restored.
    RestoredRanges ranges = pending_y_ranges(app);
    ranges.time = saved.time_range;
    view.plot_panel.restore = std::move(ranges);
}

void capture_view(const ViewState& view, const PlotterApp& app, Session& session) {
    SessionView& saved = session.view;
    saved.signals_filter = view.filter_text;
    saved.cursor_a = view.cursors.a;
    saved.cursor_b = view.cursors.b;
    saved.side_panel_width = view.panel_sizes.side_panel_width;
    saved.plot_list_height = view.panel_sizes.plot_list_height;
    // Ranges not yet taken up by the plots are still the ones to keep.
    const std::optional<RestoredRanges>& waiting = view.plot_panel.restore;
    if (waiting && waiting->time) {
        saved.time_range = waiting->time;
    } else if (view.visible_range) {
        saved.time_range = ValueRange{view.visible_range->from, view.visible_range->to};
    }
    // A pending layout's plots carry their ranges already (capture_session takes them).
    if (app.pending_layout) return;
    // `session.plots` must already be filled from `app.plots` in the same order, since position i
    // is all that links them.
    for (std::size_t i = 0; i < app.plots.size() && i < session.plots.size(); ++i) {
        const PlotId id = app.plots[i].id;
        // The order is the priority: restored ranges still waiting come before those in `user_y`.
        // The first source that knows the plot supplies both axes, and the other is not consulted.
        const std::map<PlotId, PlotYRanges>* sources[] = {waiting ? &waiting->y : nullptr,
                                                          &view.plot_panel.user_y};
        for (const auto* source : sources) {
            if (!source) continue;
            if (const auto found = source->find(id); found != source->end()) {
                session.plots[i].y = found->second.y;
                session.plots[i].y2 = found->second.y2;
                break;
            }
        }
    }
}

}  // namespace trovoplotter
