// The signal tree: ordering by key, labels with DBC names, node ids.
#include <trovoplotter/core/testing/model_fixture.hpp>

#include <trovoplotter/core/tree/tree.hpp>
#include <trovoplotter/core/tree/tree_filter.hpp>

#include <gtest/gtest.h>

namespace trovoplotter {
namespace {

using testing::add_metadata;

dbc::Message dbc_message(std::string name, std::uint32_t id, bool extended) {
    dbc::Message message;
    message.name = std::move(name);
    message.id = id;
    message.extended = extended;
    return message;
}

TEST(BuildTree, EmptyMetadataGivesEmptyTree) {
    dbc::Database database;
    database.messages.push_back(dbc_message("Engine", 0x100, false));
    trovo::DataSet set;
    set.unknown_ids.insert(0x100);
    EXPECT_TRUE(build_tree(database, set).empty());
}

TEST(BuildTree, OrdersByUnsignedKeyAndLabelsWithDbcNames) {
    dbc::Database database;
    database.messages = {
        dbc_message("Std100", 0x100, false),        dbc_message("Ext100", 0x100, true),
        dbc_message("EEC1", 0x18FEF100, true),      dbc_message("Body", 0x300, false),
        dbc_message("BodyDuplicate", 0x300, false), dbc_message("EngineData", 0x123, false),
    };
    trovo::DataSet set;
    for (std::uint32_t key : {0x300u, 0x98FEF100u, 0x100u, 0x80000100u, 0x123u, 0x7FFu}) {
        add_metadata(set, key, {{"A", ""}, {"B", ""}, {"C", ""}});
    }
    set.metadata[0x7FF].signals.clear();

    const auto tree = build_tree(database, set);
    struct Expected {
        std::uint64_t id;
        const char* label;
    } const expected[] = {
        {0x100, "0x100  Std100"},
        {0x123, "0x123  EngineData"},
        {0x300, "0x300  Body"},  // the first of two messages with this identifier
        {0x7FF, "0x7FF  ?"},     // metadata from a DBC loaded earlier
        {0x80000100, "0x80000100  Ext100"},
        {0x98FEF100, "0x98FEF100  EEC1"},
    };
    ASSERT_EQ(tree.size(), std::size(expected));
    for (std::size_t i = 0; i < tree.size(); ++i) {
        EXPECT_EQ(tree[i].id.raw(), expected[i].id) << i;
        EXPECT_EQ(tree[i].label, expected[i].label) << i;
        EXPECT_TRUE(tree[i].label.ends_with("  " + tree[i].name)) << i;
    }
    EXPECT_TRUE(tree[3].children.empty());
}

TEST(BuildTree, SignalNodesCarryNamesUnitsAndIds) {
    dbc::Database database;
    trovo::DataSet set;
    add_metadata(set, 0x123, {{"First", "rpm"}, {"Second", ""}, {"Third", "\xC2\xB0""C"}});
    add_metadata(set, 0x98FEF100, {{"Only", ""}});
    const auto tree = build_tree(database, set);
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
    EXPECT_EQ(tree[1].label, "0x98FEF100  ?");
    EXPECT_EQ(tree[1].name, "?");
}

// A J1939 group filed once per source: labelled with its name and source (and the node at that
// address), found by its parameter group number in decimal or hex and by its identifier.
TEST(BuildTree, J1939MessagesPerSourceFoundByParameterGroup) {
    dbc::Database database;
    database.messages = {dbc_message("EEC1", 0x0CF00400, true), dbc_message("Body", 0x300, false)};
    trovo::DataSet set;
    for (std::uint32_t key : {0x8CF00400u, 0x8CF00421u, 0x300u})
        add_metadata(set, key, {{"EngineSpeed", "rpm"}});
    set.metadata[0x8CF00400].name = "EEC1";
    set.metadata[0x8CF00400].j1939 = trovo::MessageMetadata::J1939Source{61444, 0x00, "Engine"};
    set.metadata[0x8CF00421].name = "EEC1";
    set.metadata[0x8CF00421].j1939 = trovo::MessageMetadata::J1939Source{61444, 0x21, ""};

    const auto tree = build_tree(database, set);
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
