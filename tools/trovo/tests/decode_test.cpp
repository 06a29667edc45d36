// The decode command, run as the built binary.
#include "log_fixture.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using trovo_cli_testing::ProcessRun;
using trovo_cli_testing::run_trovo;

// Runs the built binary's decode command through run_trovo and checks its exit status, standard
// output and standard error. The tests of good logs parse standard output as one JSON document,
// while the failure table requires it to be empty. Logs written here lie in the system's temporary
// directory with the process id in their names, so test processes running at once do not overwrite
// each other's files.
const std::string examples = TROVO_EXAMPLES_DIR;

TEST(DecodeCommand, NamesTheFormatItRead) {
    const fs::path dir = fs::temp_directory_path() / ("trovo_formats_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"candump", "(1678828360.100000) can0 123#1020\n"},
        {"asc", "date Tue Mar 14 09:12:40.000 pm 2023\nbase hex  timestamps absolute\n 0.1 1 123 Rx d 1 01\n"},
        {"trc", ";$FILEVERSION=2.1\r\n;$COLUMNS=N,O,T,B,I,d,R,L,D\r\n  1  1.5 DT 1 0123 Rx - 0\r\n"},
    };
    for (const auto& [format, content] : cases) {
        const fs::path log = dir / "drive.log";  // the name says nothing of the format
        // The temporary stream is destroyed at the end of the statement, so the file is complete
        // before the binary opens it. Binary mode keeps the \r\n of the trc case as written, and
        // each round replaces the content of the round before.
        std::ofstream(log, std::ios::binary) << content;
        const ProcessRun run = run_trovo({"decode", examples + "/demo.dbc", log.string()});
        // ASSERT leaves the test here, because parsing the output of a failed run as JSON would
        // throw and hide the message in run.err.
        ASSERT_EQ(run.status, 0) << run.err;
        const auto json = nlohmann::json::parse(run.out);
        EXPECT_EQ(json["format"], format);
        EXPECT_FALSE(json["format_reason"].get<std::string>().empty());
    }
    fs::remove_all(dir);
}

TEST(DecodeCommand, SummarisesTheDemoLog) {
    const ProcessRun run = run_trovo({"decode", examples + "/demo.dbc", examples + "/demo.asc"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["format"], "asc-decimal");
    // The log's date line says 09:12:40 pm, so the hour becomes 9 + 12 = 21.
    EXPECT_EQ(json["start_time"], "2023-03-14T21:12:40");
    EXPECT_GE(json["threads"].get<int>(), 1);
    // Only the relation between the three numbers is checked, so no particular page size is
    // assumed.
    EXPECT_EQ(json["chunk_size"].get<std::size_t>(),
              json["pages_per_thread"].get<std::size_t>() * json["page_size"].get<std::size_t>());

    std::pair<std::uint64_t, int> previous{0, -1};
    std::uint64_t frames = 0;
    bool first = true, unknown_listed = false;
    for (const auto& m : json["messages"]) {
        const std::uint64_t key = m["key"];
        // By identifier, then by channel for one filed per channel.
        const std::pair<std::uint64_t, int> position{
            key, m.contains("channel") ? m["channel"].get<int>() : -1};
        if (!first) {
            // Pairs compare by key and then by channel, as in (291, 1) < (291, 2) < (292, -1). The
            // comparison is strict, so the same key and channel listed twice fails too.
            EXPECT_LT(previous, position);
        }
        first = false;
        previous = position;
        EXPECT_GT(m["frames"].get<std::uint64_t>(), 0u);
        frames += m["frames"].get<std::uint64_t>();
        if (!m["known"].get<bool>()) {
            unknown_listed = true;
            EXPECT_NE(std::find(json["unknown_ids"].begin(), json["unknown_ids"].end(), m["key"]),
                      json["unknown_ids"].end());
        }
    }
    // Without an unknown message in the log, the check against unknown_ids in the loop would never
    // have run.
    EXPECT_TRUE(unknown_listed);
    EXPECT_GT(frames, 1000u);
    // Extended messages are filed with bit 31 set and are known to the DBC.
    bool extended_known = false;
    for (const auto& m : json["messages"]) {
        // 2566852631 is 0x98FF1017; without bit 31 that is the 29-bit identifier 0x18FF1017. The
        // flag stays false if the key is not listed, so this covers both presence and being known.
        if (m["key"].get<std::uint64_t>() == 2566852631u) extended_known = m["known"].get<bool>();
    }
    EXPECT_TRUE(extended_known);
    for (const auto& e : json["error_frames"]) EXPECT_TRUE(e.contains("ecc") && e.contains("time"));
    // Header and trigger block lines are reported, not fatal.
    EXPECT_NE(run.err.find("Couldn't parse line: 'date Tue Mar 14 09:12:40 pm 2023\r'"), std::string::npos);
}

TEST(DecodeCommand, Failures) {
    const fs::path lf_log = fs::temp_directory_path() / ("trovo_lf_" + std::to_string(::getpid()) + ".asc");
    std::ofstream(lf_log) << "date Tue Mar 14 09:12:40 pm 2023\n1.0 1 291 Rx D 0\n";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;  // part of stderr
    };
    // A zip file: its NUL bytes must not cut the message short where it is printed.
    const fs::path mdf_log =
        fs::temp_directory_path() / ("trovo_zip_" + std::to_string(::getpid()) + ".log");
    // The length is given because a string built from the bare literal would end at the first NUL:
    // 2 letters, 2 control bytes, 4 NULs and "zip" make 11.
    std::ofstream(mdf_log, std::ios::binary) << std::string("PK\x03\x04\0\0\0\0zip", 11) + "\n";
    // Status 1 goes with a file that cannot be used, status 2 with a wrong set of arguments.
    const std::vector<Case> cases = {
        {{"decode", examples + "/demo.dbc", lf_log.string()}, 1, "carriage return"},
        {{"decode", examples + "/demo.dbc", mdf_log.string()},
         1,
         "is not a log format this program reads (Vector ASC or BLF, MF4, PEAK trace, candump -l, "
         "or the decimal ASC dialect); its first line starts "
         "'PK\\x03\\x04\\x00\\x00\\x00\\x00zip'\n"},
        {{"decode", examples + "/demo.dbc", "/nonexistent/log.asc"}, 1, "/nonexistent/log.asc"},
        {{"decode", examples + "/demo.asc", examples + "/demo.asc"}, 2, "usage"},  // two logs
        {{"decode", "/nonexistent/bus.dbc", examples + "/demo.asc"}, 1, "/nonexistent/bus.dbc"},
        {{"decode", examples + "/demo.dbc"}, 2, "usage"},
        {{"decode", "a", "b", "c"}, 2, "usage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const ProcessRun run = run_trovo(c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
    // Both files are removed only after the loop, since the cases open them by path.
    fs::remove(lf_log);
    fs::remove(mdf_log);
}

}  // namespace
