// The signal tree: ordering by key, labels with the metadata's names, node ids, unknown
// identifiers.
#include <trovoplotter/core/testing/model_fixture.hpp>

#include <trovoplotter/core/tree/tree.hpp>
#include <trovoplotter/core/tree/tree_filter.hpp>

#include <libtrovo/message_metadata.hpp>
#include <trovoplotter/core/series/signal.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trovoplotter {
namespace {

using testing::add_metadata;

void name(trovo::DataSet& set, trovo::MessageKey key, std::string name) {
    set.metadata[key].name = std::move(name);
}

TEST(BuildTree, EmptyMetadataGivesEmptyTree) {
    trovo::DataSet set;
    set.unknown_ids.insert(0x100);
    EXPECT_TRUE(build_tree(set).empty());
}

// By identifier as an unsigned number, then by channel; a message filed per channel says which.
TEST(BuildTree, OrdersByUnsignedKeyThenChannel) {
    trovo::DataSet set;
    const std::pair<trovo::MessageKey, const char*> messages[] = {
        {0x300, "Body"},
        {0x98FEF100, "EEC1"},
        {0x100, "Std100"},
        {0x80000100, "Ext100"},
        {trovo::message_key(0x123, 2), "Brakes"},
        {trovo::message_key(0x123, 1), "EngineData"},
        {0x7FF, "Empty"}};
    for (const auto& [key, message] : messages) {
        add_metadata(set, key, {{"A", ""}, {"B", ""}, {"C", ""}});
        name(set, key, message);
        set.metadata[key].channel = trovo::channel_of(key);
    }
    set.metadata[0x7FF].signals.clear();

    const auto tree = build_tree(set);
    struct Expected {
        std::uint64_t id;
        const char* label;
    } const expected[] = {
        {0x100, "0x100  Std100"},
        {trovo::message_key(0x123, 1), "0x123  EngineData \u00B7 ch 1"},
        {trovo::message_key(0x123, 2), "0x123  Brakes \u00B7 ch 2"},
        {0x300, "0x300  Body"},
        {0x7FF, "0x7FF  Empty"},
        {0x80000100, "0x80000100  Ext100"},
        {0x98FEF100, "0x98FEF100  EEC1"},
    };
    ASSERT_EQ(tree.size(), std::size(expected));
    for (std::size_t i = 0; i < tree.size(); ++i) {
        EXPECT_EQ(tree[i].id.raw(), expected[i].id) << i;
        EXPECT_EQ(tree[i].label, expected[i].label) << i;
        EXPECT_EQ(find_message(tree, tree[i].id.message_node_key()), &tree[i]) << i;
    }
    EXPECT_TRUE(tree[4].children.empty());
    EXPECT_EQ(tree[2].children[1].id, NodeId::signal(trovo::message_key(0x123, 2), 1));
    EXPECT_EQ(find_message(tree, 0x123), nullptr);
}

// An identifier no database describes: its bytes, then its frame delay, found by the filter as
// the identifier is written.
TEST(BuildTree, UnknownIdentifiersShowTheirBytesAndDelay) {
    trovo::DataSet set;
    set.metadata[0x1A0] = trovo::raw_metadata(0x1A0, std::nullopt, 2);
    set.metadata[trovo::message_key(0x1A1, 3)] = trovo::raw_metadata(0x1A1, 3, 0);
    const auto tree = build_tree(set);
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_TRUE(tree[0].raw);
    EXPECT_EQ(tree[0].label, "0x1A0");
    EXPECT_EQ(tree[1].label, "0x1A1 \u00B7 ch 3");
    std::vector<std::string> children;
    for (const SignalNode& child : tree[0].children) children.push_back(child.name);
    EXPECT_EQ(children, (std::vector<std::string>{"B0", "B1", "\u0394t"}));
    EXPECT_EQ(SeriesKey::from_node(tree[0].children[2].id),
              SeriesKey::delay_of(NodeId::signal(0x1A0, 0)));
    ASSERT_EQ(tree[1].children.size(), 1u) << "no bytes, a delay all the same";
    for (const char* filter : {"1a0", "0x1A0", "1A0"}) {
        const auto shown = visible_tree(tree, filter);
        ASSERT_EQ(shown.size(), 1u) << filter;
        EXPECT_EQ(shown[0].message, &tree[0]);
    }
}

TEST(BuildTree, SignalNodesCarryNamesUnitsAndIds) {
    trovo::DataSet set;
    add_metadata(set, 0x123, {{"First", "rpm"}, {"Second", ""}, {"Third", "\xC2\xB0""C"}});
    add_metadata(set, 0x98FEF100, {{"Only", ""}});
    name(set, 0x98FEF100, "Ext");
    const auto tree = build_tree(set);
    ASSERT_EQ(tree.size(), 2u);
    ASSERT_EQ(tree[0].children.size(), 3u);
    EXPECT_EQ(tree[0].id.raw(), 0x123u);
    EXPECT_EQ(tree[0].children[0].name, "First");
    EXPECT_EQ(tree[0].children[2].name, "Third");
    EXPECT_EQ(tree[0].children[2].id.raw(), 0x8000000001230002u);
    EXPECT_EQ(tree[0].children[0].unit, "rpm");
    EXPECT_EQ(tree[0].children[1].unit, "");
    EXPECT_EQ(tree[0].children[2].unit, "\xC2\xB0""C");
    ASSERT_EQ(tree[1].children.size(), 1u);
    EXPECT_EQ(tree[1].children[0].id.raw(), 0x800098FEF1000000u);
    EXPECT_EQ(tree[1].label, "0x98FEF100  Ext");
    EXPECT_EQ(tree[1].name, "Ext");
}

// A J1939 group filed once per source: labelled with its name and source (and the node at that
// address), found by its parameter group number in decimal or hex and by its identifier.
TEST(BuildTree, J1939MessagesPerSourceFoundByParameterGroup) {
    trovo::DataSet set;
    for (std::uint32_t key : {0x8CF00400u, 0x8CF00421u, 0x300u})
        add_metadata(set, key, {{"EngineSpeed", "rpm"}});
    set.metadata[0x8CF00400].name = "EEC1";
    set.metadata[0x8CF00400].j1939 = trovo::MessageMetadata::J1939Source{61444, 0x00, "Engine"};
    set.metadata[0x8CF00421].name = "EEC1";
    set.metadata[0x8CF00421].j1939 = trovo::MessageMetadata::J1939Source{61444, 0x21, ""};

    name(set, 0x300, "Body");
    const auto tree = build_tree(set);
    ASSERT_EQ(tree.size(), 3u);
    EXPECT_EQ(tree[1].label, "EEC1 \u00B7 SA 0x00 (Engine)");
    EXPECT_EQ(tree[2].label, "EEC1 \u00B7 SA 0x21");
    EXPECT_EQ(tree[2].name, "EEC1");
    EXPECT_NE(tree[1].details.find("PGN 61444 (0xF004)"), std::string::npos) << tree[1].details;

    const auto shown_messages = [&tree](const char* filter) {
        std::vector<std::string> names;
        for (const VisibleMessage& m : visible_tree(tree, filter))
            names.push_back(m.message->label);
        return names;
    };
    for (const char* filter : {"61444", "F004", "pgn 61444", "0x8CF004"}) {
        SCOPED_TRACE(filter);
        const auto found = shown_messages(filter);
        ASSERT_EQ(found.size(), 2u);
        EXPECT_EQ(found[0], tree[1].label);
    }
    EXPECT_EQ(shown_messages("SA 0x21"), std::vector<std::string>{tree[2].label});
}

}  // namespace
}  // namespace trovoplotter
