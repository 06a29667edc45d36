// J1939 from the command line: a database that does not mark its messages J1939 needs --j1939;
// decode reports the groups matched per source and the transport sessions, every announced
// session ending either put together or dropped; export names a source with Message@SA.
#include "log_fixture.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using nlohmann::json;
using trovo_cli_testing::ProcessRun;
using trovo_cli_testing::run_trovo;
using trovo_cli_testing::shell_quoted;

// A 40-byte group that only arrives by transport protocol; marked ExtendedCAN, not J1939PG.
const fs::path unmarked_dbc = fs::path(TROVO_CORPUS_DIR) / "j1939" / "tp_j1939.dbc";
const fs::path demo_dbc = fs::path(TROVO_EXAMPLES_DIR) / "demo_j1939.dbc";

// gen_asc --j1939 traffic for `dbc` as a candump log, written once per database and process.
std::string generated_log(const fs::path& dbc, const char* name) {
    const fs::path out =
        fs::path(::testing::TempDir()) /
        ("trovo_j1939_" + std::string(name) + "_" + std::to_string(::getpid()) + ".log");
    // The path is the only thing checked, so `name` has to differ between databases: the same name
    // with another `dbc` would hand back the first one's log. The process id keeps test processes
    // running side by side from writing the same file.
    if (fs::exists(out)) return out.string();
    const std::string command =
        std::string(GEN_ASC_BINARY) + " --dbc " + shell_quoted(dbc.string()) +
        " --duration 40 --seed 5 --j1939 --format candump -o " + shell_quoted(out.string());
    // An empty string tells the caller that the generator failed; both tests assert on it before
    // they run trovo.
    return std::system(command.c_str()) == 0 ? out.string() : std::string();
}

// TP.CM frames that open a session (RTS or BAM) in a candump log.
std::size_t announcements(const std::string& log) {
    std::ifstream in(log);
    std::size_t count = 0;
    for (std::string line; std::getline(in, line);) {
        const std::size_t hash = line.find('#');
        // The eight hex digits of an extended identifier end right before the '#', so the two
        // digits starting six back are its third and fourth. In 18ECFF21#20... they read EC, the
        // transport protocol's connection management.
        if (hash < 8 || line.compare(hash - 6, 2, "EC") != 0) continue;
        const std::string control = line.substr(hash + 1, 2);
        // The first data byte is the control byte: 10 is RTS and 20 is BAM. Replies and aborts
        // travel under the same EC identifier and must not count as new sessions.
        count += control == "10" || control == "20";
    }
    return count;
}

// GTEST_SKIP returns from the enclosing function, so this works only directly in a test body. The
// caller's semicolon ends the streamed message.
#define SKIP_WITHOUT_CORPUS()      \
    if (!fs::exists(unmarked_dbc)) \
    GTEST_SKIP() << unmarked_dbc << " is absent; J1939 corpus not checked"

