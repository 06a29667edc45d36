/*
 * Passes lists of requests to execute_file_requests and checks the application record they leave:
 * the listed files, the selection, the pending job, the decode cache and the data shown. Decoding
 * runs as a job, so tests that expect decoded data call finish_job between the request and the
 * check. The FileRequests tests mostly start real jobs on small logs, while the RemoveFile fixture
 * fills the record by hand with empty data sets and a job that does not finish. The dropped-files
 * test covers the step before, where paths are turned into requests.
 */
#include <trovoplotter/core/testing/app_fixture.hpp>

#include <trovoplotter/core/app/file_requests.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace trovoplotter {
namespace {

using testing::tiny_log;

class FileRequests : public testing::AppFixture {
protected:
    // A job calls its handle after handing over its result: wait for the call.
    static int repaints_once_settled(const std::atomic<int>& repaints, int expected) {
        // The deadline turns a call that never comes into a failed comparison after ten seconds
        // instead of a test that hangs.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (repaints.load() < expected && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Returning the count rather than a yes or no lets the caller also notice calls beyond the
        // expected number, as far as they have happened by now.
        return repaints.load();
    }
};

TEST_F(FileRequests, FirstAddedFileIsSelectedAndDecodedLaterOnesOnlyListed) {
    PlotterApp app = app_with_files({});
    const auto a = write("a.asc", tiny_log);
    const auto b = write("b.asc", tiny_log);
    // The job may call the handle after finish_job has returned, so the lambda shares ownership of
    // the counter instead of referring to a local variable.
    auto repaints = std::make_shared<std::atomic<int>>(0);
    const RepaintHandle repaint = [repaints] { ++*repaints; };

    execute_file_requests(app, {AddAsc{a}}, repaint);
    EXPECT_EQ(app.selected_file, 0u);
    ASSERT_TRUE(app.pending_job);
    finish_job(app);
    EXPECT_EQ(repaints_once_settled(*repaints, 1), 1)
        << "a file selected automatically wakes the window too";

    // With a already selected, b is listed without a job. No repaint comes from this step, which
    // is why the next wait expects a total of 2 and not 3.
    execute_file_requests(app, {AddAsc{b}}, repaint);
    EXPECT_EQ(app.asc_files.size(), 2u);
    EXPECT_EQ(app.selected_file, 0u);
    EXPECT_FALSE(app.pending_job);

    execute_file_requests(app, {SelectFile{1}}, repaint);
    ASSERT_TRUE(app.pending_job);
    finish_job(app);
    EXPECT_EQ(repaints_once_settled(*repaints, 2), 2)
        << "a file the user picked starts its job with the handle";
    // The cache is keyed by the native path string, and the shown data is the very handle stored
    // there, not a second decode.
    EXPECT_EQ(app.active_data, app.decode_cache.at(b.native()));
}

// As the menu opens a log: added and shown at once, whether new or listed already.
TEST_F(FileRequests, ALogAddedToBeShownIsSelectedEvenAfterOthers) {
    PlotterApp app = app_with_files({});
    const auto a = write("a.asc", tiny_log);
    const auto b = write("b.asc", tiny_log);
    execute_file_requests(app, {AddAsc{a}}, RepaintHandle{});
    finish_job(app);
    // The true asks for the file to be shown as well. Without it b would stay unselected at
    // position 1, as in the test above.
    execute_file_requests(app, {AddAsc{b, true}}, RepaintHandle{});
    EXPECT_EQ(app.selected_file, 1u);
    finish_job(app);
    EXPECT_EQ(app.active_data, app.decode_cache.at(b.native()));
    // Here a is listed already, so the list keeps its two entries and the selection goes back from
    // 1 to 0.
    execute_file_requests(app, {AddAsc{a, true}}, RepaintHandle{});
    EXPECT_EQ(app.asc_files.size(), 2u);
    EXPECT_EQ(app.selected_file, 0u);
}

TEST_F(FileRequests, ADbcLoadedFromTheWindowDecodesTheSelectedFileWithAJobThatWakesIt) {
    PlotterApp app = app_with_files({write("a.asc", tiny_log)});
    // Setting the selection directly starts no decode, so the job found below can only come from
    // loading the DBC.
    app.selected_file = 0;
    auto repaints = std::make_shared<std::atomic<int>>(0);
    execute_file_requests(app, {LoadDbc{testing::demo_dbc}}, [repaints] { ++*repaints; });
    ASSERT_TRUE(app.pending_job);
    finish_job(app);
    EXPECT_TRUE(app.active_data);
    EXPECT_EQ(repaints_once_settled(*repaints, 1), 1);
}

TEST_F(FileRequests, AddingAListedFileSelectsItInsteadOfListingATwin) {
    const auto a = write("a.asc", tiny_log);
    const auto b = write("b.asc", tiny_log);
    // Three spellings of one existing file: the listed path itself, one with a "." step, and one
    // that leaves the folder and enters it again.
    const std::filesystem::path other_names[] = {a, dir_ / "." / "a.asc", dir_ / ".." / dir_.filename() / "a.asc"};
    for (const auto& again : other_names) {
        PlotterApp app = app_with_files({a, b});
        // An empty data set is enough, since the test compares handles and not contents. Having it
        // in the cache means the file can be shown without a job.
        app.decode_cache[a.native()] = std::make_shared<const trovo::DataSet>();
        // Starting on b makes the change to position 0 visible; with a selected from the start the
        // check would prove nothing.
        app.selected_file = 1;
        execute_file_requests(app, {AddAsc{again}}, RepaintHandle{});
        EXPECT_EQ(app.asc_files.size(), 2u) << again;
        EXPECT_EQ(app.selected_file, 0u) << again;
        EXPECT_EQ(app.active_data, app.decode_cache.at(a.native())) << "shown from the cache: " << again;
    }
    // A file that does not exist can only be compared by its name.
    PlotterApp app = app_with_files({dir_ / "gone.asc"});
    app.selected_file = 0;
    // The two names differ by the "." step and there is no file on disk to show that they mean the
    // same one, so a second entry is expected.
    execute_file_requests(app, {AddAsc{dir_ / "." / "gone.asc"}}, RepaintHandle{});
    EXPECT_EQ(app.asc_files.size(), 2u);
}

// Files a, b, c, each decoded (empty data sets), b shown, c failed once.
class RemoveFile : public testing::AppFixture {
protected:
    void SetUp() override {
        testing::AppFixture::SetUp();
        for (const char* name : {"a.asc", "b.asc", "c.asc"}) files.push_back(write(name, tiny_log));
        app = app_with_files({files[0], files[1], files[2]});
        // The loop stops before c, which gets a failure mark instead of data.
        for (std::size_t i = 0; i < 2; ++i) app.decode_cache[files[i].native()] = std::make_shared<const trovo::DataSet>();
        app.failed_files[files[2].native()] = "Cannot decode c.asc";
        app.selected_file = 1;
        // Makes b's cached data the active data and records b as the shown file, which the tests
        // compare against after a removal.
        activate_decoded(app, 1);
        // The data set is empty, so a tree row and a plot are put in by hand to see which of them
        // a removal clears. The id 291 is 0x123 in decimal.
        app.tree.push_back(MessageNode{"0x123  EngineData", {}, NodeId::message(291)});
        app.plots.push_back(PlotGroup{{}, PlotId{3}});
    }
    // A job the test can watch, for the file at `index`.
    std::shared_ptr<trovo::DecodeProgress> pending_job_for(std::size_t index) {
        auto [sender, receiver] = support::make_channel<DecodeResult>();
        // The fixture keeps the sending end so that the job stays open with no result while the
        // test runs.
        senders.push_back(std::move(sender));
        // Shared with the pending job, so the cancel flag can still be read after the job has been
        // taken out of the record.
        auto progress = std::make_shared<trovo::DecodeProgress>();
        app.pending_job = PendingJob{std::move(receiver), app.asc_files[index], index, progress};
        return progress;
    }

