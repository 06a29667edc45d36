// Multiplexing resolved from signal indicators and SG_MUL_VAL_ into per-signal selections.
#include "multiplexing.hpp"

#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace dbc::detail {

namespace {

using Entries = std::span<const ExtendedMultiplexing* const>;

bool is_multiplexed(const Signal& signal) {
    return signal.multiplexer.kind == Multiplexer::Kind::Multiplexed ||
           signal.multiplexer.kind == Multiplexer::Kind::MultiplexedMultiplexor;
}

std::optional<std::uint32_t> index_of(const Message& message, std::string_view name) {
    for (std::size_t i = 0; i < message.signals.size(); ++i) {
        if (message.signals[i].name == name) return static_cast<std::uint32_t>(i);
    }
    return std::nullopt;
}

// Fixes the switch at the first usable entry, then gathers ranges only from entries naming that
// same switch. An entry whose switch is absent from the message or is the signal itself is passed
// over before anything is fixed, so a later entry can still decide. Returns nullopt when no entry
// qualifies, which sends resolve_multiplexing() to plain_selection().
std::optional<MultiplexSelection> extended_selection(const Message& message, std::uint32_t index,
                                                     Entries entries) {
    const Signal& signal = message.signals[index];
    std::optional<MultiplexSelection> selection;
    for (const ExtendedMultiplexing* entry : entries) {
        if (entry->signal != signal.name) continue;
        if (!selection) {
            const auto multiplexor = index_of(message, entry->switch_name);
            if (!multiplexor || *multiplexor == index) continue;
            selection = MultiplexSelection{*multiplexor, {}};
        } else if (message.signals[selection->multiplexor].name != entry->switch_name) {
            continue;
        }
        selection->values.insert(selection->values.end(), entry->ranges.begin(), entry->ranges.end());
    }
    return selection;
}

std::optional<MultiplexSelection> plain_selection(const Message& message, std::uint32_t index) {
    for (std::size_t i = 0; i < message.signals.size(); ++i) {
        if (message.signals[i].multiplexer.kind == Multiplexer::Kind::Multiplexor) {
            // The single N of the indicator becomes a range with equal ends, so m3 gives {3, 3}
            // and both sources of selections share one form.
            const std::uint64_t value = message.signals[index].multiplexer.switch_value;
            return MultiplexSelection{static_cast<std::uint32_t>(i), {RawRange{value, value}}};
        }
    }
    return std::nullopt;
}

// Whether the chain of multiplexors upwards from `start` passes `target`. The chains already
// set are loop-free, so the walk ends within as many steps as there are signals.
bool chain_reaches(const std::vector<Signal>& signals, std::uint32_t start, std::uint32_t target) {
    for (std::uint32_t at = start;;) {
        if (at == target) return true;
        const auto& selection = signals[at].selected_by;
        if (!selection) return false;
        at = selection->multiplexor;
    }
}

}  // namespace

void resolve_multiplexing(Database& db) {
    // Holds pointers into db.extended_multiplexing, so that vector must not grow or shrink until
    // the loop below is done.
    std::unordered_map<std::uint32_t, std::vector<const ExtendedMultiplexing*>> by_message;
    for (const ExtendedMultiplexing& entry : db.extended_multiplexing) {
        by_message[key_of_written_id(entry.message_id)].push_back(&entry);
    }
    for (Message& message : db.messages) {
        const auto found = by_message.find(message.key());
        // A message without entries gets an empty span, so its multiplexed signals go straight to
        // plain_selection().
        const Entries entries = found == by_message.end() ? Entries{} : Entries(found->second);
        for (std::size_t i = 0; i < message.signals.size(); ++i) {
            if (!is_multiplexed(message.signals[i])) continue;
            const auto index = static_cast<std::uint32_t>(i);
            auto selection = extended_selection(message, index, entries);
            if (!selection) selection = plain_selection(message, index);
            // Tested before the link is stored, which is what keeps the stored chains loop-free
            // for chain_reaches() itself. If A is already selected by B and an entry then names A
            // as the switch of B, the walk from A arrives at B and selected_by of B is left as it
            // was; plain_selection() is not tried in its place.
            if (selection && !chain_reaches(message.signals, selection->multiplexor, index)) {
                message.signals[i].selected_by = std::move(selection);
            }
        }
    }
}

}  // namespace dbc::detail
