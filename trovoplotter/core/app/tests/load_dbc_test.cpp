/*
 * Checks how loading, binding, rereading and removing databases affects a record that is already
 * in use. A failed load may add a message but must leave databases, data, tree and job as they
 * were. A successful change drops what was decoded with the old choice and starts a job for the
 * selected file, if there is one. The busy_app helper builds such a record with a job whose
 * sending end stays in the fixture, so a test can find out whether the job was dropped.
 */
#include <trovoplotter/core/testing/app_fixture.hpp>

#include <trovoplotter/core/app/decode_jobs.hpp>
#include <trovoplotter/core/app/load_dbc.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace trovoplotter {
namespace {

using testing::tiny_log;

class LoadDbc : public testing::AppFixture {
protected:
    // A record in the middle of things: DBC loaded, a file shown, another being decoded.
    PlotterApp busy_app() {
        // Kept in the fixture because the tests need the path again, as the cache key and to
        // recognise the restarted job.
        shown_ = write("shown.asc", tiny_log);
        PlotterApp app = app_with_files({shown_, write("other.asc", tiny_log)});
        app.selected_file = 0;
        // Empty on purpose: the tests ask whether this handle is still shown or cached, not what
        // is in it.
        app.decode_cache[shown_.native()] = std::make_shared<const trovo::DataSet>();
        activate_decoded(app, 0);
        app.tree.push_back(MessageNode{"0x123  EngineData", {}, NodeId::message(291)});
        auto [sender, receiver] = support::make_channel<DecodeResult>();
        // The job is for position 1 while position 0 is selected. A restart therefore shows up as
        // a change of index from 1 to 0.
        app.pending_job = PendingJob{std::move(receiver), app.asc_files[1], 1};
        // As long as the sender lives the job stays unfinished, and a later send tells whether the
        // receiver still exists.
        job_sender_ = std::make_unique<support::Sender<DecodeResult>>(std::move(sender));
        app.plots.push_back(PlotGroup{{}, PlotId{7}});
        return app;
    }

