// The command line with a session among its files, in any order: the session is restored first,
// then the databases named load beside its own, the logs are added, and the last log named is
// shown (the session's own shown log when the line names none).
#include <trovoplotter/core/session/session_file.hpp>
#include <trovoplotter/core/session/session_startup.hpp>
#include <trovoplotter/core/testing/app_fixture.hpp>

#include <gtest/gtest.h>

namespace trovoplotter {
namespace {

namespace fs = std::filesystem;
using testing::tiny_log;

class SessionStartup : public testing::AppFixture {};

TEST_F(SessionStartup, MixedFilesInAnyOrder) {
    const fs::path a = write("a.asc", tiny_log);
    const fs::path b = write("b.asc", tiny_log);
    const fs::path c = write("c.asc", tiny_log);
    const fs::path other = write("other.dbc", "VERSION \"\"\n\nBO_ 1 Other: 8 ECU\n");
    Session session;
    session.databases = {{testing::demo_dbc}};
    session.logs = {a, b};
    session.shown_log = 0;
    session.view.signals_filter = "Speed";
    const fs::path file = dir_ / "drive.trovo";
    ASSERT_TRUE(write_session_file(file, session).ok());

    struct Case {
        std::vector<std::string> arguments;
        std::vector<fs::path> databases;
        std::vector<fs::path> logs;
        std::size_t shown;
    } const cases[] = {
        {{file}, {testing::demo_dbc}, {a, b}, 0},
        {{other, file, c}, {testing::demo_dbc, other}, {a, b, c}, 2},
        {{c, other, file}, {testing::demo_dbc, other}, {a, b, c}, 2},
        {{c, file, b}, {testing::demo_dbc}, {a, b, c}, 1},
    };
    for (const Case& c_ : cases) {
        std::vector<std::string_view> words{"trovoplotter"};
        for (const std::string& argument : c_.arguments) words.push_back(argument);
        const support::Result<CommandLine> line = parse_command_line(words);
        ASSERT_TRUE(line.ok());
        PlotterApp app;
        const std::optional<SessionView> view =
            apply_startup(app, *line, {},
                          [](const std::string&) -> support::Result<support::Receiver<LiveFrame>> {
                              return support::fail("no live capture here");
                          });
        ASSERT_TRUE(view);
        EXPECT_EQ(view->signals_filter, "Speed");
        EXPECT_EQ(app.session_file, file);
        std::vector<fs::path> databases;
        for (const LoadedDbc& database : app.databases) databases.push_back(database.path);
        EXPECT_EQ(databases, c_.databases);
        EXPECT_EQ(app.asc_files, c_.logs);
        EXPECT_EQ(app.selected_file, c_.shown);
        finish_job(app);
        EXPECT_EQ(app.shown_file, c_.shown);
        EXPECT_TRUE(app.messages.empty()) << app.messages.front().text;
    }
}

// A session that cannot be read is said in the message line; the other files open all the same.
TEST_F(SessionStartup, BrokenSessionStillOpensTheOtherFiles) {
    const fs::path a = write("a.asc", tiny_log);
    const fs::path broken = write("broken.trovo", "{\"trovoplotter_session\": 1, \"logs\": [");
    const std::string file = broken.string(), log = a.string();
    const std::string_view words[] = {"trovoplotter", file, log};
    const support::Result<CommandLine> line = parse_command_line(words);
    ASSERT_TRUE(line.ok());
    PlotterApp app;
    EXPECT_FALSE(apply_startup(app, *line, {}, {}));
    EXPECT_FALSE(app.session_file);
    EXPECT_EQ(app.asc_files, std::vector<fs::path>{a});
    ASSERT_EQ(app.messages.size(), 1u);
    EXPECT_TRUE(app.messages[0].text.starts_with("Cannot open the session " + file +
                                                 ": it is not a session file"))
        << app.messages[0].text;
    finish_job(app);
}

}  // namespace
}  // namespace trovoplotter