TEST(J1939Command, DecodeReportsGroupsPerSourceAndEverySession) {
    SKIP_WITHOUT_CORPUS();
    struct Case {
        const char* what;
        fs::path dbc;
        std::vector<std::string> flags;
        std::size_t groups;  // matched per source; 0: no J1939 report at all
    } const cases[] = {
        {"unmarked, read plainly", unmarked_dbc, {"--default-attributes"}, 0},
        {"unmarked, --j1939", unmarked_dbc, {"--default-attributes", "--j1939"}, 3},
        {"marked J1939PG", demo_dbc, {}, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first two cases share one log through the same file stem, so only the flags can
        // explain their different results.
        const std::string log = generated_log(c.dbc, c.dbc.stem().c_str());
        ASSERT_FALSE(log.empty());
        std::vector<std::string> args = {"decode", c.dbc.string(), log};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        const ProcessRun run = run_trovo(args);
        ASSERT_EQ(run.status, 0) << run.err;
        const json summary = json::parse(run.out);
        // A plain reading has to leave the key out altogether, not report an empty section.
        if (c.groups == 0) {
            EXPECT_FALSE(summary.contains("j1939"));
            continue;
        }
        const json& j1939 = summary.at("j1939");
        ASSERT_EQ(j1939.at("groups").size(), c.groups);
        std::size_t put_together = 0;
        for (const json& group : j1939.at("groups")) {
            // Only these groups' frames are set against the completed sessions below, one frame
            // for each session; frames of other groups would upset that balance.
            if (group.at("message") == "EC1" || group.at("message") == "DM1" ||
                group.at("message") == "PropA") {
                put_together += group.at("frames").get<std::size_t>();
            }
        }
        const json& t = j1939.at("transport");
        // Every way a session can fail. Added to the completed ones they must equal the
        // announcements counted straight from the log, so a session that vanished or was counted
        // twice shows up.
        const std::size_t dropped =
            t.at("aborted").get<std::size_t>() + t.at("timed_out").get<std::size_t>() +
            t.at("lost_packet").get<std::size_t>() + t.at("out_of_order").get<std::size_t>() +
            t.at("interrupted").get<std::size_t>();
        EXPECT_EQ(t.at("complete").get<std::size_t>(), put_together);
        EXPECT_EQ(t.at("complete").get<std::size_t>() + dropped, announcements(log));
        // One broken in eight means about seven complete for each dropped, so a factor of four
        // leaves room for chance: of 80 sessions, 70 complete against 10 dropped passes as 70 >
        // 40.
        EXPECT_GT(t.at("complete").get<std::size_t>(), 4 * dropped)
            << "about one session in eight is broken";
        // Without failures of these kinds in the log, the balance above would hold without testing
        // them. Timeouts and interruptions enter the sum but need not occur.
        for (const char* kind : {"aborted", "lost_packet", "out_of_order"})
            EXPECT_GT(t.at(kind), 0) << kind;
        EXPECT_NE(run.err.find("J1939 transport protocol: "), std::string::npos)
            << "the note on standard error";
    }
}

TEST(J1939Command, ExportNamesTheSource) {
    SKIP_WITHOUT_CORPUS();
    // The same name as the file stem used by the decode test, so a run of both in one process
    // generates this log once.
    const std::string log = generated_log(unmarked_dbc, "tp_j1939");
    ASSERT_FALSE(log.empty());
    const std::string signal = ".EngineSpeedAtPoint5";
    // 0x21 is 2 * 16 + 1 = 33, so the first two cases name one source in two spellings.
    struct Case {
        const char* what;
        std::string argument;
        bool j1939;
        int status;
        const char* says;  // on standard error when it fails
    } const cases[] = {
        {"the source in hex", "EC1@0x21" + signal, true, 0, ""},
        {"the source in decimal", "EC1@33" + signal, true, 0, ""},
        {"several sources, none named", "EC1" + signal, true, 1,
         "comes from 3 sources; name one: EC1@0x00 EC1@0x21 EC1@0x47"},
        {"a source that sent nothing", "EC1@0x05" + signal, true, 1,
         "no frames of 'EC1' from source 0x05"},
        {"a source without --j1939", "EC1@0x21" + signal, false, 1, "was not read as J1939"},
    };
    std::string first_output;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"export", unmarked_dbc.string(), log, c.argument,
                                         "--default-attributes"};
        if (c.j1939) args.push_back("--j1939");
        const ProcessRun run = run_trovo(args);
        EXPECT_EQ(run.status, c.status) << run.err;
        if (c.status != 0) {
            EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
            continue;
        }
        // Both spellings name the same series: only the name in the first column differs.
        std::string values;
        std::istringstream rows(run.out);
        // Keeps each row from its first comma on, which drops the series name that carries the
        // spelling of the source.
        for (std::string row; std::getline(rows, row);) values += row.substr(row.find(',')) + "\n";
        // Two exports without samples would also compare equal, so there has to be real output
        // first.
        EXPECT_GT(values.size(), 200u) << run.out;
        // The first successful case sets the reference and matches itself; the second one makes
        // the comparison count.
        if (first_output.empty()) first_output = values;
        EXPECT_EQ(values, first_output);
    }
}

}  // namespace