    std::filesystem::path shown_;
    std::unique_ptr<support::Sender<DecodeResult>> job_sender_;
};

TEST_F(LoadDbc, FailureChangesNothingButSaysWhyAndWhere) {
    struct Case {
        std::filesystem::path path;
        std::string reason;  // where and why, after the path
    };
    const Case cases[] = {
        {dir_ / "missing.dbc", ": cannot open: No such file or directory"},
        {write("garbage.dbc", "VERSION \"\"\n\nBO_ 291 EngineData 8 ECU\n"), ": line 3, column "},
        {dir_, ": cannot read: is a directory"},
    };
    for (const auto& [path, reason] : cases) {
        // A new record for each case, so that one message is the right count every time.
        PlotterApp app = busy_app();
        ASSERT_EQ(app.databases.size(), 1u);
        // Handles taken before the load show that the same objects are still in place afterwards,
        // which the counts alone could not.
        const DbcHandle dbc = app.databases[0].dbc;
        const DataSetHandle shown = app.active_data;
        ::testing::internal::CaptureStderr();
        load_dbc(app, path);
        const std::string printed = ::testing::internal::GetCapturedStderr();
        ASSERT_EQ(app.messages.size(), 1u) << path;
        const AppMessage& message = app.messages[0];
        EXPECT_EQ(message.topic, MessageTopic::Dbc);
        EXPECT_TRUE(message.text.starts_with("Cannot load the DBC " + path.string() + reason)) << message.text;
        EXPECT_EQ(printed, message.text + "\n") << "standard error says the same";
        ASSERT_EQ(app.databases.size(), 1u) << path;
        EXPECT_EQ(app.databases[0].dbc, dbc) << path;
        EXPECT_EQ(app.decode_cache.size(), 1u) << path;
        EXPECT_EQ(app.active_data, shown) << path;
        EXPECT_EQ(app.tree.size(), 1u) << path;
        ASSERT_TRUE(app.pending_job) << path;
        EXPECT_EQ(app.pending_job->index, 1u) << path;
    }
}

TEST_F(LoadDbc, SuccessInvalidatesEverythingDecodedAndRestartsTheSelectedFile) {
    PlotterApp app = busy_app();
    const DbcHandle previous = app.databases.at(0).dbc;
    // One message for each of three topics, so the single one left shows that clearing goes by
    // topic and does not empty the list.
    app.messages = {{MessageTopic::Dbc, "Cannot load the DBC x.dbc: line 1"},
                    {MessageTopic::Log, "Cannot decode other.asc"},
                    {MessageTopic::Live, "Cannot start live CAN: no DBC loaded."}};
    app.failed_files[app.asc_files[1].native()] = "Cannot decode other.asc";
    // The job made by busy_app is given no progress of its own here. The test keeps a second owner
    // because the job is about to be replaced.
    const auto job_progress = std::make_shared<trovo::DecodeProgress>();
    app.pending_job->progress = job_progress;
    // This is the same file busy_app already has loaded, so the count stays at 1 while the handle
    // must be a newly read one.
    load_dbc(app, testing::demo_dbc);

    ASSERT_EQ(app.messages.size(), 1u) << "failures of loading and decoding are no longer true";
    EXPECT_EQ(app.messages[0].topic, MessageTopic::Live);
    EXPECT_TRUE(app.failed_files.empty()) << "every file may decode with the new DBC";
    EXPECT_TRUE(job_progress->cancel.load()) << "the old job is told to stop";
    EXPECT_FALSE(app.shown_file);

    // The same file again is loaded in its place, not beside it.
    ASSERT_EQ(app.databases.size(), 1u);
    EXPECT_NE(app.databases[0].dbc, previous);
    EXPECT_EQ(app.databases[0].path, testing::demo_dbc);
    EXPECT_FALSE(app.active_data);
    EXPECT_TRUE(app.tree.empty());
    // Has to be checked before finish_job, since the new result is cached under the same path.
    EXPECT_FALSE(app.decode_cache.contains(shown_.native()));
    // The old job was dropped (its sender sees nobody listening); the selected file decodes anew.
    EXPECT_FALSE(job_sender_->send(DecodeResult(DataSetHandle{})));
    ASSERT_TRUE(app.pending_job);
    EXPECT_EQ(app.pending_job->index, 0u);
    EXPECT_EQ(app.pending_job->path, shown_);
    EXPECT_EQ(app.plots.size(), 1u) << "the plots stay, to be filled by the new data set";

    finish_job(app);
    EXPECT_TRUE(app.active_data);
    // The row put in by hand was cleared above, so this one was built from the newly decoded log.
    EXPECT_EQ(app.tree.size(), 1u);
}

TEST_F(LoadDbc, WithoutASelectedFileNothingIsDecoded) {
    PlotterApp app;
    // The file is put on the list but not selected, so the load has nothing to decode.
    app.asc_files.push_back(write("listed.asc", tiny_log));
    load_dbc(app, testing::demo_dbc);
    EXPECT_EQ(app.databases.size(), 1u);
    EXPECT_FALSE(app.pending_job);
}

// The literal is split after \xB0 because a hex escape takes in every hex digit that follows, and
// C is one: unsplit, it would be read as \xB0C.
TEST_F(LoadDbc, WindowsCodePageDbcIsReadAsWell) {
    // "°C" in Windows-1252 is the single byte 0xB0.
    const auto path = write("cp1252.dbc",
                            "VERSION \"\"\n\nBU_: ECM\n\n"
                            "BO_ 291 EngineData: 8 ECM\n"
                            " SG_ EngineTemp : 16|8@1- (1,0) [-40|127] \"\xB0" "C\" Dashboard\n");
    PlotterApp app;
    load_dbc(app, path);
    ASSERT_EQ(app.databases.size(), 1u);
    EXPECT_EQ(app.databases[0].path, path);
}

TEST_F(LoadDbc, DatabasesAddUpAndEachChangeDecodesTheShownLogAgain) {
    const auto other =
        write("other.dbc",
              "VERSION \"\"\n\nBO_ 1 Other: 8 ECU\n SG_ X : 0|8@1+ (1,0) [0|255] \"\" ECU\n");
    PlotterApp app = app_with_files({write("shown.asc", tiny_log)});
    app.selected_file = 0;
    // A real decode with the demo DBC alone, so that there is shown data for the second database
    // to replace.
    start_or_use_cached(app, 0, {});
    finish_job(app);
    ASSERT_TRUE(app.active_data);
    load_dbc(app, other);
    ASSERT_EQ(app.databases.size(), 2u);
    EXPECT_EQ(app.databases[0].path, testing::demo_dbc) << "loaded first, it still wins";
    EXPECT_EQ(app.databases[1].path, other);
    EXPECT_TRUE(app.pending_job) << "the shown log is decoded with both";
    finish_job(app);

    // The steps build on each other in one record. The other DBC is at position 1 for the first
    // two; removing position 0 then moves it to the front, and its channel and J1939 setting must
    // move with it.
    struct Step {
        const char* what;
        std::function<void(PlotterApp&)> change;
        std::size_t databases;
    } const steps[] = {
        {"bound to channel 2", [](PlotterApp& a) { bind_dbc(a, 1, 2); }, 2},
        {"read as J1939", [](PlotterApp& a) { read_as_j1939(a, 1, true); }, 2},
        {"removed", [](PlotterApp& a) { remove_dbc(a, 0); }, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(app);
        EXPECT_EQ(app.databases.size(), step.databases);
        EXPECT_FALSE(app.active_data) << "what was decoded with the old choice is not shown";
        ASSERT_TRUE(app.pending_job);
        // Finishing the job here means that a pending job seen in the next step was started by
        // that step.
        finish_job(app);
        EXPECT_TRUE(app.active_data);
    }
    EXPECT_EQ(app.databases[0].path, other);
    EXPECT_EQ(app.databases[0].channel, std::optional<std::uint8_t>(2));
    EXPECT_TRUE(app.databases[0].read_as_j1939);
    // The same choice again changes nothing.
    bind_dbc(app, 0, 2);
    // The last step's job is finished, so one pending now would come from repeating the binding to
    // channel 2.
    EXPECT_FALSE(app.pending_job);
}

}  // namespace
}  // namespace trovoplotter
