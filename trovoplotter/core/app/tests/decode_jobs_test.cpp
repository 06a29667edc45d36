#include <trovoplotter/core/testing/app_fixture.hpp>

#include <trovoplotter/core/app/decode_jobs.hpp>
#include <trovoplotter/core/tree/node_id.hpp>
#include <trovoplotter/core/app/plotter_app.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace trovoplotter {
namespace {

using testing::broken_log;
using testing::tiny_log;

class DecodeJobs : public testing::AppFixture {};

TEST_F(DecodeJobs, MissStartsAJobWhoseResultIsCachedAndShown) {
    const auto log = write("run.asc", tiny_log);
    PlotterApp app = app_with_files({log});
    app.selected_file = 0;
    app.message = "an old failure";

    start_or_use_cached(app, 0, RepaintHandle{});
    ASSERT_TRUE(app.pending_job);
    EXPECT_EQ(app.pending_job->path, log);
    EXPECT_EQ(app.pending_job->index, 0u);
    EXPECT_FALSE(app.active_data);

    finish_job(app);
    ASSERT_EQ(app.decode_cache.count(log.native()), 1u);
    EXPECT_EQ(app.active_data, app.decode_cache.at(log.native()));
    ASSERT_EQ(app.tree.size(), 1u);
    EXPECT_EQ(app.tree[0].id, NodeId::message(291));
    EXPECT_EQ(app.active_data->frames.at(291).size(), 2u);
    EXPECT_FALSE(app.message) << "showing a data set clears the failure line";
}

TEST_F(DecodeJobs, JobWithARepaintHandleAsksForAFrameWhenDone) {
    const auto log = write("run.asc", tiny_log);
    PlotterApp app = app_with_files({log});
    app.selected_file = 0;
    auto repaints = std::make_shared<std::atomic<int>>(0);
    start_or_use_cached(app, 0, [repaints] { ++*repaints; });
    finish_job(app);
    EXPECT_EQ(repaints->load(), 1);
}

TEST_F(DecodeJobs, CacheHitShowsAtOnceWithoutAJob) {
    const auto log = write("run.asc", tiny_log);
    PlotterApp app = app_with_files({log, log});
    app.selected_file = 0;
    start_or_use_cached(app, 0, RepaintHandle{});
    finish_job(app);
    const DataSetHandle first = app.active_data;

    // The same path listed twice shares the cache entry.
    app.selected_file = 1;
    app.active_data.reset();
    app.tree.clear();
    start_or_use_cached(app, 1, RepaintHandle{});
    EXPECT_FALSE(app.pending_job);
    EXPECT_EQ(app.active_data, first);
    EXPECT_EQ(app.tree.size(), 1u);
}

TEST_F(DecodeJobs, ResultForAFileNoLongerSelectedIsOnlyCached) {
    const auto a = write("a.asc", tiny_log);
    const auto b = write("b.asc", tiny_log);
    PlotterApp app = app_with_files({a, b});
    app.selected_file = 0;
    start_or_use_cached(app, 0, RepaintHandle{});
    finish_job(app);
    const DataSetHandle shown = app.active_data;

    start_or_use_cached(app, 1, RepaintHandle{});  // B's job, while A stays selected
    finish_job(app);
    EXPECT_EQ(app.decode_cache.count(b.native()), 1u);
    EXPECT_EQ(app.active_data, shown);
}

TEST_F(DecodeJobs, CachedFileWhileAnotherJobIsPendingLeavesThatJobRunning) {
    const auto a = write("a.asc", tiny_log);
    const auto b = write("b.asc", tiny_log);
    PlotterApp app = app_with_files({a, b});
    app.selected_file = 1;
    start_or_use_cached(app, 1, RepaintHandle{});
    finish_job(app);
    const DataSetHandle b_data = app.active_data;

    start_or_use_cached(app, 0, RepaintHandle{});  // A decoding
    app.selected_file = 1;
    start_or_use_cached(app, 1, RepaintHandle{});  // B from the cache
    ASSERT_TRUE(app.pending_job);
    EXPECT_EQ(app.pending_job->index, 0u);
    EXPECT_EQ(app.active_data, b_data);

    finish_job(app);
    EXPECT_EQ(app.decode_cache.count(a.native()), 1u);
    EXPECT_EQ(app.active_data, b_data) << "A's result is cached but not shown";
}

TEST_F(DecodeJobs, NewJobAbandonsThePendingOne) {
    const auto a = write("a.asc", tiny_log);
    const auto b = write("b.asc", tiny_log);
    PlotterApp app = app_with_files({a, b});
    app.selected_file = 0;
    start_or_use_cached(app, 0, RepaintHandle{});
    app.selected_file = 1;
    start_or_use_cached(app, 1, RepaintHandle{});
    ASSERT_TRUE(app.pending_job);
    EXPECT_EQ(app.pending_job->index, 1u);

    finish_job(app);
    EXPECT_EQ(app.decode_cache.count(a.native()), 0u) << "the abandoned job's result is lost";
    EXPECT_EQ(app.decode_cache.count(b.native()), 1u);
    EXPECT_EQ(app.active_data, app.decode_cache.at(b.native()));
}

TEST_F(DecodeJobs, FailedDecodeClearsTheJobAndSaysWhy) {
    const auto log = write("broken.asc", broken_log);
    PlotterApp app = app_with_files({log});
    app.selected_file = 0;
    ::testing::internal::CaptureStderr();
    start_or_use_cached(app, 0, RepaintHandle{});
    EXPECT_TRUE(app.pending_job);
    finish_job(app);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(app.decode_cache.empty());
    EXPECT_FALSE(app.active_data);
    ASSERT_TRUE(app.message);
    EXPECT_FALSE(app.message->empty());
    EXPECT_NE(errors.find(*app.message), std::string::npos) << "the reason also goes to stderr";
}

TEST_F(DecodeJobs, WithoutADbcNothingStarts) {
    PlotterApp app;
    app.asc_files.push_back(write("run.asc", tiny_log));
    app.selected_file = 0;
    start_or_use_cached(app, 0, RepaintHandle{});
    EXPECT_FALSE(app.pending_job);
    EXPECT_FALSE(app.active_data);
}

TEST_F(DecodeJobs, ActivateDecodedNeedsADbcAndACacheEntry) {
    const auto log = write("run.asc", tiny_log);
    PlotterApp app = app_with_files({log});
    activate_decoded(app, 0);  // not cached
    EXPECT_FALSE(app.active_data);

    auto data = std::make_shared<const trovo::DataSet>();
    app.decode_cache[log.native()] = data;
    PlotterApp no_dbc;
    no_dbc.asc_files.push_back(log);
    no_dbc.decode_cache[log.native()] = data;
    activate_decoded(no_dbc, 0);
    EXPECT_FALSE(no_dbc.active_data);

    activate_decoded(app, 0);
    EXPECT_EQ(app.active_data, data);
}

// The hand-over on its own, with a channel the test controls.
TEST(TakeDecodeResult, WaitsWhileTheJobRunsAndLeavesWhenItEndsSilently) {
    PlotterApp app;
    app.asc_files.push_back("x.asc");
    auto [sender, receiver] = support::make_channel<DecodeResult>();
    app.pending_job = PendingJob{std::move(receiver), "x.asc", 0};
    auto closing = std::make_unique<support::Sender<DecodeResult>>(std::move(sender));

    take_decode_result(app);
    EXPECT_TRUE(app.pending_job) << "nothing arrived yet";

    closing.reset();  // the job ends without sending
    take_decode_result(app);
    EXPECT_FALSE(app.pending_job);
    ASSERT_TRUE(app.message);
    EXPECT_NE(app.message->find("x.asc"), std::string::npos);
}

TEST(TakeDecodeResult, ReplacesAnEntryAlreadyCachedUnderThePath) {
    PlotterApp app;
    app.asc_files.push_back("x.asc");
    auto old_data = std::make_shared<const trovo::DataSet>();
    auto new_data = std::make_shared<const trovo::DataSet>();
    app.decode_cache["x.asc"] = old_data;
    auto [sender, receiver] = support::make_channel<DecodeResult>();
    app.pending_job = PendingJob{std::move(receiver), "x.asc", 0};
    ASSERT_TRUE(sender.send(DecodeResult(DataSetHandle(new_data))));

    take_decode_result(app);
    EXPECT_FALSE(app.pending_job);
    EXPECT_EQ(app.decode_cache.at("x.asc"), new_data);
    EXPECT_FALSE(app.active_data) << "no file selected: only cached";
}

}  // namespace
}  // namespace trovoplotter
