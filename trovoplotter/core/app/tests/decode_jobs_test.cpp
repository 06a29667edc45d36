#include <trovoplotter/core/testing/app_fixture.hpp>

#include <trovoplotter/core/app/decode_jobs.hpp>
#include <trovoplotter/core/tree/node_id.hpp>
#include <trovoplotter/core/app/plotter_app.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

namespace trovoplotter {
namespace {

using testing::broken_log;
using testing::tiny_log;

class DecodeJobs : public testing::AppFixture {};

TEST_F(DecodeJobs, MissStartsAJobWhoseResultIsCachedAndShown) {
    const auto log = write("run.asc", tiny_log);
    PlotterApp app = app_with_files({log});
    app.selected_file = 0;
    app.messages.push_back({MessageTopic::Log, "an old failure"});
    app.messages.push_back({MessageTopic::Dbc, "a DBC failure"});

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
    ASSERT_EQ(app.messages.size(), 1u) << "showing a data set clears what was said about logs";
    EXPECT_EQ(app.messages[0].text, "a DBC failure");
    EXPECT_EQ(app.shown_file, 0u);
}

TEST_F(DecodeJobs, AWindowThatUsesStoresKeepsADecodedLogAndReadsItBack) {
    const auto cache_home = dir_ / "cache";
    ::setenv("XDG_CACHE_HOME", cache_home.c_str(), 1);
    ::setenv("TROVO_STORE_MIN_BYTES", "0", 1);  // a small log is kept too
    const auto log = write("run.asc", tiny_log);
    const auto stores = [&] {
        std::vector<std::filesystem::path> found;
        std::error_code ec;
        for (const auto& entry :
             std::filesystem::directory_iterator(cache_home / "trovoplotter", ec)) {
            if (entry.path().extension() == ".trovostore") found.push_back(entry.path());
        }
        return found;
    };
    // The job writes the store after it has handed the data set over.
    const auto wait_for_a_store = [&] {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (stores().empty() && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };

    // A record made outside the window leaves the cache alone.
    PlotterApp plain = app_with_files({log});
    plain.selected_file = 0;
    start_or_use_cached(plain, 0, RepaintHandle{});
    finish_job(plain);
    EXPECT_TRUE(stores().empty());

    PlotterApp app = app_with_files({log});
    app.store_use.on = true;
    app.selected_file = 0;
    start_or_use_cached(app, 0, RepaintHandle{});
    finish_job(app);
    wait_for_a_store();
    const std::vector<std::filesystem::path> kept = stores();
    ASSERT_EQ(kept.size(), 1u);
    const auto long_ago = std::filesystem::last_write_time(kept[0]) - std::chrono::hours(24);
    std::filesystem::last_write_time(kept[0], long_ago);

    // Opened again in a new window: read from the store (its last use moves), the same frames.
    PlotterApp again = app_with_files({log});
    again.store_use.on = true;
    again.selected_file = 0;
    start_or_use_cached(again, 0, RepaintHandle{});
    finish_job(again);
    EXPECT_GT(std::filesystem::last_write_time(kept[0]), long_ago);
    ASSERT_TRUE(again.active_data);
    EXPECT_EQ(again.active_data->frames.at(291).size(), app.active_data->frames.at(291).size());
    EXPECT_EQ(again.tree.size(), app.tree.size());
    EXPECT_FALSE(app.active_data->from_store);
    EXPECT_TRUE(again.active_data->from_store) << "the status bar says it was read, not decoded";

    // A frame damaged on disk: shown from the store at once, then replaced by a fresh decode, with
    // a note saying why, and the store written again.
    {
        std::fstream store(kept[0], std::ios::in | std::ios::out | std::ios::binary);
        store.seekg(-3, std::ios::end);
        const char byte = static_cast<char>(store.get() ^ 0x10);
        store.seekp(-3, std::ios::end);
        store.put(byte);
    }
    PlotterApp damaged = app_with_files({log});
    damaged.store_use.on = true;
    damaged.selected_file = 0;
    ::testing::internal::CaptureStderr();
    start_or_use_cached(damaged, 0, RepaintHandle{});
    finish_job(damaged);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (damaged.active_data->from_store && std::chrono::steady_clock::now() < give_up) {
        take_decode_result(damaged);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(damaged.active_data->from_store);
    EXPECT_EQ(damaged.active_data->frames.at(291)[1].data, app.active_data->frames.at(291)[1].data);
    EXPECT_EQ(damaged.decode_cache.at(log.native()), damaged.active_data);
    ASSERT_EQ(damaged.messages.size(), 1u);
    EXPECT_EQ(
        damaged.messages[0].text,
        "The decoded copy of run.asc in the cache was damaged, so the log was decoded again.");
    wait_for_a_store();
    EXPECT_EQ(stores().size(), 1u);
    ::unsetenv("XDG_CACHE_HOME");
    ::unsetenv("TROVO_STORE_MIN_BYTES");
}

TEST_F(DecodeJobs, JobWithARepaintHandleAsksForAFrameWhenDone) {
    const auto log = write("run.asc", tiny_log);
    PlotterApp app = app_with_files({log});
    app.selected_file = 0;
    auto repaints = std::make_shared<std::atomic<int>>(0);
    start_or_use_cached(app, 0, [repaints] { ++*repaints; });
    finish_job(app);
    // The job asks for the frame just after it sends: the result may be taken over first.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (repaints->load() == 0 && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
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
    ASSERT_EQ(app.messages.size(), 1u);
    const AppMessage& message = app.messages[0];
    EXPECT_NE(message.text.find("broken.asc"), std::string::npos) << message.text;
    EXPECT_EQ(message.action, MessageAction::None) << "the example DBC has its attribute defaults";
    EXPECT_EQ(errors, message.text + "\n") << "the reason also goes to stderr, once";
    EXPECT_EQ(app.failed_files.at(log.native()), message.text) << "the file keeps its mark";
}

TEST_F(DecodeJobs, AFailedLogIsNotHighlightedWhileAnotherLogIsShown) {
    const auto good = write("good.asc", tiny_log);
    const auto broken = write("broken.asc", broken_log);
    PlotterApp app = app_with_files({good, broken});
    app.selected_file = 0;
    start_or_use_cached(app, 0, RepaintHandle{});
    finish_job(app);
    app.selected_file = 1;
    ::testing::internal::CaptureStderr();
    start_or_use_cached(app, 1, RepaintHandle{});
    finish_job(app);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(app.shown_file, 0u);
    EXPECT_EQ(app.selected_file, 0u) << "the list marks the log whose data is on screen";
    EXPECT_TRUE(app.failed_files.contains(broken.native())) << "the failed one keeps its mark";
}

TEST_F(DecodeJobs, WithoutADbcTheLogShowsItsIdentifiersByTheirBytes) {
    PlotterApp app;
    app.asc_files.push_back(write("run.asc", tiny_log));
    app.selected_file = 0;
    start_or_use_cached(app, 0, RepaintHandle{});
    ASSERT_TRUE(app.pending_job);
    finish_job(app);
    ASSERT_TRUE(app.active_data);
    ASSERT_FALSE(app.tree.empty());
    for (const MessageNode& node : app.tree) EXPECT_TRUE(node.raw) << node.label;
}

TEST_F(DecodeJobs, ActivateDecodedNeedsACacheEntry) {
    const auto log = write("run.asc", tiny_log);
    PlotterApp app = app_with_files({log});
    activate_decoded(app, 0);  // not cached
    EXPECT_FALSE(app.active_data);

    auto data = std::make_shared<const trovo::DataSet>();
    app.decode_cache[log.native()] = data;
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
    ASSERT_EQ(app.messages.size(), 1u);
    EXPECT_NE(app.messages[0].text.find("x.asc"), std::string::npos);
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

namespace trovoplotter {
namespace {

using testing::tiny_log;

class DecodeChoices : public testing::AppFixture {
protected:
    // Decodes the selected file to its end, keeping the job's lines off the test output.
    void decode_selected(PlotterApp& app) {
        ::testing::internal::CaptureStderr();
        start_or_use_cached(app, *app.selected_file, RepaintHandle{});
        finish_job(app);
        ::testing::internal::GetCapturedStderr();
    }
};

TEST_F(DecodeChoices, MissingAttributeDefaultsOfferTheBuiltInsAndTheChoiceDecodesAgain) {
    const auto log = write("run.asc", tiny_log);
    PlotterApp app;
    ::testing::internal::CaptureStderr();
    load_dbc(app, write_dbc_without_defaults());
    ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(app.databases.size(), 1u);
    app.asc_files = {log};
    app.selected_file = 0;
    decode_selected(app);
    ASSERT_EQ(app.messages.size(), 1u);
    EXPECT_NE(app.messages[0].text.find("BA_DEF_DEF_"), std::string::npos) << app.messages[0].text;
    EXPECT_EQ(app.messages[0].action, MessageAction::DecodeWithDefaultAttributes);
    EXPECT_TRUE(app.failed_files.contains(log.native()));

    use_default_attributes(app, true, RepaintHandle{});
    EXPECT_EQ(app.missing_attributes, trovo::MissingAttributes::UseBuiltIns);
    EXPECT_TRUE(app.messages.empty()) << "what the other choice said is no longer true";
    EXPECT_TRUE(app.failed_files.empty());
    ASSERT_TRUE(app.pending_job) << "the selected file decodes again";
    finish_job(app);
    ASSERT_TRUE(app.active_data);
    EXPECT_EQ(app.active_data->frames.at(291).size(), 2u);

    // Back to the strict choice: what the built-ins made is dropped, and the failure returns.
    use_default_attributes(app, false, RepaintHandle{});
    EXPECT_FALSE(app.active_data);
    EXPECT_FALSE(app.decode_cache.contains(log.native()));
    ::testing::internal::CaptureStderr();
    finish_job(app);
    ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(app.messages.size(), 1u);
    EXPECT_EQ(app.messages[0].action, MessageAction::DecodeWithDefaultAttributes);
}

// A J1939 database that does not mark its message so: the choice decodes the shown log again with
// the frames of another source matched; loading the database again keeps it.
TEST_F(DecodeChoices, ReadAsJ1939DecodesAgainAndStaysWithTheDatabase) {
    std::ifstream demo(testing::demo_dbc);
    std::string dbc_text((std::istreambuf_iterator<char>(demo)), std::istreambuf_iterator<char>());
    dbc_text.insert(
        dbc_text.find("BO_ 291"),
        "BO_ 2566844158 ET1: 8 ECM\n SG_ CoolantTemp : 0|8@1+ (1,-40) [0|0] \"degC\" ECM\n\n");
    const auto j1939_dbc = write("unmarked_j1939.dbc", dbc_text);
    // ET1 (PGN 65262) from source 0x21, not the 0xFE the DBC writes.
    const auto log = write(
        "truck.asc", tiny_log + "   0.030000 1  2566843937      Rx   D 8 100 0 0 0 0 0 0 0\r\n");
    const std::uint32_t filed = 0x98FEEE21;
    PlotterApp app;
    load_dbc(app, j1939_dbc);
    ASSERT_EQ(app.databases.size(), 1u);
    app.asc_files = {log};
    app.selected_file = 0;
    decode_selected(app);
    ASSERT_TRUE(app.active_data);
    EXPECT_TRUE(app.active_data->metadata.at(filed).raw)
        << "not J1939 unless asked: its bytes only";

    read_as_j1939(app, 0, true, RepaintHandle{});
    EXPECT_FALSE(app.active_data) << "decoded the other way";
    finish_job(app);
    ASSERT_TRUE(app.active_data);
    ASSERT_TRUE(app.active_data->metadata.contains(filed));
    EXPECT_EQ(app.active_data->metadata.at(filed).name, "ET1");
    EXPECT_EQ(app.active_data->frames.at(291).size(), 2u) << "other messages as before";

    load_dbc(app, j1939_dbc);
    ASSERT_EQ(app.databases.size(), 1u);
    EXPECT_TRUE(app.databases[0].read_as_j1939) << "the same database again";
    finish_job(app);
    load_dbc(app, testing::demo_dbc);
    ASSERT_EQ(app.databases.size(), 2u);
    EXPECT_FALSE(app.databases[1].read_as_j1939);
    finish_job(app);
}

TEST_F(DecodeChoices, TheChoiceChangesNothingForADbcWithItsDefaults) {
    const auto log = write("run.asc", tiny_log);
    PlotterApp app = app_with_files({log});
    app.selected_file = 0;
    decode_selected(app);
    const DataSetHandle shown = app.active_data;
    ASSERT_TRUE(shown);

    use_default_attributes(app, true, RepaintHandle{});
    EXPECT_EQ(app.missing_attributes, trovo::MissingAttributes::UseBuiltIns);
    EXPECT_FALSE(app.pending_job) << "the same data would come out";
    EXPECT_EQ(app.active_data, shown);
    EXPECT_EQ(app.decode_cache.at(log.native()), shown);
}

TEST_F(DecodeChoices, OtherFailuresOfferNoDefaultAttributes) {
    PlotterApp app;
    ::testing::internal::CaptureStderr();
    load_dbc(app, write_dbc_without_defaults());
    ::testing::internal::GetCapturedStderr();
    app.asc_files = {write("broken.asc", testing::broken_log)};
    app.selected_file = 0;
    decode_selected(app);
    ASSERT_EQ(app.messages.size(), 1u);
    EXPECT_EQ(app.messages[0].action, MessageAction::None) << "the header fails before any attribute is needed";
}

TEST_F(DecodeChoices, CancelStopsTheJobCachesNothingAndKeepsTheShownFile) {
    const auto a = write("a.asc", tiny_log);
    const auto b = write("b.asc", tiny_log);
    PlotterApp app = app_with_files({a, b});
    app.selected_file = 0;
    decode_selected(app);
    const DataSetHandle shown = app.active_data;

    app.selected_file = 1;
    start_or_use_cached(app, 1, RepaintHandle{});
    ASSERT_TRUE(app.pending_job);
    const auto progress = app.pending_job->progress;
    ASSERT_TRUE(progress);
    cancel_decode(app);
    EXPECT_TRUE(progress->cancel.load()) << "the workers are told to stop";
    EXPECT_FALSE(app.pending_job);
    EXPECT_EQ(app.selected_file, 0u) << "the selection goes back to the file still shown";
    EXPECT_EQ(app.shown_file, 0u);
    EXPECT_EQ(app.active_data, shown);
    EXPECT_FALSE(app.decode_cache.contains(b.native()));
    EXPECT_TRUE(app.messages.empty());
    EXPECT_TRUE(app.failed_files.empty()) << "a cancelled file did not fail";
}

TEST_F(DecodeChoices, ANewJobStopsTheOneItReplaces) {
    const auto a = write("a.asc", tiny_log);
    const auto b = write("b.asc", tiny_log);
    PlotterApp app = app_with_files({a, b});
    start_or_use_cached(app, 0, RepaintHandle{});
    const auto first = app.pending_job->progress;
    start_or_use_cached(app, 1, RepaintHandle{});
    EXPECT_TRUE(first->cancel.load());
    EXPECT_FALSE(app.pending_job->progress->cancel.load());
    ::testing::internal::CaptureStderr();
    finish_job(app);
    ::testing::internal::GetCapturedStderr();
}

TEST_F(DecodeChoices, NotesOfTheShownLogGoToTheMessageLine) {
    const auto a = write("a.blf", "");
    const auto b = write("b.asc", "");
    PlotterApp app = app_with_files({a, b});
    auto with_note = std::make_shared<trovo::DataSet>();
    with_note->notes = {"the file ends in the middle of an object"};
    app.decode_cache[a.native()] = with_note;
    app.decode_cache[b.native()] = std::make_shared<const trovo::DataSet>();

    activate_decoded(app, 0);
    ASSERT_EQ(app.messages.size(), 1u);
    EXPECT_EQ(app.messages[0].text, "a.blf: the file ends in the middle of an object");
    EXPECT_TRUE(app.messages[0].is_note);
    activate_decoded(app, 0);
    EXPECT_EQ(app.messages.size(), 1u) << "shown again, said once";

    activate_decoded(app, 1);
    EXPECT_TRUE(app.messages.empty()) << "the note belongs to the log that is no longer shown";
}

}  // namespace
}  // namespace trovoplotter
