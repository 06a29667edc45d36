// Logs of CAN FD traffic read back by python-can (Debian's python3-can, written by others): every
// frame comes back with its time, channel, identifier, flags and bytes, in order.
#include "traffic_fixture.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using gen_asc::Traffic;

// Writes a generated run to a log, lets read_back.py read it with python-can, and walks the JSON
// it prints alongside the events. One index moves through the JSON while the outer loop moves
// through the events, so a lost or extra frame shifts what follows and is caught there or by the
// count at the end. Each case's flags say what can be expected of that format: whether error
// frames come back and whether channels can be compared.
struct ReadBackCase {
    const char* name;
    gen_asc::Format format;
    const char* script_format;
    int compression;
    bool error_frames;  // python-can reads this format's error frames
    bool channels;      // the format keeps the channel numbers
};

TEST(PythonCanReadBack, FdLogsComeBackFrameForFrame) {
    // The import is tried with the same interpreter that runs the script below; a nonzero status
    // skips the test instead of failing it.
    if (std::system("/usr/bin/python3 -c 'import can' 2>/dev/null") != 0) {
        GTEST_SKIP() << "python3-can missing";
    }
    const fs::path dir =
        fs::temp_directory_path() / ("gen_asc_read_back_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const dbc::Database db = gen_asc_testing::demo_database();
    const ReadBackCase cases[] = {
        {"asc", gen_asc::Format::Asc, "asc", 6, true, true},
        {"blf", gen_asc::Format::Blf, "blf", 6, true, true},
        {"blf-plain", gen_asc::Format::Blf, "blf", 0, true, true},
        {"trc", gen_asc::Format::Trc, "trc", 6, false, true},  // python-can skips ER records
        {"candump", gen_asc::Format::Candump, "candump", 6, true, false},
    };
    for (const ReadBackCase& c : cases) {
        SCOPED_TRACE(c.name);
        gen_asc::Options options = gen_asc_testing::options_for(30, 11, true);
        options.max_rate = 50;  // fewer classic frames; BatteryCells keeps its 10 Hz
        options.compression = c.compression;
        // The events are drawn after every option is set, so they come from the same options as
        // the log written next.
        const auto events = gen_asc_testing::all_events(db, options);
        const fs::path log = dir / (std::string("log.") + c.name);
        // The temporary stream closes at the end of the statement, so the log is complete before
        // the script opens it.
        std::ofstream(log, std::ios::binary) << gen_asc_testing::written(c.format, db, options);
        const fs::path json = dir / "read_back.json";
        const std::string command = "/usr/bin/python3 " GEN_ASC_TESTS_DIR "/read_back.py " +
                                    std::string(c.script_format) + " " + log.string() + " > " +
                                    json.string();
        // Anything but 0 means the script failed, and its JSON could not be relied on.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const nlohmann::json frames = nlohmann::json::parse(std::ifstream(json));

        std::size_t at = 0, fd_frames = 0, switched = 0;
        std::vector<std::string> readers;
        for (const Traffic::Event& e : events) {
            // An event with an error frame takes up two entries where the reader returns error
            // frames, first the data frame and then the error at the same time. For trc it takes
            // up one, since the error record is skipped.
            for (int part = 0; part < (e.error_frame && c.error_frames ? 2 : 1); ++part) {
                ASSERT_LT(at, frames.size()) << "python-can read fewer frames";
                const nlohmann::json& f = frames.at(at++);
                SCOPED_TRACE("frame " + std::to_string(at - 1) + " at " + std::to_string(e.time));
                // A microsecond of tolerance, because the text records carry no finer digits: six
                // decimals of a second, or three of a millisecond in trc.
                EXPECT_NEAR(f.at("time").get<double>(), e.time, 1e-6);
                if (part == 1) {
                    EXPECT_TRUE(f.at("error").get<bool>());
                    continue;
                }
                ASSERT_FALSE(f.at("error").get<bool>());
                EXPECT_FALSE(f.at("remote").get<bool>());
                // candump logs name can0 for every frame, so there is no channel to compare.
                if (c.channels) {
                    EXPECT_EQ(f.at("channel").get<unsigned>(), e.channel);
                }
                // The mask keeps the 29 identifier bits: 0x98FF1017 becomes 0x18FF1017. Bit 31,
                // the extended flag, is checked on its own next.
                EXPECT_EQ(f.at("id").get<std::uint32_t>(), e.key & 0x1FFFFFFFu);
                EXPECT_EQ(f.at("extended").get<bool>(), (e.key & 0x80000000u) != 0);
                EXPECT_EQ(f.at("fd").get<bool>(), e.fd);
                EXPECT_EQ(f.at("brs").get<bool>(), e.bit_rate_switch);
                EXPECT_FALSE(f.at("esi").get<bool>());
                EXPECT_EQ(f.at("data").get<std::vector<unsigned>>(),
                          std::vector<unsigned>(e.data.begin(), e.data.begin() + e.dlc));
                if (e.fd) {
                    ++fd_frames;
                    switched += e.bit_rate_switch ? 1 : 0;
                    readers.push_back(f.at("by").get<std::string>());
                }
            }
        }
        // The loop stops with the events, so only this check notices entries left over in the
        // JSON.
        EXPECT_EQ(at, frames.size()) << "python-can read more frames";
        // 30 s at 10 Hz gives about 300 CAN FD frames, which leaves a wide margin.
        EXPECT_GT(fd_frames, 250u);
        EXPECT_GT(switched, 0u);
        EXPECT_LT(switched, fd_frames);
        // Only a note and not a failure: the frames have matched by then, and the first CAN FD
        // frame's reader stands for the rest of the log.
        if (!readers.empty() && readers.front() != "python-can") {
            std::printf(
                "[ note ] %s: this python-can skips CAN FD records; they were read by the format's "
                "columns\n",
                c.name);
        }
    }
    fs::remove_all(dir);
}

}  // namespace
