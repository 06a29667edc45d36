// --default-attributes: a real DBC without Frequency, tv_shift, tv_scale and tv_decimal_places
// fails every command that decodes, and decodes with the flag; a default of the wrong type still
// fails.
#include "log_fixture.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using nlohmann::json;
using trovo_cli_testing::lines_of;
using trovo_cli_testing::ProcessRun;
using trovo_cli_testing::run_trovo;
using trovo_cli_testing::shell_quoted;

const fs::path corpus_dbc = fs::path(TROVO_CORPUS_DIR) / "dbc" / "tesla_can.dbc";
const std::string missing_frequency = "no default value for attribute \"Frequency\"";

// A second and a half of traffic (every message at least once) for every message of the corpus file, written once per process.
const std::string& generated_log() {
    static const std::string path = [] {
        const fs::path out = fs::path(::testing::TempDir()) / ("trovo_corpus_" + std::to_string(::getpid()) + ".asc");
        const std::string command = std::string(GEN_ASC_BINARY) + " --dbc " + shell_quoted(corpus_dbc.string()) +
                                    " --duration 1.5 --seed 7 -o " + shell_quoted(out.string());
        return std::system(command.c_str()) == 0 ? out.string() : std::string();
    }();
    return path;
}

#define SKIP_WITHOUT_CORPUS()                                                                   \
    if (!fs::exists(corpus_dbc)) GTEST_SKIP() << corpus_dbc << " is absent; corpus DBC not checked"

struct CommandCase {
    const char* what;
    std::vector<std::string> args;  // {dbc} and {log} stand for the files
};

std::vector<std::string> filled(const std::vector<std::string>& args) {
    std::vector<std::string> out;
    for (const std::string& arg : args) {
        out.push_back(arg == "{dbc}" ? corpus_dbc.string() : arg == "{log}" ? generated_log() : arg);
    }
    return out;
}

TEST(DefaultAttributes, CorpusDatabaseNeedsTheFlag) {
    SKIP_WITHOUT_CORPUS();
    ASSERT_FALSE(generated_log().empty()) << "gen_asc failed";
    const std::string flag = "--default-attributes";
    const CommandCase cases[] = {
        {"decode", {"decode", "{dbc}", "{log}"}},
        {"export", {"export", "{dbc}", "{log}", "DAS_steeringControl.DAS_steeringAngleRequest"}},
        {"tree", {"tree", "{dbc}", "{log}", "steering"}},
    };
    for (const CommandCase& row : cases) {
        SCOPED_TRACE(row.what);
        const std::vector<std::string> plain = filled(row.args);
        const ProcessRun refused = run_trovo(plain);
        EXPECT_EQ(refused.status, 1);
        EXPECT_NE(refused.err.find(missing_frequency), std::string::npos) << refused.err;
        EXPECT_TRUE(refused.out.empty());

        // The flag may stand anywhere after the command and gives the same output.
        std::vector<std::string> first = plain, last = plain;
        first.insert(first.begin() + 1, flag);
        last.push_back(flag);
        const ProcessRun decoded = run_trovo(first);
        EXPECT_EQ(decoded.status, 0) << decoded.err;
        EXPECT_FALSE(decoded.out.empty());
        EXPECT_EQ(run_trovo(last).out, decoded.out);
    }
}

// With the flag, every message the generator sent for the database is known, and an exported
// signal has one row per frame of its message.
TEST(DefaultAttributes, CorpusLogDecodesCompletely) {
    SKIP_WITHOUT_CORPUS();
    ASSERT_FALSE(generated_log().empty()) << "gen_asc failed";
    const ProcessRun run = run_trovo({"decode", "--default-attributes", corpus_dbc.string(), generated_log()});
    ASSERT_EQ(run.status, 0) << run.err;
    const json summary = json::parse(run.out);
    std::size_t known = 0, steering_frames = 0;
    for (const json& message : summary.at("messages")) {
        if (message.at("known").get<bool>()) ++known;
        if (message.at("key") == 1160) steering_frames = message.at("frames").get<std::size_t>();
    }
    EXPECT_EQ(known, 44u);  // every message of the file
    EXPECT_EQ(summary.at("unknown_ids"), json::array({1793}));  // the generator's stranger
    ASSERT_GT(steering_frames, 0u);

    const ProcessRun exported = run_trovo({"export", corpus_dbc.string(), generated_log(),
                                           "DAS_steeringControl.DAS_steeringAngleRequest", "--default-attributes"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(lines_of(exported.out).size(), steering_frames + 1);  // and the header
}

// The flag stands in only for a missing default: one of the wrong type fails as before.
TEST(DefaultAttributes, WrongTypeStillFails) {
    const fs::path dbc = fs::path(::testing::TempDir()) / ("trovo_mistyped_" + std::to_string(::getpid()) + ".dbc");
    std::ofstream(dbc, std::ios::binary) << "VERSION \"\"\nBO_ 256 Engine: 8 ECU\n"
                                            " SG_ Rpm : 0|16@1+ (1,0) [0|0] \"rpm\" ECU\n"
                                            "BA_DEF_DEF_ \"tv_scale\" \"wide\";\n";
    const ProcessRun run =
        run_trovo({"decode", "--default-attributes", dbc.string(), trovo_cli_testing::fixture().asc});
    fs::remove(dbc);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Bad tv_scale value type, expected Uint."), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty());
}

}  // namespace
