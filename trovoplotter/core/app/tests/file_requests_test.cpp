#include <trovoplotter/core/testing/app_fixture.hpp>

#include <trovoplotter/core/app/file_requests.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace trovoplotter {
namespace {

using testing::tiny_log;

class FileRequests : public testing::AppFixture {};

TEST_F(FileRequests, FirstAddedFileIsSelectedAndDecodedLaterOnesOnlyListed) {
    PlotterApp app = app_with_files({});
    const auto a = write("a.asc", tiny_log);
    const auto b = write("b.asc", tiny_log);
    auto repaints = std::make_shared<std::atomic<int>>(0);
    const RepaintHandle repaint = [repaints] { ++*repaints; };

    execute_file_requests(app, {AddAsc{a}}, repaint);
    EXPECT_EQ(app.selected_file, 0u);
    ASSERT_TRUE(app.pending_job);
    finish_job(app);
    EXPECT_EQ(repaints->load(), 0) << "a file selected automatically starts its job without the handle";

    execute_file_requests(app, {AddAsc{b}, AddAsc{a}}, repaint);
    EXPECT_EQ(app.asc_files.size(), 3u) << "the same path may be listed twice";
    EXPECT_EQ(app.selected_file, 0u);
    EXPECT_FALSE(app.pending_job);

    // The second entry of the same path is shown from the cache at once.
    execute_file_requests(app, {SelectFile{2}}, repaint);
    EXPECT_EQ(app.selected_file, 2u);
    EXPECT_FALSE(app.pending_job);
    EXPECT_EQ(app.active_data, app.decode_cache.at(a.native()));

    execute_file_requests(app, {SelectFile{1}}, repaint);
    ASSERT_TRUE(app.pending_job);
    finish_job(app);
    EXPECT_EQ(repaints->load(), 1) << "a file the user picked starts its job with the handle";
    EXPECT_EQ(app.active_data, app.decode_cache.at(b.native()));
}

TEST_F(FileRequests, SelectingOutsideTheListIsIgnored) {
    PlotterApp app = app_with_files({write("a.asc", tiny_log)});
    execute_file_requests(app, {SelectFile{1}, SelectFile{99}}, RepaintHandle{});
    EXPECT_FALSE(app.selected_file);
    EXPECT_FALSE(app.pending_job);
}

TEST_F(FileRequests, WithoutADbcFilesAreListedAndTheNextDbcDecodesTheSelectedOne) {
    PlotterApp app;
    const auto a = write("a.asc", tiny_log);
    execute_file_requests(app, {AddAsc{a}}, RepaintHandle{});
    EXPECT_EQ(app.selected_file, 0u);
    EXPECT_FALSE(app.pending_job);

    execute_file_requests(app, {LoadDbc{write("bad.dbc", "nonsense")}}, RepaintHandle{});
    EXPECT_FALSE(app.dbc);
    execute_file_requests(app, {LoadDbc{testing::demo_dbc}}, RepaintHandle{});
    EXPECT_TRUE(app.dbc);
    ASSERT_TRUE(app.pending_job);
    EXPECT_EQ(app.pending_job->index, 0u);
}

TEST_F(FileRequests, RequestsRunInQueueOrder) {
    // Add before load: the add finds no DBC, the load then starts the decode.
    PlotterApp app;
    execute_file_requests(app, {AddAsc{write("a.asc", tiny_log)}, LoadDbc{testing::demo_dbc}}, RepaintHandle{});
    EXPECT_TRUE(app.pending_job);
    finish_job(app);
    EXPECT_TRUE(app.active_data);
}

TEST(DroppedFiles, DbcFilesLoadAndEverythingElseIsAddedInOrder) {
    const auto requests =
        requests_for_dropped_files({"/x/a.asc", "/x/car.DBC", "/x/notes.txt", "/x/dbc", "/x/b.dbc"});
    ASSERT_EQ(requests.size(), 5u);
    struct Expected {
        bool load;
        const char* path;
    };
    const Expected expected[] = {
        {false, "/x/a.asc"}, {true, "/x/car.DBC"}, {false, "/x/notes.txt"}, {false, "/x/dbc"}, {true, "/x/b.dbc"},
    };
    for (std::size_t i = 0; i < requests.size(); ++i) {
        if (expected[i].load) {
            ASSERT_TRUE(std::holds_alternative<LoadDbc>(requests[i])) << i;
            EXPECT_EQ(std::get<LoadDbc>(requests[i]).path, expected[i].path);
        } else {
            ASSERT_TRUE(std::holds_alternative<AddAsc>(requests[i])) << i;
            EXPECT_EQ(std::get<AddAsc>(requests[i]).path, expected[i].path);
        }
    }
}

}  // namespace
}  // namespace trovoplotter