    std::vector<std::filesystem::path> files;
    PlotterApp app;
    std::vector<support::Sender<DecodeResult>> senders;
};

TEST_F(RemoveFile, AnEarlierFileMovesThePositionsAfterIt) {
    const DataSetHandle shown = app.active_data;
    const auto job = pending_job_for(2);
    // The fixture has the same name as the request type and hides it here, hence the full
    // qualification.
    execute_file_requests(app, {::trovoplotter::RemoveFile{0}}, RepaintHandle{});
    EXPECT_EQ(app.asc_files, (std::vector<std::filesystem::path>{files[1], files[2]}));
    EXPECT_FALSE(app.decode_cache.contains(files[0].native())) << "its data goes with it";
    // Removing position 0 moves b from 1 to 0 in both the selection and the shown file, and the
    // job for c from 2 to 1. The job itself must go on, since its file is still listed.
    EXPECT_EQ(app.selected_file, 0u);
    EXPECT_EQ(app.shown_file, 0u);
    EXPECT_EQ(app.active_data, shown);
    ASSERT_TRUE(app.pending_job);
    EXPECT_EQ(app.pending_job->index, 1u);
    EXPECT_FALSE(job->cancel.load());
}

TEST_F(RemoveFile, TheShownFileTakesItsDataAndTreeAlong) {
    // This note carries no file path, unlike the failure message in the next test, yet it has to
    // go when the shown log goes.
    app.messages.push_back({MessageTopic::Log, "b.asc: a note", true});
    execute_file_requests(app, {::trovoplotter::RemoveFile{1}}, RepaintHandle{});
    EXPECT_EQ(app.asc_files, (std::vector<std::filesystem::path>{files[0], files[2]}));
    EXPECT_FALSE(app.active_data);
    EXPECT_FALSE(app.shown_file);
    // The selection becomes empty rather than passing to a neighbour, so nothing starts decoding
    // as a side effect of a removal.
    EXPECT_FALSE(app.selected_file);
    EXPECT_TRUE(app.tree.empty());
    EXPECT_TRUE(app.messages.empty());
    EXPECT_FALSE(app.decode_cache.contains(files[1].native()));
    EXPECT_EQ(app.plots.size(), 1u) << "the plots stay, to be filled by the next log shown";
}

TEST_F(RemoveFile, AFileBeingDecodedStopsItsJobAndAFailedOneForgetsItsMarkAndMessage) {
    // The message holds the path of c, while the DBC message after it belongs to no log and has to
    // survive.
    app.messages.push_back(
        {MessageTopic::Log, "Cannot decode c.asc", false, MessageAction::None, files[2].native()});
    app.messages.push_back({MessageTopic::Dbc, "Cannot load the DBC x.dbc", false});
    const auto job = pending_job_for(2);
    execute_file_requests(app, {::trovoplotter::RemoveFile{2}}, RepaintHandle{});
    EXPECT_FALSE(app.pending_job);
    // Dropping the job from the record is not enough: the flag is what tells the decoder to stop
    // working.
    EXPECT_TRUE(job->cancel.load());
    EXPECT_TRUE(app.failed_files.empty());
    ASSERT_EQ(app.messages.size(), 1u) << "its failure goes with it, other messages stay";
    EXPECT_EQ(app.messages[0].topic, MessageTopic::Dbc);
    EXPECT_EQ(app.asc_files.size(), 2u);
    // b stands before the removed file, so its position does not change.
    EXPECT_EQ(app.selected_file, 1u);

    // Two files are left at positions 0 and 1, so 2 is the first position past the end and 99 is
    // far beyond it.
    execute_file_requests(app, {::trovoplotter::RemoveFile{2}, ::trovoplotter::RemoveFile{99}}, RepaintHandle{});
    EXPECT_EQ(app.asc_files.size(), 2u) << "positions outside the list are ignored";
}

TEST_F(FileRequests, SelectingOutsideTheListIsIgnored) {
    PlotterApp app = app_with_files({write("a.asc", tiny_log)});
    // With one file listed, 1 is the first position out of range. The list was filled without
    // selecting anything, so the selection must still be empty afterwards.
    execute_file_requests(app, {SelectFile{1}, SelectFile{99}}, RepaintHandle{});
    EXPECT_FALSE(app.selected_file);
    EXPECT_FALSE(app.pending_job);
}

TEST_F(FileRequests, WithoutADbcLogsDecodeAndTheNextDbcDecodesTheSelectedOneAgain) {
    PlotterApp app;
    const auto a = write("a.asc", tiny_log);
    execute_file_requests(app, {AddAsc{a}}, RepaintHandle{});
    EXPECT_EQ(app.selected_file, 0u);
    ASSERT_TRUE(app.pending_job);
    finish_job(app);
    ASSERT_TRUE(app.active_data);

    // The content is no DBC, so the load fails and the data decoded without a database stays on
    // show.
    execute_file_requests(app, {LoadDbc{write("bad.dbc", "nonsense")}}, RepaintHandle{});
    EXPECT_TRUE(app.databases.empty());
    EXPECT_TRUE(app.active_data) << "a database that does not load changes nothing";
    execute_file_requests(app, {LoadDbc{testing::demo_dbc}}, RepaintHandle{});
    EXPECT_EQ(app.databases.size(), 1u);
    ASSERT_TRUE(app.pending_job);
    // The selected log already has data, but it was decoded without this database, so position 0
    // has to be decoded again.
    EXPECT_EQ(app.pending_job->index, 0u);
    finish_job(app);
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
    // The extension is compared without regard to case, so car.DBC is loaded. "/x/dbc" has no
    // extension at all and is added like a log, as is notes.txt.
    const Expected expected[] = {
        {false, "/x/a.asc"}, {true, "/x/car.DBC"}, {false, "/x/notes.txt"}, {false, "/x/dbc"}, {true, "/x/b.dbc"},
    };
    for (std::size_t i = 0; i < requests.size(); ++i) {
        if (expected[i].load) {
            // Asserted before std::get, which throws when the variant holds the other request
            // type.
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
