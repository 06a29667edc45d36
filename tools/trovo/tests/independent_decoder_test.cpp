// CAN FD logs decoded with the example DBC's 64-byte message, whose signals lie past byte 8 and
// cover every kind (both byte orders, signed and unsigned, 1 to 64 bits, across byte boundaries),
// give the values that independent tools give: python-can reads the frames, canmatrix decodes them.
#include "log_fixture.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace trovo_cli_testing;
namespace fs = std::filesystem;

const std::string demo_dbc = std::string(TROVO_EXAMPLES_DIR) + "/demo.dbc";

// trovo export's CSV as the values of each series, in frame order.
std::map<std::string, std::vector<double>> exported_values(const std::string& csv) {
    std::map<std::string, std::vector<double>> values;
    const std::vector<std::string> lines = lines_of(csv);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::string signal = line.substr(0, line.find(','));
        values[signal].push_back(std::strtod(line.substr(line.rfind(',') + 1).c_str(), nullptr));
    }
    return values;
}

TEST(IndependentDecoder, CanFdSignalsPastByteEightMatchCanmatrix) {
    if (!python_has("can, canmatrix")) GTEST_SKIP() << "python3-can or python3-canmatrix missing";
    const fs::path dir = temporary_dir("independent_decoder");
    // The example log, and the same kind of traffic as BLF and candump logs.
    std::vector<std::string> logs = {std::string(TROVO_EXAMPLES_DIR) + "/demo_fd.asc"};
    for (const char* format : {"blf", "candump"}) {
        const std::string log =
            (dir / (std::string("fd.") + (std::string(format) == "candump" ? "log" : format)))
                .string();
        const std::string command =
            std::string(GEN_ASC_BINARY) + " --dbc " + shell_quoted(demo_dbc) +
            " --duration 20 --seed 3 --fd --format " + format + " -o " + shell_quoted(log);
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        logs.push_back(log);
    }
    for (const std::string& log : logs) {
        SCOPED_TRACE(log);
        const nlohmann::json expected = nlohmann::json::parse(output_of(
            "/usr/bin/python3 " TROVO_CLI_TESTS_DIR "/canmatrix_decode.py " +
            shell_quoted(demo_dbc) + " " + shell_quoted(log) + " BatteryCells 2>/dev/null"));
        ASSERT_GE(expected.size(), 20u) << "the message's signals";
        std::vector<std::string> args = {"export", demo_dbc, log};
        for (const auto& [signal, values] : expected.items())
            args.push_back("BatteryCells." + signal);
        const ProcessRun run = run_trovo(args);
        ASSERT_EQ(run.status, 0) << run.err;
        const auto got = exported_values(run.out);
        for (const auto& [signal, values] : expected.items()) {
            const auto& ours = got.at("BatteryCells." + signal);
            ASSERT_EQ(ours.size(), values.size()) << signal;
            ASSERT_GT(ours.size(), 10u) << signal;
            for (std::size_t i = 0; i < ours.size(); ++i) {
                // canmatrix scales in decimal arithmetic, we in two rounded double steps.
                const double theirs = values[i].get<double>();
                ASSERT_NEAR(ours[i], theirs, 1e-9 * std::max(1.0, std::fabs(theirs)))
                    << signal << " frame " << i;
            }
        }
    }
    fs::remove_all(dir);
}

}  // namespace
