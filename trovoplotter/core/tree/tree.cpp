// The signal tree: one node per message of a data set, labelled with its key and DBC name.
#include <trovoplotter/core/tree/tree.hpp>

#include <trovoplotter/core/tree/node_description.hpp>
#include <trovoplotter/core/tree/node_id.hpp>

#include <libtrovo/j1939.hpp>

#include <algorithm>
#include <cstdio>
#include <string>

namespace trovoplotter {

namespace {

// The first DBC message in file order filed under `key`; "?" when there is none (a live data
// set may hold metadata built with a DBC loaded earlier).
std::string_view dbc_name_of(const dbc::Database& dbc, std::uint32_t key) {
    for (const dbc::Message& message : dbc.messages) {
        if (message.key() == key) return message.name;
    }
    return "?";
}

std::string message_label(std::uint32_t key, std::string_view name) {
    std::string label = key_in_hex(key);
    label += "  ";
    label += name;
    return label;
}

// "SA 0x00 (Engine)", or "SA 0x21" without a node of that address.
std::string source_text(const trovo::MessageMetadata::J1939Source& j1939) {
    const std::string text = "SA " + trovo::j1939::address_text(j1939.source);
    return j1939.source_name.empty() ? text : text + " (" + j1939.source_name + ")";
}

// "PGN 61444 (0xF004)".
std::string parameter_group_text(std::uint32_t pgn) {
    char text[40];
    std::snprintf(text, sizeof text, "PGN %u (0x%04X)", pgn, pgn);
    return text;
}

}  // namespace

std::vector<MessageNode> build_tree(const dbc::Database& dbc, const trovo::DataSet& data) {
    std::vector<const trovo::MessageMetadata*> entries;
    entries.reserve(data.metadata.size());
    for (const auto& entry : data.metadata) entries.push_back(&entry.second);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const trovo::MessageMetadata* a, const trovo::MessageMetadata* b) { return a->id < b->id; });

    std::vector<MessageNode> tree;
    tree.reserve(entries.size());
    for (const trovo::MessageMetadata* entry : entries) {
        MessageNode& node = tree.emplace_back();
        node.id = NodeId::message(entry->id);
        node.details = std::to_string(entry->size) + (entry->size == 1 ? " byte" : " bytes");
        if (!entry->frame_format.empty()) node.details += ", " + entry->frame_format;
        if (entry->j1939) {
            // Filed under the identifier of its source, not the DBC's: named by the metadata. Name
            // and source lead, as the identifier would push them out of a narrow panel; the
            // tooltip and the filter still know the identifier.
            node.name = entry->name;
            node.label = node.name + " \u00B7 " + source_text(*entry->j1939);
            node.details += "\n" + parameter_group_text(entry->j1939->pgn);
            node.also_matches =
                parameter_group_text(entry->j1939->pgn) + " " + key_in_hex(entry->id);
        } else {
            node.name = dbc_name_of(dbc, entry->id);
            node.label = message_label(entry->id, node.name);
        }
        // Signals beyond what a node id can index (no real message has that many) get no node,
        // rather than one that names another signal.
        const std::size_t count = std::min(entry->signals.size(), NodeId::signal_index_count);
        node.children.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            const trovo::SignalMetadata& signal = entry->signals[i];
            node.children.push_back(
                {signal.name, NodeId::signal(entry->id, static_cast<std::uint16_t>(i)), signal.unit});
        }
    }
    return tree;
}

}  // namespace trovoplotter
