// A small database and log written to a temporary folder, and a runner for the trovo binary that
// keeps standard output and standard error apart.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace trovo_cli_testing {

struct ProcessRun {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string shell_quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    quoted += '\'';
    return quoted;
}

inline ProcessRun run_trovo(const std::vector<std::string>& args) {
    // The commands keep stores of decoded logs: tests keep theirs out of the user's cache.
    if (std::getenv("XDG_CACHE_HOME") == nullptr) {
        const std::string cache =
            (std::filesystem::path(::testing::TempDir()) / "trovo_cli_cache").string();
        ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    }
    const std::filesystem::path err_file =
        std::filesystem::path(::testing::TempDir()) / ("trovo_stderr_" + std::to_string(::getpid()));
    std::string command = TROVO_BINARY;
    for (const std::string& arg : args) {
        command += ' ';
        command += shell_quoted(arg);
    }
    command += " 2>";
    command += shell_quoted(err_file.string());
    ProcessRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    std::array<char, 4096> buffer;
    std::size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.out.append(buffer.data(), got);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(err_file, std::ios::binary);
    run.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    return run;
}

// Engine (0x100): Rpm little-endian with factor and offset, Temp big-endian signed.
// Ext: extended identifier 0x200, filed under key 0x80000200. Silent: never logged.
inline constexpr const char* fixture_dbc = R"(VERSION ""

NS_ :

BS_:

BU_: ECU

BO_ 256 Engine: 8 ECU
 SG_ Rpm : 0|16@1+ (0.1,-40) [0|0] "rpm" ECU
 SG_ Temp : 23|8@0- (1,0) [0|0] "degC" ECU

BO_ 2147484160 Ext: 8 ECU
 SG_ Flag : 0|1@1+ (1,0) [0|1] "" ECU

BO_ 512 Silent: 2 ECU
 SG_ Nothing : 0|8@1+ (1,0) [0|0] "" ECU

BA_DEF_ BO_ "Frequency" INT 0 65535;
BA_DEF_ SG_ "tv_shift" INT 0 65535;
BA_DEF_ SG_ "tv_scale" INT 0 65535;
BA_DEF_ SG_ "tv_decimal_places" INT 0 255;
BA_DEF_DEF_ "Frequency" 10;
BA_DEF_DEF_ "tv_shift" 0;
BA_DEF_DEF_ "tv_scale" 1;
BA_DEF_DEF_ "tv_decimal_places" 2;
)";

inline constexpr const char* fixture_asc =
    "date Mon Jan 1 12:00:00 pm 2024\r\n"
    "0.100000 1 256 Rx D 3 100 0 200\r\n"
    "0.300000 1 256 Rx D 3 232 3 5\r\n"
    "0.350000 1 2147484160 Rx D 1 1\r\n"
    "0.700000 1 256 Rx D 3 0 0 0\r\n";

// Writes the fixture files once per process and returns their paths.
struct Fixture {
    std::string dbc;
    std::string asc;
};

inline const Fixture& fixture() {
    static const Fixture files = [] {
        const std::filesystem::path dir =
            std::filesystem::path(::testing::TempDir()) / ("trovo_fixture_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        const auto write = [&](const char* name, const char* text) {
            std::ofstream(dir / name, std::ios::binary) << text;
            return (dir / name).string();
        };
        return Fixture{write("fixture.dbc", fixture_dbc), write("fixture.asc", fixture_asc)};
    }();
    return files;
}

inline bool demo_available() {
    return std::filesystem::exists(std::string(TROVO_EXAMPLES_DIR) + "/demo.asc");
}

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Runs a shell command and returns its standard output; fails the test when it fails.
inline std::string output_of(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    EXPECT_EQ(::pclose(pipe), 0) << command;
    return out;
}

// A folder of this test process's own under the test temporary folder, made if need be.
inline std::filesystem::path temporary_dir(const std::string& name) {
    const std::filesystem::path dir =
        std::filesystem::path(::testing::TempDir()) / (name + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

// Whether the system's python3 imports these modules ("can, canmatrix").
inline bool python_has(const std::string& modules) {
    return std::system(("/usr/bin/python3 -c 'import " + modules + "' 2>/dev/null").c_str()) == 0;
}

}  // namespace trovo_cli_testing
