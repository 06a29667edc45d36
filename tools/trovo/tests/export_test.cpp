// `trovo export` run as a process: CSV of value and delay series, and failures that print nothing
// on standard output.
#include "log_fixture.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace trovo_cli_testing;

// One line of trovo export's output, "signal,time,value", its three fields as printed.
struct CsvRow {
    // Kept as text so that times can be compared exactly as printed; tests that need numbers
    // convert them with strtod.
    std::string signal, time, value;
};

// Splits at the first two commas and leaves the rest to the value; a line with fewer than two
// commas gives nullopt. In "Ext.Flag,0.35,1" the commas are at 8 and 13, so the time is the 13 - 8
// - 1 = 4 characters from position 9.
std::optional<CsvRow> csv_row(const std::string& line) {
    const std::size_t first = line.find(',');
    if (first == std::string::npos) return std::nullopt;
    const std::size_t second = line.find(',', first + 1);
    if (second == std::string::npos) return std::nullopt;
    return CsvRow{line.substr(0, first), line.substr(first + 1, second - first - 1), line.substr(second + 1)};
}

TEST(Export, PrintsEverySeriesInArgumentOrder) {
    const Fixture& f = fixture();
    const ProcessRun run = run_trovo({"export", f.dbc, f.asc, "Ext.Flag", "Engine.Rpm", "Engine.Temp", "Engine.Temp:dt"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The whole text is compared, so order counts: Ext.Flag at 0.35 precedes Engine.Rpm at 0.1
    // because it was named first. Three frames give only two delay rows, each at the time of the
    // later frame, as the first frame has no predecessor.
    EXPECT_EQ(run.out,
              "signal,time,value\n"
              "Ext.Flag,0.35,1\n"
              "Engine.Rpm,0.1,-30\n"       // 100 * 0.1 - 40
              "Engine.Rpm,0.3,60\n"
              "Engine.Rpm,0.7,-40\n"
              "Engine.Temp,0.1,-56\n"      // big-endian signed 200
              "Engine.Temp,0.3,5\n"
              "Engine.Temp,0.7,0\n"
              "Engine.Temp:dt,0.3,0.19999999999999998\n"  // shortest text of 0.3 - 0.1
              "Engine.Temp:dt,0.7,0.39999999999999997\n");
}

TEST(Export, NumbersReadBackToTheSameDouble) {
    const Fixture& f = fixture();
    const ProcessRun run = run_trovo({"export", f.dbc, f.asc, "Engine.Rpm:dt"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto lines = lines_of(run.out);
    ASSERT_EQ(lines.size(), 3u);
    // The same double subtractions as in the delays, so the printed text must read back to exactly
    // these values and no tolerance is allowed.
    const double expected[] = {0.3 - 0.1, 0.7 - 0.3};
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string& line = lines[i + 1];
        const std::string value = line.substr(line.rfind(',') + 1);
        EXPECT_EQ(std::strtod(value.c_str(), nullptr), expected[i]) << line;
    }
}

TEST(Export, FailuresPrintAMessageAndNothingOnStdout) {
    const Fixture& f = fixture();
    // The rows leave out the command word, which the loop puts in front of their arguments.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        const char* message;  // part of standard error
    } const cases[] = {
        {"unknown signal",
         {f.dbc, f.asc, "Engine.Rpm", "Engine.Nope"},
         1,
         "no signal named 'Nope'"},
        {"unknown message", {f.dbc, f.asc, "Nope.Rpm"}, 1, "no message named 'Nope'"},
        {"message without frames",
         {f.dbc, f.asc, "Engine.Rpm", "Silent.Nothing"},
         1,
         "has no frames"},
        {"delay of a message without frames",
         {f.dbc, f.asc, "Silent.Nothing:dt"},
         1,
         "has no frames"},
        {"no dot", {f.dbc, f.asc, "EngineRpm"}, 1, "Message.Signal"},
        {"empty signal part", {f.dbc, f.asc, "Engine."}, 1, "Message.Signal"},
        {"missing log", {f.dbc, f.dbc + ".missing.asc", "Engine.Rpm"}, 1, ".missing.asc"},
        {"log that does not decode", {f.dbc, f.dbc + ".log", "Engine.Rpm"}, 1, "fixture.dbc.log"},
        {"database that cannot be read",
         {f.asc + ".dbc", f.asc, "Engine.Rpm"},
         1,
         "fixture.asc.dbc"},
        {"no signal argument", {f.dbc, f.asc}, 2, "usage"},
        {"no arguments", {}, 2, "usage"},
    };
    // Failures are labelled with c.what and not with the last argument, because the last row has
    // no arguments at all.
    for (const Case& c : cases) {
        std::vector<std::string> args = {"export"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProcessRun run = run_trovo(args);
        EXPECT_EQ(run.status, c.status) << c.what;
        // In the "Engine.Nope" row a valid signal comes first, so this also demands that no series
        // is printed before every argument has been resolved.
        EXPECT_EQ(run.out, "") << c.what;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
    }
}

TEST(Export, DemoLogExportsAValueAndADelaySeries) {
    if (!demo_available()) GTEST_SKIP() << "examples/demo.asc not there yet";
    const std::string dir = TROVO_EXAMPLES_DIR;
    const ProcessRun run = run_trovo({"export", dir + "/demo.dbc", dir + "/demo.asc", "EngineData.EngineSpeed",
                               "VehicleSpeed.Speed:dt"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto lines = lines_of(run.out);
    // More than two lines means the header and at least two rows, one for each requested series at
    // the least.
    ASSERT_GT(lines.size(), 2u);
    EXPECT_EQ(lines[0], "signal,time,value");
    std::size_t speed = 0, delay = 0;
    double previous_time = -1e300;
    std::string previous_signal;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::optional<CsvRow> row = csv_row(line);
        ASSERT_TRUE(row) << line;
        const std::string& signal = row->signal;
        const double time = std::strtod(row->time.c_str(), nullptr);
        // Time order holds only within one series. The next series starts again from its own first
        // frame, so times are not compared across a change of name.
        if (signal == previous_signal) {
            EXPECT_GE(time, previous_time) << line;  // frames in time order
        }
        previous_signal = signal;
        previous_time = time;
        if (signal == "EngineData.EngineSpeed") {
            ++speed;
        } else if (signal == "VehicleSpeed.Speed:dt") {
            ++delay;
            EXPECT_GE(std::strtod(row->value.c_str(), nullptr), 0.0) << line;
        } else {
            // A name that was not asked for is recorded as a failure, but the loop goes on and
            // shows the other bad lines too.
            ADD_FAILURE() << line;
        }
    }
    // Without these counts, an output lacking one of the two series would pass the loop.
    EXPECT_GT(speed, 0u);
    EXPECT_GT(delay, 0u);
}

// Diagnostics in the demo database: DiagPage is the multiplexor, ErrorCode is m0, SensorSupply m1.
TEST(Export, MultiplexedSignalsHaveExactlyTheFramesTheirMultiplexorSelects) {
    if (!demo_available()) GTEST_SKIP() << "examples/demo.asc not there yet";
    const std::string dir = TROVO_EXAMPLES_DIR;
    const ProcessRun run = run_trovo({"export", dir + "/demo.dbc", dir + "/demo.asc", "Diagnostics.DiagPage",
                                      "Diagnostics.ErrorCode", "Diagnostics.SensorSupply"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The printed time serves as the identity of a frame: rows of different signals belong
    // together when their time text is equal.
    std::map<std::string, std::vector<std::string>> times;  // per signal, as printed
    std::map<std::string, std::string> page_at;             // DiagPage's value per time
    const auto lines = lines_of(run.out);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::optional<CsvRow> row = csv_row(lines[i]);
        ASSERT_TRUE(row) << lines[i];
        times[row->signal].push_back(row->time);
        // Relies on no two DiagPage rows sharing a printed time, since a later one would replace
        // the earlier value.
        if (row->signal == "Diagnostics.DiagPage") page_at[row->time] = row->value;
    }
    std::vector<std::string> page0, page1;
    // Walks the list of times and not page_at, whose keys are sorted as text, with "10.5" before
    // "9.5". The page lists thus keep the order of the output, which the comparisons below need.
    for (const std::string& time : times["Diagnostics.DiagPage"]) {
        if (page_at[time] == "0") page0.push_back(time);
        if (page_at[time] == "1") page1.push_back(time);
    }
    // Two empty lists would compare equal, so each page must occur before the comparisons prove
    // anything.
    ASSERT_FALSE(page0.empty());
    ASSERT_FALSE(page1.empty());
    // Comparing whole lists catches a missing frame as well as one exported although the
    // multiplexor selected the other page. With DiagPage 0 at some time, ErrorCode must have a row
    // there and SensorSupply none.
    EXPECT_EQ(times["Diagnostics.ErrorCode"], page0);
    EXPECT_EQ(times["Diagnostics.SensorSupply"], page1);
}

}  // namespace
