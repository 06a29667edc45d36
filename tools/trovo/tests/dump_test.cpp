// `trovo dump` run as a process: JSON on stdout for a good file, exit codes 1 and 2 otherwise.
#include <nlohmann/json.hpp>

#include "log_fixture.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

using trovo_cli_testing::ProcessRun;
using trovo_cli_testing::run_trovo;

// Runs the binary's dump command on the demo database and on a small database written by a test,
// then parses standard output as JSON and compares chosen fields. Lookups by name go through
// find_named, which serves for the array of messages as well as for the signals inside one
// message. Failing runs are listed in a table with their exit status and a part of standard error.
const std::string demo_dbc = std::string(TROVO_EXAMPLES_DIR) + "/demo.dbc";

// Searches in order and returns the first match, or nullptr if there is none. The pointer leads
// into the given array, so the parsed document must outlive it; callers keep that document in a
// local variable. An item without a "name" makes at() throw.
const json* find_named(const json& array, const std::string& name) {
    for (const auto& item : array) {
        if (item.at("name") == name) return &item;
    }
    return nullptr;
}

TEST(Dump, DemoDatabase) {
    const ProcessRun run = run_trovo({"dump", demo_dbc});
    ASSERT_EQ(run.status, 0);
    const json doc = json::parse(run.out);

    const json& messages = doc.at("messages");
    // The size is asserted first because messages[0] below must exist: indexing a const array past
    // its end is undefined.
    ASSERT_EQ(messages.size(), 8u);
    EXPECT_EQ(messages[0].at("name"), "EngineData");
    EXPECT_EQ(messages[0].at("id"), 291);
    EXPECT_EQ(messages[0].at("extended"), false);

    const json* ccvs = find_named(messages, "CCVS1");
    ASSERT_NE(ccvs, nullptr);
    // The identifier is the plain 29-bit number; that it is an extended one is told by the
    // separate "extended" field, not by bit 31.
    EXPECT_EQ(ccvs->at("id"), 0x18FEF100);
    EXPECT_EQ(ccvs->at("extended"), true);
    EXPECT_EQ(ccvs->at("size"), 8);
    EXPECT_EQ(ccvs->at("transmitter"), "ECM");

    const json* temp = find_named(messages[0].at("signals"), "EngineTemp");
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->at("unit"), "\u00B0C");
    EXPECT_EQ(temp->at("value_type"), "signed");
    EXPECT_EQ(temp->at("byte_order"), "little_endian");
    EXPECT_EQ(temp->at("receivers"), json::array({"Dashboard"}));
    // A signal outside multiplexing has the key with a null value; were the key left out, at()
    // would throw.
    EXPECT_TRUE(temp->at("multiplexer").is_null());

    const json* speed = find_named(find_named(messages, "VehicleSpeed")->at("signals"), "Speed");
    EXPECT_EQ(speed->at("byte_order"), "big_endian");
    // For a big-endian signal a DBC gives the position of the most significant bit, and 7 is the
    // top bit of the first byte.
    EXPECT_EQ(speed->at("start_bit"), 7);

    const json& diag = find_named(messages, "Diagnostics")->at("signals");
    EXPECT_EQ(find_named(diag, "DiagPage")->at("multiplexer"), "M");
    // The extra parentheses are needed because braces do not protect their commas from the macro,
    // which would count them as argument separators.
    EXPECT_EQ(find_named(diag, "SensorTemp")->at("multiplexer"), (json{{"switch", 1}}));
    EXPECT_EQ(find_named(diag, "SensorTemp")->at("selected_by"),
              json::parse(R"({"multiplexor": "DiagPage", "multiplexor_index": 0, "values": [[1, 1]]})"));
    EXPECT_TRUE(find_named(diag, "DiagPage")->at("selected_by").is_null());

    const json& defaults = doc.at("attribute_defaults");
    EXPECT_EQ(defaults.at("Frequency"), (json{{"kind", "uint"}, {"value", 10}}));
    EXPECT_EQ(defaults.at("tv_scale"), (json{{"kind", "uint"}, {"value", 1}}));
    EXPECT_EQ(defaults.at("BusType"), (json{{"kind", "string"}, {"value", "CAN"}}));
}

