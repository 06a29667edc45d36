#include <trovoplotter/core/testing/app_fixture.hpp>

#include <trovoplotter/core/app/startup.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace trovoplotter {
namespace {

using testing::tiny_log;

class Startup : public testing::AppFixture {
protected:
    struct Outcome {
        std::string errors;
        std::optional<std::string> opened;  // the interface live capture was asked to open
    };

    // Runs the start-up with a live opener that fails with `live_error`, or succeeds if empty.
    Outcome start(PlotterApp& app, std::vector<std::string_view> arguments, const std::string& live_error = "") {
        arguments.insert(arguments.begin(), "trovoplotter");
        const auto line = parse_command_line(arguments);
        EXPECT_TRUE(line.ok());
        Outcome outcome;
        ::testing::internal::CaptureStderr();
        apply_command_line(
            app, *line, RepaintHandle{},
            [&](const std::string& name) -> support::Result<support::Receiver<LiveFrame>> {
                outcome.opened = name;
                if (!live_error.empty()) return support::fail(live_error);
                auto [sender, receiver] = support::make_channel<LiveFrame>();
                senders_.push_back(std::move(sender));
                return std::move(receiver);
            });
        outcome.errors = own_lines(::testing::internal::GetCapturedStderr());
        return outcome;
    }

    // Without the lines a decode job started by the start-up may report from its own thread
    // meanwhile (the tiny log's header and "base" lines are skipped lines to the decoder).
    static std::string own_lines(const std::string& captured) {
        std::istringstream lines(captured);
        std::string kept;
        for (std::string line; std::getline(lines, line);) {
            if (!line.starts_with("Couldn't parse line: ")) kept += line + "\n";
        }
        return kept;
    }

