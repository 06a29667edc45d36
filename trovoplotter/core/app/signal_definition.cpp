// Executing signal definitions: the user's set of signals is made anew, then the tree and the
// plots follow it.
#include <trovoplotter/core/app/signal_definition.hpp>

#include <trovoplotter/core/app/shown_data.hpp>
#include <trovoplotter/core/app/shown_series.hpp>
#include <trovoplotter/core/plot_list/plot_list_actions.hpp>
#include <trovoplotter/core/tree/node_description.hpp>
#include <trovoplotter/core/tree/tree.hpp>

#include <algorithm>
#include <memory>
#include <utility>

namespace trovoplotter {
namespace {

bool defined_one_of(SeriesKey key, const std::vector<std::uint16_t>& numbers) {
    return key.is_defined() &&
           std::find(numbers.begin(), numbers.end(), key.signal_index()) != numbers.end();
}

void report_refusal(PlotterApp& app, const SignalDefinitionRequest& request,
                    const std::string& why) {
    std::string text = "Cannot define the signal ";
    text += request.signal.name;
    text += " of ";
    text += key_in_hex(request.key);
    text += ": ";
    text += why;
    report_failure(app.messages, MessageTopic::Signals, std::move(text));
}

}  // namespace

void execute_signal_definitions(PlotterApp& app, std::vector<SignalDefinitionRequest>& requests,
                                const RepaintHandle& repaint) {
    if (requests.empty()) return;
    DefinedSignals next = *app.defined_signals;
    std::vector<std::uint16_t> changed, removed;
    bool refused = false;
    for (const SignalDefinitionRequest& request : requests) {
        if (request.kind == SignalDefinitionRequest::Kind::Remove) {
            const DefinedSignal* found = next.find(request.key, request.signal.name);
            if (found == nullptr) continue;
            removed.push_back(found->number);
            next.signals.erase(next.signals.begin() + (found - next.signals.data()));
            continue;
        }
        const DefinedSignal* replaced =
            request.replaces.empty() ? nullptr : next.find(request.key, request.replaces);
        if (replaced != nullptr) {
            const std::string why =
                definition_problem(next, request.key, request.replaces, request.signal);
            if (!why.empty()) {
                report_refusal(app, request, why);
                refused = true;
                continue;
            }
            DefinedSignal& signal =
                next.signals[static_cast<std::size_t>(replaced - next.signals.data())];
            signal.channel = request.channel;
            signal.frame_length = request.frame_length;
            signal.metadata = defined_signal_metadata(request.signal);
            changed.push_back(signal.number);
            continue;
        }
        const std::string why =
            next.add(request.key, request.channel, request.frame_length, request.signal);
        if (!why.empty()) {
            report_refusal(app, request, why);
            refused = true;
        }
    }
    requests.clear();
    if (!refused) clear_messages(app.messages, MessageTopic::Signals);
    use_defined_signals(app, std::move(next));
    std::vector<PlotListAction> removals;
    for (const PlotGroup& group : app.plots) {
        for (const PlottedSeries& series : group.series) {
            if (defined_one_of(series.key, removed)) removals.push_back(RemoveSignal{series.key});
        }
    }
    execute_plot_list_actions(app.plots, app.next_plot_id, removals);
    if (!changed.empty()) {
        recompute_series(
            app, [&changed](SeriesKey key) { return defined_one_of(key, changed); }, repaint);
    }
    if (repaint) repaint();
}

void use_defined_signals(PlotterApp& app, DefinedSignals defined) {
    app.defined_signals = std::make_shared<const DefinedSignals>(std::move(defined));
    if (const trovo::DataSet* data = shown_data(app))
        app.tree = build_tree(*data, *app.defined_signals);
}

}  // namespace trovoplotter
