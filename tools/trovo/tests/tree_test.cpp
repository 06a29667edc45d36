// `trovo tree` run as a process: the visible tree with node ids for a filter.
#include "log_fixture.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace {

using namespace trovo_cli_testing;

TEST(Tree, PrintsTheVisibleTreeForAFilter) {
    const Fixture& f = fixture();
    // A message's node id is its key. A signal's id has the top bit set, the key shifted left by
    // 16 and the signal's index in the low bits: for Temp, index 1 under 0x100, that is
    // 0x8000000000000000 | 0x1000000 | 1.
    const std::string engine = "0x100  Engine\t0x100\n";
    const std::string rpm = "  Rpm\t0x8000000001000000\n";
    const std::string temp = "  Temp\t0x8000000001000001\n";
    const std::string ext = "0x80000200  Ext\t0x80000200\n  Flag\t0x8000800002000000\n";
    // The filter is a list so that a case can leave the argument out altogether. "tmp" is no
    // substring of Temp, so matching may skip letters, and "ENGINE" shows that case is ignored. A
    // label that matches brings all its signals along.
    struct Case {
        std::vector<std::string> filter;
        std::string expected;
    } const cases[] = {
        {{}, engine + rpm + temp + ext},  // Silent has no frames, so no node
        {{""}, engine + rpm + temp + ext},
        {{" \t "}, engine + rpm + temp + ext},
        {{"0x8"}, ext},             // the label's identifier can be searched
        {{"tmp"}, engine + temp},   // only the matching signal of a non-matching label
        {{"ENGINE"}, engine + rpm + temp},
        {{"zz"}, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"tree", f.dbc, f.asc};
        args.insert(args.end(), c.filter.begin(), c.filter.end());
        const ProcessRun run = run_trovo(args);
        const std::string what = c.filter.empty() ? std::string("(no filter)") : c.filter[0];
        // A filter that matches nothing is still a success, with empty output.
        EXPECT_EQ(run.status, 0) << what << run.err;
        EXPECT_EQ(run.out, c.expected) << what;
    }
}

TEST(Tree, BadUsageAndBadFiles) {
    const Fixture& f = fixture();
    // Status 2 stands for a wrong number of arguments, 1 for a file that cannot be read.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
    } const cases[] = {
        {"missing log", {f.dbc}, 2},
        {"too many arguments", {f.dbc, f.asc, "a", "b"}, 2},
        {"missing file", {f.dbc, f.asc + ".missing"}, 1},
        {"database that cannot be read", {f.dbc + ".missing.dbc", f.asc}, 1},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"tree"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProcessRun run = run_trovo(args);
        EXPECT_EQ(run.status, c.status) << c.what;
        // Standard output stays empty on failure, so a script never takes part of a tree for a
        // result.
        EXPECT_EQ(run.out, "") << c.what;
        EXPECT_FALSE(run.err.empty()) << c.what;
    }
}

TEST(Tree, DemoLogSignalIdsBelongToTheirMessage) {
    if (!demo_available()) GTEST_SKIP() << "examples/demo.asc not there yet";
    const std::string dir = TROVO_EXAMPLES_DIR;
    const ProcessRun run = run_trovo({"tree", dir + "/demo.dbc", dir + "/demo.asc"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto lines = lines_of(run.out);
    ASSERT_FALSE(lines.empty());
    std::uint64_t message = 0;
    std::uint64_t previous_message = 0;
    std::uint64_t next_index = 0;
    bool first = true;
    bool unknown_listed = false;
    for (const std::string& line : lines) {
        // Identifiers no database describes come last, under a heading of their own.
        if (line == "Unknown identifiers") {
            // The lines under this heading are not checked.
            unknown_listed = true;
            break;
        }
        const std::size_t tab = line.rfind('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        ASSERT_EQ(line.compare(tab + 1, 2, "0x"), 0) << line;
        const std::uint64_t id = std::strtoull(line.c_str() + tab + 3, nullptr, 16);
        if (line.rfind("  ", 0) == 0) {
            // Indices must run from 0 without gaps under each message, so a signal that is out of
            // order or listed below the wrong message fails here.
            EXPECT_EQ(id, 0x8000000000000000ull | (message << 16) | next_index++) << line;
        } else {
            message = id;
            // The first message has no predecessor to compare with.
            if (!first) {
                EXPECT_GT(message, previous_message) << line;  // ascending keys
            }
            previous_message = message;
            first = false;
            next_index = 0;
            // The label has to repeat the id's own text followed by two spaces, as in "0x100
            // Engine" with the id 0x100.
            EXPECT_EQ(line.rfind(line.substr(tab + 1) + "  ", 0), 0u) << "label starts with the key: " << line;
        }
    }
    EXPECT_TRUE(unknown_listed) << "the demo log has identifiers the DBC does not describe";
}

}  // namespace
