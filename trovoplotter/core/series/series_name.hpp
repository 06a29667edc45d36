// A plotted series named as the database names it (message, identifier, channel, signal, and
// whether it is the frame delay), rather than by its key, whose signal index and message key
// change when the database is edited: what a saved layout keeps, and how it finds the series again
// in another data set.
#pragma once

#include <libtrovo/data_set.hpp>
#include <trovoplotter/core/series/signal_series.hpp>
#include <trovoplotter/core/tree/defined_signals.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace trovoplotter {

// What the series shows of its message. Further kinds (signals defined elsewhere than in a
// database) take a value of their own here.
enum class SeriesKind { Values, Delay };

struct SeriesName {
    std::string message;           // the DBC message's name ("0x1A0" for an unknown identifier)
    std::uint32_t identifier = 0;  // as a message key holds it: bit 31 marks an extended one
    std::optional<std::uint8_t> channel = std::nullopt;  // where the message is filed per channel
    std::string signal;  // empty only for an unknown identifier's frame delay
    SeriesKind kind = SeriesKind::Values;
    bool defined = false;  // a signal the user defined on the identifier, not a database's

    friend bool operator==(const SeriesName&, const SeriesName&) = default;
};

SeriesName series_name_of(const SignalSeries& series);

// The key of the named series in `data`: the message filed under the identifier and channel when
// it has that name, else the first message of that name on that channel (the database gave it
// another identifier), and in it the signal of that name. A signal the user defined is looked up in
// `defined`, on the message filed under its identifier and channel. None when `data` has no such
// signal.
std::optional<SeriesKey> find_named_series(const trovo::DataSet& data,
                                           const DefinedSignals& defined, const SeriesName& name);

// How the message line names it: "EngineData.EngineSpeed", "EngineData.EngineSpeed Δt",
// with " (channel 2)" for a message filed per channel.
std::string series_name_text(const SeriesName& name);

}  // namespace trovoplotter
