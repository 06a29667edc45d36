// Looking up the signals the user defined.
#include <trovoplotter/core/tree/defined_signals.hpp>

#include <algorithm>
#include <cmath>

namespace trovoplotter {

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

namespace {

bool is_dbc_name(std::string_view name) {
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
    if (signal.name != replaces && defined.find(identifier, signal.name) != nullptr)
        return "This identifier has a signal of that name already.";
    return {};
}

bool applies_to(const DefinedSignal& signal, trovo::MessageKey key) {
    if (trovo::identifier_of(key) != signal.identifier) return false;
    const std::optional<std::uint8_t> filed_channel = trovo::channel_of(key);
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
