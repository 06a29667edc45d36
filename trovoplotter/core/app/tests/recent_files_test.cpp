/*
 * Tests the lists of recently used logs, databases and sessions, first on a bare RecentFiles and
 * then through the application record. New entries go to the front with note_recent, entries read
 * back go to the end with append_older_recent, and both keep a file from appearing twice and
 * respect the same limit. The last test follows real loads and decodes to see at which moment a
 * file is noted.
 */
#include <trovoplotter/core/app/file_requests.hpp>
#include <trovoplotter/core/app/recent_files.hpp>
#include <trovoplotter/core/testing/app_fixture.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace trovoplotter {
namespace {

using Paths = std::vector<std::filesystem::path>;

// n files named f0.asc ... in `dir`, created or not.
Paths numbered(const std::filesystem::path& dir, int n) {
    // Builds the paths without touching the disk, so the list tests also show that a file need not
    // exist to be noted.
    Paths paths;
    for (int i = 0; i < n; ++i) {
        std::string name = "f";
        name += std::to_string(i);
        name += ".asc";
        paths.push_back(dir / name);
    }
    return paths;
}

class RecentFilesTest : public testing::AppFixture {};

TEST_F(RecentFilesTest, NewestFirstEachFileOnceAtMostTenOfEachKind) {
    RecentFiles recent;
    const Paths files = numbered(dir_, 12);
    // f0 is noted first and f11 last. With room for ten, the list runs from f11 down to f2, and f0
    // and f1 drop out.
    for (const auto& file : files) note_recent(recent, RecentKind::Log, file);
    ASSERT_EQ(recent.logs.size(), recent_files_cap);
    EXPECT_EQ(recent.logs.front(), files[11]);
    EXPECT_EQ(recent.logs.back(), files[2]) << "the two oldest went";

    // Opened again, under another name of the same path: it moves to the front, listed once.
    note_recent(recent, RecentKind::Log, dir_ / "sub" / ".." / "f5.asc");
    EXPECT_EQ(recent.logs.size(), recent_files_cap);
    EXPECT_EQ(recent.logs.front(), files[5]);
    EXPECT_EQ(std::count(recent.logs.begin(), recent.logs.end(), files[5]), 1);
    // Moving f5 to the front pushes f11 to second place and drops nothing, because no entry was
    // added.
    EXPECT_EQ(recent.logs[1], files[11]);

    EXPECT_TRUE(recent.databases.empty()) << "each kind has a list of its own";
    EXPECT_TRUE(recent.sessions.empty());
}

TEST_F(RecentFilesTest, RelativePathsAreKeptAbsoluteAndLinksCountAsTheirFile) {
    const auto log = write("run.asc", testing::tiny_log);
    const auto link = dir_ / "link.asc";
    std::filesystem::create_symlink(log, link);
    const auto previous = std::filesystem::current_path();
    // The working directory belongs to the whole process, so it is put back before the link is
    // noted. The relative name must have been made absolute by then, or it could no longer be
    // matched with the link's target.
    std::filesystem::current_path(dir_);
    RecentFiles recent;
    note_recent(recent, RecentKind::Database, "run.asc");
    std::filesystem::current_path(previous);
    note_recent(recent, RecentKind::Database, link);
    EXPECT_EQ(recent.databases, (Paths{link})) << "the newest name is kept";
    // An empty path is ignored and does not become an entry.
    note_recent(recent, RecentKind::Database, "");
    EXPECT_EQ(recent.databases.size(), 1u);
}

TEST_F(RecentFilesTest, OlderEntriesReadBackAppendWithoutDuplicatesUpToTheCap) {
    RecentFiles recent;
    const Paths files = numbered(dir_, 12);
    append_older_recent(recent, RecentKind::Session, files[0]);
    append_older_recent(recent, RecentKind::Session, files[1]);
    append_older_recent(recent, RecentKind::Session, files[0]);
    // The second f0 is skipped and the first keeps its place; note_recent would have moved it to
    // the front.
    EXPECT_EQ(recent.sessions, (Paths{files[0], files[1]}));
    // f0 and f1 are listed already, f2 to f9 fill the list up to ten, and f10 and f11 find no
    // room. Here the late ones are turned away, while note_recent pushes out the oldest.
    for (const auto& file : files) append_older_recent(recent, RecentKind::Session, file);
    EXPECT_EQ(recent.sessions, Paths(files.begin(), files.begin() + 10));
}

TEST_F(RecentFilesTest, OnlyAnExistingFileIsPresent) {
    const auto log = write("run.asc", testing::tiny_log);
    EXPECT_FALSE(recent_file_missing(log));
    EXPECT_TRUE(recent_file_missing(dir_ / "gone.asc"));
    EXPECT_TRUE(recent_file_missing(dir_)) << "a folder cannot be opened as a file";
    EXPECT_TRUE(recent_file_missing(""));
}

// Noted when it loads, not when it is merely asked for.
TEST_F(RecentFilesTest, ADatabaseIsNotedWhenItLoadsAndALogWhenItIsShown) {
    PlotterApp app;
    load_dbc(app, dir_ / "missing.dbc");
    EXPECT_TRUE(app.recent_files.databases.empty());
    load_dbc(app, testing::demo_dbc);
    EXPECT_EQ(app.recent_files.databases, (Paths{testing::demo_dbc}));

    const auto broken = write("broken.asc", testing::broken_log);
    const auto good = write("good.asc", testing::tiny_log);
    ::testing::internal::CaptureStderr();
    // As the first file added it is selected at once, so its decode runs and fails.
    execute_file_requests(app, {AddAsc{broken}}, RepaintHandle{});
    finish_job(app);
    EXPECT_TRUE(app.recent_files.logs.empty()) << "a log that does not decode";
    // The second file is merely listed when added, so it takes the explicit selection of position
    // 1 to have it decoded and shown.
    execute_file_requests(app, {AddAsc{good}, SelectFile{1}}, RepaintHandle{});
    finish_job(app);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(app.recent_files.logs, (Paths{good}));

    // No such file was written: a session is noted when the caller says so, without a look at the
    // disk.
    note_recent_session(app, dir_ / "a.session");
    EXPECT_EQ(app.recent_files.sessions, (Paths{dir_ / "a.session"}));
}

}  // namespace
}  // namespace trovoplotter
