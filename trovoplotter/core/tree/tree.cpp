// The signal tree: one node per message of a data set, labelled with its key and DBC name.
#include <trovoplotter/core/tree/tree.hpp>

#include <trovoplotter/core/tree/node_description.hpp>
#include <trovoplotter/core/tree/node_id.hpp>

#include <algorithm>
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
        node.name = dbc_name_of(dbc, entry->id);
        node.label = message_label(entry->id, node.name);
        node.id = NodeId::message(entry->id);
        node.details = std::to_string(entry->size) + (entry->size == 1 ? " byte" : " bytes");
        if (!entry->frame_format.empty()) node.details += ", " + entry->frame_format;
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
