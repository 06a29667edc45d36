// trovo frames: the frames of a log as CSV, checked against python-can's readers (Debian's
// python3-can, written by others) on logs of every format it reads, written by gen_asc and by
// python-can itself; the identifier filter; bad usage and unreadable logs.
#include "log_fixture.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace trovo_cli_testing;
namespace fs = std::filesystem;

const std::string header = "time,channel,id,flags,length,data";
const std::string script = "/usr/bin/python3 " TROVO_CLI_TESTS_DIR "/python_can_frames.py";

struct Row {
    double time = 0.0;
    std::string time_text;
    std::string rest;  // channel,id,flags,length,data
    std::string id;
    std::string flags;
    std::size_t length = 0;
};

std::vector<Row> rows_of(const std::string& csv) {
    std::vector<std::string> lines = lines_of(csv);
    EXPECT_FALSE(lines.empty());
    if (lines.empty()) return {};
    EXPECT_EQ(lines.front(), header);
    std::vector<Row> rows;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> fields(1);
        for (const char c : lines[i]) {
            if (c == ',')
                fields.emplace_back();
            else
                fields.back() += c;
        }
        EXPECT_EQ(fields.size(), 6u) << lines[i];
        if (fields.size() != 6) continue;
        Row row;
        row.time_text = fields[0];
        row.time = std::strtod(fields[0].c_str(), nullptr);
        row.rest = lines[i].substr(fields[0].size() + 1);
        row.id = fields[2];
        row.flags = fields[3];
        row.length = std::strtoul(fields[4].c_str(), nullptr, 10);
        EXPECT_EQ(fields[5].size(), 2 * row.length) << lines[i];
        rows.push_back(std::move(row));
    }
    return rows;
}

// Where a row goes among rows of the same time: by identifier, extended after standard, error
// frames last.
std::uint64_t rank_of(const std::string& id) {
    if (id == "error") return std::uint64_t{1} << 33;
    const std::uint64_t value = std::strtoull(id.c_str(), nullptr, 16);
    return id.ends_with('x') ? (value | 0x80000000u) : value;
}

void expect_time_order(const std::vector<Row>& rows) {
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const Row& a = rows[i - 1];
        const Row& b = rows[i];
        ASSERT_TRUE(a.time < b.time || (a.time == b.time && rank_of(a.id) <= rank_of(b.id)))
            << "row " << i << ": " << a.time_text << "," << a.rest << " before " << b.time_text
            << "," << b.rest;
    }
}

// Frame for frame, per identifier (and the error frames): every column the same, the time
// exactly or within `tolerance` where python-can computes it in a way that rounds (BLF's
// absolute times, candump's differences, TRC's milliseconds).
void expect_same_frames(const std::vector<Row>& ours, const std::vector<Row>& theirs,
                        double tolerance) {
    std::map<std::string, std::vector<const Row*>> ours_by_id, theirs_by_id;
    for (const Row& row : ours) ours_by_id[row.id].push_back(&row);
    for (const Row& row : theirs) theirs_by_id[row.id].push_back(&row);
    ASSERT_EQ(ours.size(), theirs.size());
    ASSERT_EQ(ours_by_id.size(), theirs_by_id.size());
    for (const auto& [id, rows] : ours_by_id) {
        SCOPED_TRACE("id " + id);
        const std::vector<const Row*>& other = theirs_by_id[id];
        ASSERT_EQ(rows.size(), other.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            ASSERT_EQ(rows[i]->rest, other[i]->rest)
                << "frame " << i << " at " << rows[i]->time_text;
            if (tolerance == 0.0) {
                ASSERT_EQ(rows[i]->time, other[i]->time) << "frame " << i;
            } else {
                ASSERT_NEAR(rows[i]->time, other[i]->time, tolerance) << "frame " << i;
            }
        }
    }
}

TEST(Frames, AgreeWithPythonCanInEveryFormat) {
    if (!python_has("can")) GTEST_SKIP() << "python3-can missing";
    const fs::path dir = temporary_dir("trovo_frames");
    const std::string demo_dbc = std::string(TROVO_EXAMPLES_DIR) + "/demo.dbc";
    struct Case {
        std::string format;
        std::string log;
        double tolerance;
    };
    std::vector<Case> cases;
    // gen_asc's logs of the demo's traffic with CAN FD frames of up to 64 bytes, extended
    // identifiers and error frames, in every format python-can reads...
    for (const std::string format : {"asc", "blf", "trc", "candump"}) {
        const std::string log = (dir / ("gen_asc." + format)).string();
        const std::string command = std::string(GEN_ASC_BINARY) + " --dbc " +
                                    shell_quoted(demo_dbc) +
                                    " --duration 20 --max-rate 50 --seed 5 --fd --format " +
                                    format + " -o " + shell_quoted(log);
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        cases.push_back({format, log, format == "asc" ? 0.0 : 1e-6});
    }
    // ...and the same frames written by python-can's own writers.
    for (const std::string format : {"asc", "blf", "trc", "candump"}) {
        const std::string log = (dir / ("python_can." + format)).string();
        output_of(script + " write asc " + shell_quoted(cases[0].log) + " " + format + " " +
                  shell_quoted(log) + " 2>/dev/null");
        cases.push_back({format, log, format == "asc" ? 0.0 : 1e-6});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        const ProcessRun run = run_trovo({"frames", c.log});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        std::vector<Row> ours = rows_of(run.out);
        expect_time_order(ours);
        // Times as trovo export writes them: the shortest text std::to_chars gives.
        for (const Row& row : ours) {
            char shortest[32];
            const auto end = std::to_chars(shortest, shortest + sizeof shortest, row.time).ptr;
            ASSERT_EQ(row.time_text, std::string(shortest, end));
        }
        std::size_t long_fd = 0, extended = 0, errors = 0;
        for (const Row& row : ours) {
            long_fd += row.flags.starts_with("FD") && row.length > 8 ? 1 : 0;
            extended += row.id.ends_with('x') ? 1 : 0;
            errors += row.id == "error" ? 1 : 0;
        }
        EXPECT_GT(extended, 1000u);
        // python-can's TRC writer writes neither CAN FD frames nor error frames.
        if (c.log.find("python_can.trc") == std::string::npos) {
            EXPECT_GT(long_fd, 150u);
            EXPECT_GT(errors, 0u);
        }
        if (c.format == "trc") {
            // Debian's python-can 4.1 reads only the classic data records (DT) of a trace.
            std::erase_if(ours,
                          [](const Row& row) { return !row.flags.empty() || row.id == "error"; });
        }
        const std::string theirs =
            output_of(script + " csv " + c.format + " " + shell_quoted(c.log) + " 2>/dev/null");
        expect_same_frames(ours, rows_of(theirs), c.tolerance);
    }
    fs::remove_all(dir);
}

