// The signal tree: one node per message of a data set, labelled with its key and DBC name.
#include <trovoplotter/core/tree/tree.hpp>

#include <trovoplotter/core/tree/node_description.hpp>
#include <trovoplotter/core/tree/node_id.hpp>

#include <libtrovo/j1939.hpp>
#include <trovoplotter/core/series/signal.hpp>

#include <algorithm>
#include <cstdio>
#include <string>

namespace trovoplotter {

namespace {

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

const MessageNode* find_message(const std::vector<MessageNode>& tree, trovo::MessageKey key) {
    const auto found = std::lower_bound(
        tree.begin(), tree.end(), key, [](const MessageNode& node, trovo::MessageKey k) {
            return trovo::identifier_order(node.id.message_node_key(), k);
        });
    return found != tree.end() && found->id.message_node_key() == key ? &*found : nullptr;
}

std::string channel_suffix(std::optional<std::uint8_t> channel) {
    if (!channel) return {};
    std::string suffix = " \u00B7 ch ";
    suffix += std::to_string(*channel);
    return suffix;
}

std::vector<MessageNode> build_tree(const trovo::DataSet& data) {
    return build_tree(data, DefinedSignals{});
}

std::vector<MessageNode> build_tree(const trovo::DataSet& data, const DefinedSignals& defined) {
    std::vector<std::pair<trovo::MessageKey, const trovo::MessageMetadata*>> entries;
    entries.reserve(data.metadata.size());
    for (const auto& [key, metadata] : data.metadata) entries.emplace_back(key, &metadata);
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return trovo::identifier_order(a.first, b.first);
    });

    std::vector<MessageNode> tree;
    tree.reserve(entries.size());
    for (const auto& [key, entry] : entries) {
        MessageNode& node = tree.emplace_back();
        node.id = NodeId::message(key);
        node.raw = entry->raw;
        node.details = std::to_string(entry->size) + (entry->size == 1 ? " byte" : " bytes");
        if (!entry->frame_format.empty()) node.details += ", " + entry->frame_format;
        if (entry->j1939) {
            // Filed under the identifier of its source, not the DBC's: named by the metadata. Name
            // and source lead, as the identifier would push them out of a narrow panel; the
            // tooltip and the filter still know the identifier.
            node.name = entry->name;
            node.label = node.name + " \u00B7 " + source_text(*entry->j1939);
            node.details += '\n';
            node.details += parameter_group_text(entry->j1939->pgn);
            node.also_matches =
                parameter_group_text(entry->j1939->pgn) + " " + key_in_hex(entry->id);
        } else if (entry->raw) {
            node.name = entry->name;
            node.label = entry->name + channel_suffix(entry->channel);
            node.details.insert(
                0, "No database describes it; its data bytes, up to the longest frame (");
            node.details += ')';
        } else {
            node.name = entry->name;
            node.label = message_label(entry->id, node.name) + channel_suffix(entry->channel);
        }
        if (!entry->database.empty()) {
            node.details += "\nFrom ";
            node.details += entry->database;
        }
        // Signals beyond what a node id can index (no real message has that many) get no node,
        // rather than one that names another signal.
        const std::size_t count = std::min(entry->signals.size(), NodeId::signal_index_count);
        node.children.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            const trovo::SignalMetadata& signal = entry->signals[i];
            node.children.push_back(
                {signal.name, NodeId::signal(key, static_cast<std::uint16_t>(i)), signal.unit});
        }
        for (const DefinedSignal& signal : defined.signals) {
            if (!applies_to(signal, key)) continue;
            node.children.push_back({signal.metadata.name,
                                     NodeId::defined_signal(key, signal.number),
                                     signal.metadata.unit, true});
        }
        // An unknown identifier's frame delay is one of its raw series, not a signal's menu entry.
        if (entry->raw) {
            node.children.push_back({std::string(raw_delay_name),
                                     NodeId::series(SeriesKey::delay_of(NodeId::signal(key, 0))),
                                     "s"});
        }
    }
    return tree;
}

}  // namespace trovoplotter
