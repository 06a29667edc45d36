// Looking up the signals the user defined.
#include <trovoplotter/core/tree/defined_signals.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace trovoplotter {

// Keeps the user's signals in one list, found by number or by identifier and name, and guards what
// enters it. Adding first runs the definition checks, then assigns the next number and stores the
// signal with metadata built from its DBC description. Problems are reported as text for the user,
// with an empty string meaning success. Lookups return a pointer into the list, or null, so it
// should not be kept across changes to the list.
const DefinedSignal* DefinedSignals::find(std::uint16_t number) const {
    const auto found =
        std::find_if(signals.begin(), signals.end(),
                     [number](const DefinedSignal& s) { return s.number == number; });
    return found == signals.end() ? nullptr : &*found;
}

const DefinedSignal* DefinedSignals::find(std::uint32_t identifier, std::string_view name) const {
    const auto found = std::find_if(signals.begin(), signals.end(), [&](const DefinedSignal& s) {
        return s.identifier == identifier && s.metadata.name == name;
    });
    return found == signals.end() ? nullptr : &*found;
}

std::string DefinedSignals::add(std::uint32_t identifier, std::optional<std::uint8_t> channel,
                                std::uint64_t frame_length, const dbc::Signal& signal) {
    // The empty name means nothing is being replaced, so any existing signal of that name under
    // the identifier blocks the new one, whatever its channel.
    std::string why = definition_problem(*this, identifier, {}, signal);
    if (!why.empty()) return why;
    // Stopping at 65535 keeps the counter from wrapping to 0 and handing out numbers already in
    // use.
    if (next_number == std::numeric_limits<std::uint16_t>::max())
        return "no more signals can be defined in this window.";
    signals.push_back(
        {next_number++, identifier, channel, frame_length, defined_signal_metadata(signal)});
    return {};
}

namespace {

bool is_dbc_name(std::string_view name) {
    // The empty check must come first, as name[0] needs a character.
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    });
}

}  // namespace

std::string definition_problem(const DefinedSignals& defined, std::uint32_t identifier,
                               std::string_view replaces, const dbc::Signal& signal) {
    if (!is_dbc_name(signal.name))
        return "A name is letters, digits and _, not starting with a digit.";
    if (signal.size < 1 || signal.size > 64) return "A signal has 1 to 64 bits.";
    if (!std::isfinite(signal.factor) || signal.factor == 0.0)
        return "The factor must be a number other than 0.";
    if (!std::isfinite(signal.offset)) return "The offset must be a number.";
    // A signal that keeps its own name while being edited would otherwise collide with itself.
    if (signal.name != replaces && defined.find(identifier, signal.name) != nullptr)
        return "This identifier has a signal of that name already.";
    return {};
}

bool applies_to(const DefinedSignal& signal, trovo::MessageKey key) {
    if (trovo::identifier_of(key) != signal.identifier) return false;
    const std::optional<std::uint8_t> filed_channel = trovo::channel_of(key);
    // A channel missing on either side matches. A signal for channel 2 applies to keys of channel
    // 2 or without a channel, but not to channel 1.
    return !signal.channel || !filed_channel || *filed_channel == *signal.channel;
}

trovo::SignalMetadata defined_signal_metadata(const dbc::Signal& signal) {
    trovo::SignalMetadata metadata;
    metadata.signal = signal;
    metadata.name = signal.name;
    metadata.unit = signal.unit;
    metadata.scale = 1;  // as a database without the attribute decodes
    return metadata;
}

}  // namespace trovoplotter