// Vector ASC with frames of equal time in another order than trovo's, an error frame among them,
// CAN FD frames with each flag, a remote frame (not stored) and a time that prints in exponent
// form.
constexpr const char* small_asc =
    "date Mon Jan 1 12:00:00.000 pm 2024\n"
    "base hex  timestamps absolute\n"
    "internal events logged\n"
    "Begin Triggerblock Mon Jan 1 12:00:00.000 pm 2024\n"
    "   0.000000 Start of measurement\n"
    "   0.000010 1  002             Rx   d 1 AA\n"
    "   0.100000 1  7FF             Rx   d 2 01 02\n"
    "   0.100000 2  18FEF100x       Rx   d 1 FF\n"
    "   0.100000 1  ErrorFrame\n"
    "   0.100000 1  001             Rx   d 0\n"
    "   0.200000 CANFD   1 Rx        123                                   1 0 9 12 00 01 02 03 04 "
    "05 06 07 08 09 0A 0B   0    0   1000    0 0 0 0 0\n"
    "   0.300000 CANFD   2 Rx        1234567x                              0 1 8 8 11 22 33 44 55 "
    "66 77 88   0    0   1000    0 0 0 0 0\n"
    "   0.400000 1  100             Rx   r\n"
    "   0.500000 1  7FF             Rx   d 1 03\n"
    "End TriggerBlock\n";

constexpr const char* small_csv =
    "time,channel,id,flags,length,data\n"
    "1e-05,1,002,,1,AA\n"
    "0.1,1,001,,0,\n"
    "0.1,1,7FF,,2,0102\n"
    "0.1,2,18FEF100x,,1,FF\n"
    "0.1,1,error,,0,\n"
    "0.2,1,123,FD BRS,12,000102030405060708090A0B\n"
    "0.3,2,01234567x,FD ESI,8,1122334455667788\n"
    "0.5,1,7FF,,1,03\n";

TEST(Frames, PrintsEveryColumnAsDocumented) {
    const fs::path dir = temporary_dir("trovo_frames_small");
    const std::string log = (dir / "small.asc").string();
    std::ofstream(log, std::ios::binary) << small_asc;
    const ProcessRun run = run_trovo({"frames", log});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, small_csv);
    if (python_has("can")) {
        EXPECT_EQ(output_of(script + " csv asc " + shell_quoted(log) + " 2>/dev/null"), small_csv);
    }

    // Identifiers in hex with or without 0x; extended ones by a trailing x or by their value.
    // Error frames belong to no identifier and go.
    const ProcessRun some = run_trovo({"frames", log, "7ff", "0x18FEF100x", "1234567"});
    ASSERT_EQ(some.status, 0) << some.err;
    EXPECT_EQ(some.out,
              "time,channel,id,flags,length,data\n"
              "0.1,1,7FF,,2,0102\n"
              "0.1,2,18FEF100x,,1,FF\n"
              "0.3,2,01234567x,FD ESI,8,1122334455667788\n"
              "0.5,1,7FF,,1,03\n");
    // A standard identifier is not its extended namesake.
    EXPECT_EQ(run_trovo({"frames", log, "2x", "0x555"}).out, std::string(header) + "\n");
    fs::remove_all(dir);
}

TEST(Frames, BadUsageAndUnreadableLogs) {
    const fs::path dir = temporary_dir("trovo_frames_bad");
    const std::string log = (dir / "small.asc").string();
    std::ofstream(log, std::ios::binary) << small_asc;
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"frames"},
                                               {"frames", log, "12G"},
                                               {"frames", log, "20000000"},
                                               {"frames", log, "0x"},
                                               {"frames", log, "x"},
                                               {"frames", log, "--default-attributes"}}) {
        const ProcessRun run = run_trovo(args);
        EXPECT_EQ(run.status, 2) << args.back();
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("frames LOG [ID...]"), std::string::npos) << run.err;
    }
    EXPECT_NE(run_trovo({"frames", log, "12G"}).err.find("'12G' is no CAN identifier"),
              std::string::npos);

    const std::string not_a_log = (dir / "notes.txt").string();
    std::ofstream(not_a_log, std::ios::binary) << "shopping list\n";
    for (const std::string& path : {(dir / "missing.blf").string(), not_a_log}) {
        const ProcessRun run = run_trovo({"frames", path});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.err.starts_with("Cannot decode \"" + path + "\": ")) << run.err;
    }
    fs::remove_all(dir);
}

}  // namespace
