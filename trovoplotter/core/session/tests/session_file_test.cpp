// Session files: every part survives the round trip through the file, paths below the file's
// folder move with it, versions are checked, broken files fail with a message saying what and
// where, and a failed save leaves the previous file whole.
#include <trovoplotter/core/session/session_file.hpp>
#include <trovoplotter/core/testing/scratch_directory.hpp>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include <sys/resource.h>

namespace trovoplotter {
namespace {

namespace fs = std::filesystem;

// Checks the session file format from both sides: sessions are written and read back, and
// hand-written text is given to read_session_file to see which error it returns. read_text and
// write_text bypass the session code, so the tests can look at the exact bytes or plant broken
// ones. full_session supplies a session with many fields set, and SessionFile gives each test its
// own scratch folder. The failed save is provoked with a POSIX file size limit, which holds for
// the whole process and has to be put back.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces what the file held. The unnamed stream is closed at the end of the statement, so the
// text is on file before the caller reads it, and binary mode keeps bytes such as "\r\n" in the
// PNG case unchanged.
void write_text(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The constructor of each test makes a new scratch folder, so files of one test cannot be seen by
// another.
class SessionFile : public ::testing::Test {
protected:
    // A session using every field, its files below `folder` except one database elsewhere.
    Session full_session(const fs::path& folder) const {
        // The databases and logs named here are never created, so these tests also rely on a
        // session being written and read without opening the files it lists.
        Session session;
        session.databases = {{folder / "vehicle.dbc", std::nullopt, false},
                             {outside_ / "shared" / "j1939.dbc", std::uint8_t{2}, true}};
        session.default_attributes = true;
        dbc::Signal bits;
        bits.name = "Counter";
        bits.start_bit = 11;
        bits.size = 12;
        bits.byte_order = dbc::ByteOrder::BigEndian;
        bits.value_type = dbc::ValueType::Signed;
        bits.factor = 0.125;
        bits.offset = -3.5;
        // The limits fit the other fields: 12 signed bits hold -2048 to 2047, so -2048 * 0.125 -
        // 3.5 = -259.5 and 2047 * 0.125 - 3.5 = 252.375.
        bits.minimum = -259.5;
        bits.maximum = 252.375;
        bits.unit = "km/h";
        session.defined_signals = {{0x1A0, std::uint8_t{3}, 12, bits},
                                   {0x98FEF100, std::nullopt, 8, bits}};
        session.logs = {folder / "drives" / "monday.asc", folder / "tuesday.blf"};
        session.shown_log = 1;
        LayoutPlot first;
        first.series = {
            {{"EngineData", 0x123, std::nullopt, "EngineSpeed", SeriesKind::Values},
             0,
             TraceStyle::Auto},
            {{"EngineData", 0x123, std::nullopt, "EngineTemp", SeriesKind::Delay},
             3,
             TraceStyle::Steps},
        };
        first.y = ValueRange{-10.5, 7000.25};
        LayoutPlot second;
        // Covers the channel as a number, including 0, which must not come back as no channel. The
        // last two differ in channel though they share an identifier, and the last one matches the
        // Counter defined above on channel 3.
        second.series = {
            {{"EEC1", 0x8CF00400, std::uint8_t{2}, "EngineSpeed", SeriesKind::Values},
             1,
             TraceStyle::Lines},
            {{"0x1A0", 0x1A0, std::uint8_t{0}, "", SeriesKind::Delay}, 2, TraceStyle::Auto},
            {{"0x1A0", 0x1A0, std::uint8_t{3}, "Counter", SeriesKind::Values, true},
             4,
             TraceStyle::Auto},
        };
        second.y2 = ValueRange{0.0, 1.0e-3};
        // The third plot has no series and must still keep its place in the list.
        session.plots = {first, second, LayoutPlot{}};
        session.view.time_range = ValueRange{12.5, 72.5};
        session.view.cursor_a = 30.125;
        session.view.cursor_b = 31.0;
        session.view.signals_filter = "Temp \u00B0C";
        session.view.side_panel_width = 260.0f;
        session.view.plot_list_height = 180.0f;
        return session;
    }

    // Members are initialised in the order they are declared: dir_ needs scratch_, and outside_
    // needs dir_, so they cannot be reordered.
    const testing::ScratchDirectory scratch_{"trovoplotter-session-file-"};
    const fs::path dir_ = scratch_.path();
    const fs::path outside_ = dir_ / "elsewhere";
};

TEST_F(SessionFile, EveryPartSurvivesTheFile) {
    const fs::path folder = dir_ / "project";
    fs::create_directories(folder);
    const Session saved = full_session(folder);
    const fs::path file = folder / "drive.trovo";
    ASSERT_TRUE(write_session_file(file, saved).ok());

    const support::Result<Session> read = read_session_file(file);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->databases, saved.databases);
    EXPECT_EQ(read->default_attributes, saved.default_attributes);
    EXPECT_EQ(read->logs, saved.logs);
    EXPECT_EQ(read->shown_log, saved.shown_log);
    EXPECT_EQ(read->plots, saved.plots);
    EXPECT_EQ(read->view, saved.view);

    // Recognisable by content, and with paths below the folder relative to it.
    const std::string text = read_text(file);
    // The order of keys matters here: sorted by name, "databases" would come before the version. A
    // change of indentation or of the version number also fails this check.
    EXPECT_TRUE(text.starts_with("{\n  \"trovoplotter_session\": 1,"))
        << "first, where recognisers look";
    EXPECT_NE(text.find("\"drives/monday.asc\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"" + (outside_ / "shared" / "j1939.dbc").generic_string() + "\""),
              std::string::npos);
}

TEST_F(SessionFile, MovedFolderStillOpens) {
    const fs::path folder = dir_ / "project";
    fs::create_directories(folder);
    ASSERT_TRUE(write_session_file(folder / "drive.trovo", full_session(folder)).ok());
    const fs::path moved = dir_ / "moved" / "deeper";
    // Renaming does not make missing folders, so the new parent has to exist first; "deeper"
    // itself is left for the rename to make.
    fs::create_directories(moved.parent_path());
    fs::rename(folder, moved);

    const support::Result<Session> read = read_session_file(moved / "drive.trovo");
    ASSERT_TRUE(read.ok()) << read.error();
    // The file holds "drives/monday.asc", which is now taken from moved/deeper instead of project.
    EXPECT_EQ(read->logs,
              (std::vector<fs::path>{moved / "drives" / "monday.asc", moved / "tuesday.blf"}));
    EXPECT_EQ(read->databases[0].path, moved / "vehicle.dbc");
    // Not below the folder: kept absolute, so it stays where it was.
    EXPECT_EQ(read->databases[1].path, outside_ / "shared" / "j1939.dbc");
}

TEST_F(SessionFile, FormatVersions) {
    const fs::path file = dir_ / "s.trovo";
    struct Case {
        std::string text;
        std::string error;  // after "Cannot open the session PATH: "; empty: opens
    } const cases[] = {
        // Written by an older or plainer writer: missing parts take their defaults.
        {R"({"trovoplotter_session": 1, "logs": ["a.asc"], "shown_log": 0})", ""},
        {R"({"trovoplotter_session": 1})", ""},
        {R"({"trovoplotter_session": 2, "whatever": "comes"})",
         "it was saved by a newer version of trovoplotter (session format 2; this version reads up "
         "to 1)"},
        {R"({"trovoplotter_session": 0})",
         "its format version (\"trovoplotter_session\") is not a whole number from 1 on"},
        {R"({"trovoplotter_session": "1"})",
         "its format version (\"trovoplotter_session\") is not a whole number from 1 on"},
    };
    for (const Case& c : cases) {
        write_text(file, c.text);
        const support::Result<Session> read = read_session_file(file);
        if (c.error.empty()) {
            EXPECT_TRUE(read.ok()) << c.text << ": " << read.error();
        } else {
            // Ends the test when a bad version opens, as there would be no error for the next line
            // to compare.
            ASSERT_FALSE(read.ok()) << c.text;
            EXPECT_EQ(read.error(), "Cannot open the session " + file.string() + ": " + c.error);
        }
    }
    // Written again because the loop left its last refused text in the file. The relative "a.asc"
    // is resolved against the folder of the session file, dir_.
    write_text(file, R"({"trovoplotter_session": 1, "logs": ["a.asc"], "shown_log": 0})");
    const support::Result<Session> older = read_session_file(file);
    ASSERT_TRUE(older.ok());
    EXPECT_EQ(older->logs, std::vector<fs::path>{dir_ / "a.asc"});
    EXPECT_EQ(older->shown_log, 0u);
}

TEST_F(SessionFile, BrokenFilesSayWhatAndWhere) {
    const fs::path folder = dir_ / "project";
    fs::create_directories(folder);
    const fs::path whole = folder / "whole.trovo";
    ASSERT_TRUE(write_session_file(whole, full_session(folder)).ok());
    // Half of this text is the first case below. The cut loses the closing brace, so what is left
    // cannot parse.
    const std::string text = read_text(whole);

    const fs::path file = dir_ / "broken.trovo";
    // Positions in the messages count from 0, so the first series of the first plot is
    // plots[0].series[0]. The values lie just outside what is allowed: with one log listed the
    // only valid shown_log is 0, so 1 is refused, and the time range 5 to 1 has its ends swapped.
    struct Case {
        std::string text;
        std::string error;  // a part of the message after the path
    } const cases[] = {
        {text.substr(0, text.size() / 2), "it is not a session file (parse error at line"},
        {"", "it is not a session file (parse error"},
        {"\x89PNG\r\n\x1a\n garbage", "it is not a session file (parse error"},
        {"[1, 2]", "it is not a session file (no \"trovoplotter_session\" key)"},
        {R"({"version": 1})", "it is not a session file (no \"trovoplotter_session\" key)"},
        {R"({"trovoplotter_session": 1, "plots": 3})", "plots: expected a list"},
        {R"({"trovoplotter_session": 1, "plots": [{"series": [{"signal": 5}]}]})",
         "plots[0].series[0].signal: expected a string"},
        {R"({"trovoplotter_session": 1, "plots": [{"series": [{"identifier": "0xZZ"}]}]})",
         "plots[0].series[0].identifier: expected an identifier in hexadecimal"},
        {R"({"trovoplotter_session": 1, "plots": [{"series": [{"identifier": "0x1A0", "kind": "user"}]}]})",
         "plots[0].series[0].kind: expected \"values\" or \"delay\""},
        {R"({"trovoplotter_session": 1, "databases": [{"path": "a.dbc", "channel": 300}]})",
         "databases[0].channel: expected a whole number from 0 to 255"},
        {R"({"trovoplotter_session": 1, "logs": ["a.asc"], "shown_log": 1})",
         "shown_log: expected the position of a listed log"},
        {R"({"trovoplotter_session": 1, "view": {"time_range": [5, 1]}})",
         "view.time_range: expected a low number below the high one"},
    };
    for (const Case& c : cases) {
        write_text(file, c.text);
        const support::Result<Session> read = read_session_file(file);
        ASSERT_FALSE(read.ok()) << c.text;
        const std::string prefix = "Cannot open the session " + file.string() + ": ";
        // Only the start is compared, so the line number and details that follow "parse error" may
        // differ without failing the test.
        EXPECT_TRUE(read.error().starts_with(prefix + c.error)) << read.error();
    }
    const support::Result<Session> absent = read_session_file(dir_ / "absent.trovo");
    ASSERT_FALSE(absent.ok());
    EXPECT_TRUE(absent.error().starts_with("Cannot open the session " +
                                           (dir_ / "absent.trovo").string() + ": "));
}

// The write fails part way (the file size limit stops it as a full disk would): the previous file
// stays as it was and no temporary file is left beside it.
TEST_F(SessionFile, FailedSaveLeavesThePreviousFileWhole) {
    const fs::path folder = dir_ / "project";
    fs::create_directories(folder);
    const fs::path file = folder / "drive.trovo";
    Session small;
    ASSERT_TRUE(write_session_file(file, small).ok());
    const std::string before = read_text(file);

    Session large = full_session(folder);
    // 65536 characters cannot fit under the limit of 16384 bytes set below, so the write has to
    // stop part way.
    large.view.signals_filter = std::string(64 * 1024, 'x');
    rlimit old_limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    // Passing the limit raises SIGXFSZ, which by default ends the process. When it is ignored, the
    // write returns an error instead, as it would on a full disk.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_limit;
    // Only the soft limit is lowered. The hard one stays, because a process without privileges
    // could not raise it again.
    limit.rlim_cur = 16 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const support::Status written = write_session_file(file, large);
    // Put back before the result is checked: a failing ASSERT returns from the test at once, and
    // the limit and the ignored signal would then stay for the tests that follow.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);

    ASSERT_FALSE(written.ok());
    EXPECT_TRUE(written.error().starts_with("Cannot save the session " + file.string() + ": "))
        << written.error();
    EXPECT_EQ(read_text(file), before);
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path());
    EXPECT_EQ(left, std::vector<fs::path>{file});

    // A folder that does not exist: nothing is made.
    const fs::path nowhere = dir_ / "no such folder" / "s.trovo";
    const support::Status failed = write_session_file(nowhere, small);
    ASSERT_FALSE(failed.ok());
    // The reason after the path is the system's wording for ENOENT, so this exact comparison
    // depends on the platform's text.
    EXPECT_EQ(failed.error(),
              "Cannot save the session " + nowhere.string() + ": No such file or directory");
}

}  // namespace
}  // namespace trovoplotter