// Nested multiplexing: the signal that is multiplexed and multiplexor shows both roles, and
// SG_MUL_VAL_ ranges decide over the indicator's value.
TEST(Dump, ExtendedMultiplexing) {
    const std::filesystem::path path =
        std::filesystem::path(::testing::TempDir()) / ("trovo_dump_mux_" + std::to_string(::getpid()) + ".dbc");
    std::ofstream(path, std::ios::binary) << "VERSION \"\"\n"
                                             "BO_ 100 Paged: 8 X\n"
                                             " SG_ Root M : 0|4@1+ (1,0) [0|15] \"\" X\n"
                                             " SG_ Sub m1M : 4|4@1+ (1,0) [0|15] \"\" X\n"
                                             " SG_ Leaf m2 : 8|8@1+ (1,0) [0|255] \"\" X\n"
                                             "SG_MUL_VAL_ 100 Sub Root 1-1;\n"
                                             "SG_MUL_VAL_ 100 Leaf Sub 2-3, 5-5;\n";
    const ProcessRun run = run_trovo({"dump", path.string()});
    // Removed before the first assertion, so a failing one leaves no file behind.
    std::filesystem::remove(path);
    ASSERT_EQ(run.status, 0) << run.err;
    const json doc = json::parse(run.out);
    const json& signals = doc.at("messages").at(0).at("signals");
    const json* sub = find_named(signals, "Sub");
    // The indicator "m1M" holds both roles: selected by value 1, and itself a multiplexor.
    EXPECT_EQ(sub->at("multiplexer"), (json{{"switch", 1}, {"multiplexor", true}}));
    EXPECT_EQ(sub->at("selected_by"),
              json::parse(R"({"multiplexor": "Root", "multiplexor_index": 0, "values": [[1, 1]]})"));
    // Leaf's own indicator is m2, yet the ranges 2-3 and 5-5 must come out as [2, 3] and [5, 5],
    // both ends included. Index 1 is Sub's place in the signal list, after Root at 0.
    EXPECT_EQ(find_named(signals, "Leaf")->at("selected_by"),
              json::parse(R"({"multiplexor": "Sub", "multiplexor_index": 1, "values": [[2, 3], [5, 5]]})"));
}

// The printed doubles read back to exactly the doubles the file's literals denote.
TEST(Dump, DoublesRoundTrip) {
    const ProcessRun run = run_trovo({"dump", demo_dbc});
    ASSERT_EQ(run.status, 0);
    const json doc = json::parse(run.out);
    // Returns a copy of the signal's object, since auto deduces a value from the dereferenced
    // pointer.
    const auto signal = [&](const char* message, const char* name) {
        return *find_named(find_named(doc.at("messages"), message)->at("signals"), name);
    };
    // Compared without tolerance: 0.00390625 is 1/256 and exact in binary, but 0.1 and 250.996 are
    // not, so they survive only if enough digits are printed.
    EXPECT_EQ(signal("CCVS1", "WheelBasedSpeed").at("factor").get<double>(), 0.00390625);
    EXPECT_EQ(signal("CCVS1", "WheelBasedSpeed").at("maximum").get<double>(), 250.996);
    EXPECT_EQ(signal("VehicleSpeed", "Acceleration").at("minimum").get<double>(), -32.768);
    EXPECT_EQ(signal("BatteryStatus", "Current").at("factor").get<double>(), 0.1);
    EXPECT_EQ(signal("BatteryStatus", "Current").at("minimum").get<double>(), -3276.8);
    EXPECT_EQ(signal("BatteryStatus", "BatteryTemp").at("offset").get<double>(), -40.0);
}

struct FailureCase {
    std::vector<std::string> args;
    int status;
    const char* message_part;
};

TEST(Dump, FailuresAndUsage) {
    // The first path cannot be opened, while /proc/self/status opens but holds no DBC text, so its
    // message must name the line and column where parsing stopped.
    const FailureCase cases[] = {
        {{"dump", "/nonexistent/file.dbc"}, 1, "/nonexistent/file.dbc: cannot open"},
        {{"dump", "/proc/self/status"}, 1, "/proc/self/status: line 1, column 1: expected a DBC keyword"},
        {{"dump"}, 2, "usage: trovo"},
        {{"dump", "a.dbc", "b.dbc"}, 2, "usage: trovo"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.args.back());
        const ProcessRun run = run_trovo(row.args);
        EXPECT_EQ(run.status, row.status);
        EXPECT_NE(run.err.find(row.message_part), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
}

}  // namespace
