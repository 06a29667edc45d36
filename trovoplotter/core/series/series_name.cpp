// Naming a series by what the database calls it, and finding it again by that name.
#include <trovoplotter/core/series/series_name.hpp>

#include <trovoplotter/core/series/signal.hpp>

#include <libtrovo/message_key.hpp>

#include <algorithm>
#include <vector>

namespace trovoplotter {
namespace {

// The position of the named signal in `message`; an unknown identifier's delay needs none.
std::optional<std::uint16_t> signal_index(const trovo::MessageMetadata& message,
                                          const SeriesName& name) {
    // Without a signal name only the delay of an unknown identifier resolves. Index 0 serves even
    // when that message lists no signals, since compute_delay_signal accepts a raw message whose
    // index matches none.
    if (name.signal.empty()) {
        if (name.kind == SeriesKind::Delay && message.raw) return std::uint16_t{0};
        return std::nullopt;
    }
    const auto& signals = message.signals;
    const auto found =
        std::find_if(signals.begin(), signals.end(),
                     [&](const trovo::SignalMetadata& s) { return s.name == name.signal; });
    const auto index = static_cast<std::size_t>(found - signals.begin());
    // The range is checked before the cast to 16 bits, so a position too large for a node is
    // refused instead of wrapping round to another signal.
    if (found == signals.end() || index >= NodeId::signal_index_count) return std::nullopt;
    return static_cast<std::uint16_t>(index);
}

SeriesKey key_for(trovo::MessageKey message, std::uint16_t index, SeriesKind kind) {
    const NodeId node = NodeId::signal(message, index);
    return kind == SeriesKind::Delay ? SeriesKey::delay_of(node) : SeriesKey::values_of(node);
}

}  // namespace

SeriesName series_name_of(const SignalSeries& series) {
    const trovo::MessageKey message = series.key.message_key();
    return SeriesName{series.message,
                      trovo::identifier_of(message),
                      trovo::channel_of(message),
                      series.signal,
                      series.key.is_delay() ? SeriesKind::Delay : SeriesKind::Values,
                      series.key.is_defined()};
}

std::optional<SeriesKey> find_named_series(const trovo::DataSet& data,
                                           const DefinedSignals& defined, const SeriesName& name) {
    const trovo::MessageKey filed = trovo::message_key(name.identifier, name.channel);
    if (name.defined) {
        const DefinedSignal* signal = defined.find(name.identifier, name.signal);
        // The defined signal must also apply to this message, and the message must be in the data
        // set. The message's name is not compared here, so a renamed message still matches.
        if (signal == nullptr || !data.metadata.contains(filed) || !applies_to(*signal, filed))
            return std::nullopt;
        const NodeId node = NodeId::defined_signal(filed, signal->number);
        return name.kind == SeriesKind::Delay ? SeriesKey::delay_of(node)
                                              : SeriesKey::values_of(node);
    }
    // An identifier alone is not enough: if another message now has it, the search by name below
    // takes over.
    if (const auto at = data.metadata.find(filed);
        at != data.metadata.end() && at->second.name == name.message) {
        if (const auto index = signal_index(at->second, name))
            return key_for(filed, *index, name.kind);
        // The right message without the signal ends the search, so a namesake under another
        // identifier is not tried.
        return std::nullopt;
    }
    // The same message under another identifier: the lowest one, so that the choice is stable.
    std::vector<trovo::MessageKey> candidates;
    for (const auto& [key, message] : data.metadata) {
        // Channels must be equal, and a name without a channel matches only messages filed without
        // one. Raw messages are left out.
        if (message.name == name.message && !message.raw && trovo::channel_of(key) == name.channel)
            candidates.push_back(key);
    }
    std::sort(candidates.begin(), candidates.end(), trovo::identifier_order);
    // A candidate lacking the signal is passed over: if the lowest of three lacks it and the
    // second has it, the second wins.
    for (const trovo::MessageKey key : candidates) {
        if (const auto index = signal_index(data.metadata.at(key), name))
            return key_for(key, *index, name.kind);
    }
    return std::nullopt;
}

std::string series_name_text(const SeriesName& name) {
    std::string text = name.message;
    if (!name.signal.empty()) {
        text += '.';
        text += name.signal;
    }
    if (name.kind == SeriesKind::Delay) text += delay_name_suffix;
    if (name.channel) {
        text += " (channel ";
        // to_string widens the 8-bit channel to an integer, so channel 2 gives the digit "2";
        // appending the value itself would add a control character.
        text += std::to_string(*name.channel);
        text += ')';
    }
    return text;
}

}  // namespace trovoplotter