    std::vector<support::Sender<LiveFrame>> senders_;
};

TEST_F(Startup, NoArgumentsLeavesTheRecordEmpty) {
    PlotterApp app;
    const auto outcome = start(app, {});
    EXPECT_EQ(outcome.errors, "");
    EXPECT_TRUE(app.databases.empty());
    EXPECT_TRUE(app.asc_files.empty());
    EXPECT_FALSE(app.live_receiver);
}

// Databases by their name, in any number and place; every log is listed and the last one named is
// shown (a log named twice is listed once, and shown when named last).
TEST_F(Startup, DatabasesAndLogsInAnyOrder) {
    const std::string dbc = testing::demo_dbc.string();
    const std::string other = write("other.DBC", "VERSION \"\"\n\nBO_ 1 Other: 8 ECU\n").string();
    const std::string a = write("a.asc", tiny_log).string();
    const std::string b = write("b.asc", tiny_log).string();
    struct Case {
        std::vector<std::string_view> arguments;
        std::size_t databases;
        std::vector<std::string> logs;
        std::size_t shown = 0;
    } const cases[] = {
        {{dbc, a, b}, 1, {a, b}, 1},
        {{a, dbc, other, b}, 2, {a, b}, 1},
        {{b, a, dbc}, 1, {b, a}, 1},
        {{a, b, a}, 0, {a, b}, 0},
        {{a}, 0, {a}, 0},  // a log alone opens without a database
        {{dbc}, 1, {}},
    };
    for (const Case& c : cases) {
        PlotterApp app;
        const auto outcome = start(app, c.arguments);
        EXPECT_EQ(outcome.errors, "");
        EXPECT_EQ(app.databases.size(), c.databases);
        ASSERT_EQ(app.asc_files.size(), c.logs.size());
        for (std::size_t i = 0; i < c.logs.size(); ++i) EXPECT_EQ(app.asc_files[i], c.logs[i]);
        if (c.logs.empty()) continue;
        EXPECT_EQ(app.selected_file, c.shown);
        ASSERT_TRUE(app.pending_job);
        finish_job(app);
        ASSERT_TRUE(app.active_data);
        EXPECT_FALSE(app.tree.empty());
        EXPECT_EQ(app.tree.front().raw, c.databases == 0) << "without a database, the bytes";
    }
}

TEST_F(Startup, UnparsableDbcStillOpensTheLog) {
    const std::string a = write("a.asc", tiny_log).string();
    const std::string dbc = write("bad.dbc", "nonsense").string();
    PlotterApp app;
    const auto outcome = start(app, {dbc, a});
    // Said in the window and on standard error, naming the file.
    ASSERT_GE(app.messages.size(), 1u);
    EXPECT_TRUE(app.messages[0].text.starts_with("Cannot load the DBC " + dbc + ": "))
        << app.messages[0].text;
    EXPECT_EQ(outcome.errors, app.messages[0].text + "\n");
    EXPECT_TRUE(app.databases.empty());
    EXPECT_EQ(app.asc_files.size(), 1u);
    EXPECT_EQ(app.selected_file, 0u);
    EXPECT_TRUE(app.pending_job);
    finish_job(app);
}

TEST_F(Startup, LiveCaptureRules) {
    const std::string dbc = testing::demo_dbc.string();
    const std::string a = write("a.asc", tiny_log).string();
    struct Case {
        std::vector<std::string_view> arguments;
        std::string live_error;
        std::string errors;
        std::optional<std::string> opened;
        bool live;
        std::optional<std::string> failure;  // what the status bar says after "failed: "
    };
    const Case cases[] = {
        {{"-c", "vcan0"}, "", "", "vcan0", true, std::nullopt},  // without a database: the bytes
        {{"-c", "vcan0", dbc, a}, "", "", "vcan0", true, std::nullopt},
        {{dbc, "--can", "nope0"},
         "No such device",
         "Failed to open CAN interface 'nope0': No such device\n",
         "nope0",
         false,
         "No such device"},
        {{dbc, "-c"}, "", "", std::nullopt, false, std::nullopt},
        {{"-c", "vcan0", dbc, "-c"}, "", "", std::nullopt, false, std::nullopt},
    };
    for (const auto& c : cases) {
        PlotterApp app;
        const auto outcome = start(app, c.arguments, c.live_error);
        EXPECT_EQ(outcome.errors, c.errors);
        EXPECT_EQ(outcome.opened, c.opened);
        EXPECT_EQ(app.live_receiver.has_value(), c.live);
        EXPECT_EQ(app.live_data.has_value(), c.live);
        // A failure is shown in the window as well: the message line and the status bar.
        if (c.errors.empty()) {
            EXPECT_TRUE(app.messages.empty());
        } else {
            ASSERT_EQ(app.messages.size(), 1u);
            EXPECT_EQ(app.messages[0].text + "\n", c.errors);
            EXPECT_EQ(app.messages[0].topic, MessageTopic::Live);
        }
        EXPECT_EQ(app.live_status.has_value(), c.live || c.failure.has_value());
        if (app.live_status) {
            EXPECT_EQ(app.live_status->failure, c.failure);
        }
        if (c.opened) {
            EXPECT_TRUE(app.asc_files.empty()) << "with an interface the log is ignored";
        }
    }
}

TEST_F(Startup, DefaultAttributesFromTheCommandLine) {
    PlotterApp app;
    start(app, {"--default-attributes"});
    EXPECT_EQ(app.missing_attributes, trovo::MissingAttributes::UseBuiltIns);
    PlotterApp other;
    start(other, {});
    EXPECT_EQ(other.missing_attributes, trovo::MissingAttributes::Fail);
}

// The J1939 choice belongs to the database: it holds for the one given beside it.
TEST_F(Startup, J1939FromTheCommandLine) {
    const std::string dbc = testing::demo_dbc.string();
    PlotterApp app;
    start(app, {"--j1939", dbc});
    ASSERT_EQ(app.databases.size(), 1u);
    EXPECT_TRUE(app.databases[0].read_as_j1939);
    PlotterApp other;
    start(other, {dbc});
    ASSERT_EQ(other.databases.size(), 1u);
    EXPECT_FALSE(other.databases[0].read_as_j1939);
}

TEST_F(Startup, LiveStartShowsNoFile) {
    PlotterApp app;
    app.asc_files.push_back("a.asc");
    app.selected_file = 0;
    app.active_data = std::make_shared<const trovo::DataSet>();
    app.tree.push_back(MessageNode{"0x123  EngineData", {}, NodeId::message(291)});
    int repaints = 0;
    auto [sender, receiver] = support::make_channel<LiveFrame>();
    start_live_capture(app, std::move(receiver), [&] { ++repaints; });
    ASSERT_TRUE(app.live_data);
    EXPECT_TRUE(app.live_data->frames.empty());
    EXPECT_EQ(app.live_data->start_time, trovo::DateTime{});
    EXPECT_EQ(app.live_data->threads, 0u);
    EXPECT_FALSE(app.selected_file);
    EXPECT_FALSE(app.active_data);
    EXPECT_TRUE(app.tree.empty());
    EXPECT_EQ(repaints, 1);
}

}  // namespace
}  // namespace trovoplotter
