// Matching J1939 frames to DBC messages by parameter group.
#include "matcher.hpp"

#include <dbc/attributes.hpp>
#include <libtrovo/j1939.hpp>

#include <cctype>

namespace trovo::j1939 {
namespace {

// Attribute names compared without case, blanks and underscores: "J1939 source address" and
// "J1939_Source_Address" are the same to a reader.
std::string squeezed(std::string_view name) {
    std::string out;
    for (const char c : name) {
        if (c != ' ' && c != '_')
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

bool source_address_attribute(std::string_view name) {
    const std::string s = squeezed(name);
    return s == "nmstationaddress" || s == "j1939sourceaddress";
}

}  // namespace

Matcher::Matcher(const dbc::Database& dbc, bool every_extended) {
    const std::optional<std::string> protocol = dbc::network_text(dbc, "ProtocolType");
    const bool j1939_network = protocol && squeezed(*protocol) == "j1939";
    for (const dbc::Message& message : dbc.messages) {
        bool j1939 = false;
        if (message.extended) {
            j1939 = every_extended || j1939_network ||
                    dbc::message_enum_label(dbc, "VFrameFormat", message.key()) == "J1939PG";
        }
        if (!j1939) {
            exact_.try_emplace(message.key(), &message);
            continue;
        }
        const Identifier id = split(message.id);
        by_pgn_[id.pgn].push_back({&message, id.pdu1() ? id.pdu_specific : global_address});
    }
    // Only addresses given to a node by name: a default would give every other node the same one.
    for (const dbc::AttributeAssignment& a : dbc.attribute_values) {
        if (a.object != dbc::AttributeObject::Node || !source_address_attribute(a.name)) continue;
        const auto address = dbc::node_uint(dbc, a.name, a.node);
        // 254 is the null address and 255 the global one: neither sends as a source.
        if (address && *address < 254 && node_names_[*address].empty())
            node_names_[*address] = a.node;
    }
}

std::optional<Matcher::Match> Matcher::match(std::uint32_t key) const {
    if ((key & extended_flag) == 0 || by_pgn_.empty() || exact_.contains(key)) return std::nullopt;
    const Identifier id = split(key);
    const auto found = by_pgn_.find(id.pgn);
    if (found == by_pgn_.end()) return std::nullopt;
    // A message naming the frame's own destination before one for any destination.
    const Candidate* chosen = nullptr;
    for (const Candidate& c : found->second) {
        if (!id.pdu1() || c.destination == id.pdu_specific) {
            chosen = &c;
            break;
        }
        if (c.destination == global_address && chosen == nullptr) chosen = &c;
    }
    if (chosen == nullptr) return std::nullopt;
    // The DBC's own identifier with the frame's source: one key per source, whatever priority or
    // (for a message of any destination) destination each frame had.
    const std::uint32_t filed = (chosen->message->key() & ~std::uint32_t{0xFF}) | id.source;
    return Match{chosen->message, filed, id.pgn, id.source};
}

}  // namespace trovo::j1939
