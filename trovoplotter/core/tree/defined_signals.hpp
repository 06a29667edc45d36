// Signals the user defines on an identifier's bits, beside those the databases describe. They show
// in the tree under every message of that identifier, plot like any signal and are saved as a DBC
// of the user's own. Shared read-only with the jobs that compute their series: a change makes a
// new set.
#pragma once

#include <libtrovo/message_key.hpp>
#include <libtrovo/message_metadata.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trovoplotter {

struct DefinedSignal {
    // Its own for its whole life, edits included, so that its plotted series keep their key.
    std::uint16_t number = 0;
    std::uint32_t identifier = 0;         // extended ones carry bit 31
    std::optional<std::uint8_t> channel;  // the frames of this channel only; none: of any channel
    // The identifier's longest frame in the log it was defined on, in bytes: what its message in
    // a saved DBC is given, as tools that decode by the DBC's length expect it.
    std::uint64_t frame_length = 0;
    trovo::SignalMetadata metadata;  // its definition, name and unit
};

struct DefinedSignals {
    std::vector<DefinedSignal> signals;  // in the order they were defined
    std::uint16_t next_number = 0;

    const DefinedSignal* find(std::uint16_t number) const;
    // Names are unique per identifier, whatever the channel.
    const DefinedSignal* find(std::uint32_t identifier, std::string_view name) const;

    // Adds a new definition under the next number; why not when it cannot be made (see
    // definition_problem, or no number is left), and then nothing changes.
    std::string add(std::uint32_t identifier, std::optional<std::uint8_t> channel,
                    std::uint64_t frame_length, const dbc::Signal& signal);
};

using DefinedSignalsHandle = std::shared_ptr<const DefinedSignals>;

// Whether `signal` applies to the frames a data set files under `key`: those of its identifier,
// on its channel when it has one (a key without a channel holds the frames of every channel).
bool applies_to(const DefinedSignal& signal, trovo::MessageKey key);

// Why `signal` cannot be defined on `identifier` in `defined`, in place of the one named
// `replaces` (empty: none); empty when it can. Names are DBC names (letters, digits and _, not
// starting with a digit), unique per identifier; factor and offset finite, the factor not 0.
std::string definition_problem(const DefinedSignals& defined, std::uint32_t identifier,
                               std::string_view replaces, const dbc::Signal& signal);

// The metadata a definition decodes with: the values as stored, no display shift or scale.
trovo::SignalMetadata defined_signal_metadata(const dbc::Signal& signal);

}  // namespace trovoplotter
