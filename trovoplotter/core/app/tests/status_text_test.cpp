// The status bar's texts: the shown log's figures, live capture, a decode's progress.
#include <trovoplotter/core/app/status_text.hpp>

#include <gtest/gtest.h>

#include <memory>

namespace trovoplotter {
namespace {

// The functions under test turn figures into text, and whatever varies, such as the time now, the
// frame rate or the zoom's precision, is passed in, so exact strings can be compared without a
// running clock. The tests go from single numbers up to the whole bar, where status_text joins the
// live part and the text data_set_status gives for the shown log.
TEST(StatusText, NumbersAndSizesAsPeopleReadThem) {
    const std::pair<std::uint64_t, const char*> thousands[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {123456, "123,456"}, {1234567, "1,234,567"},
    };
    for (const auto& [value, text] : thousands) EXPECT_EQ(with_thousands(value), text);
    // Units are decimal and chosen after rounding: 999,949 bytes round to 999.9 KB, while 999,950
    // would round to 1000.0 KB and so become 1.0 MB.
    const std::pair<std::uint64_t, const char*> sizes[] = {
        {0, "0 B"}, {999, "999 B"}, {1000, "1.0 KB"}, {999'949, "999.9 KB"}, {999'950, "1.0 MB"},
        {300'000'000, "300.0 MB"}, {1'500'000'000, "1.5 GB"},
    };
    for (const auto& [bytes, text] : sizes) EXPECT_EQ(byte_size(bytes), text) << bytes;
}

TEST(StatusText, ShownLogCountsEverythingTheUserMayLookFor) {
    trovo::DataSet data;
    // Frames are summed over all identifiers, known or not: 1500 + 1 = 1,501.
    data.frames[0x123].resize(1500);
    data.frames[0x200].resize(1);
    // Naming the key is enough to insert an empty entry, which counts as the one message.
    data.metadata[0x123];
    data.unknown_ids = {0x200};
    data.error_frames.assign(2, trovo::ErrorFrameRecord{1.0, 1, 0});
    data.skipped_lines = 1;
    data.decode_seconds = 1.234;
    EXPECT_EQ(data_set_status("run.asc", data),
              "run.asc: 1,501 frames, 1 message, 1 unknown identifier, 2 error frames, 1 line skipped, "
              "decoded in 1.23 s");
    // Read back from its store: how long that took, not the decode that wrote it.
    data.from_store = true;
    // The decode time of 1.234 s is still set, so the text has to choose by from_store; 0.0456 s
    // rounds to 0.05.
    data.read_seconds = 0.0456;
    EXPECT_EQ(
        data_set_status("run.asc", data),
        "run.asc: 1,501 frames, 1 message, 1 unknown identifier, 2 error frames, 1 line skipped, "
        "read from the cache in 0.05 s");
}

TEST(StatusText, LiveCaptureSaysWhetherItRuns) {
    EXPECT_EQ(live_status_text({"can0", std::nullopt}, 12345, 812.4), "can0: capturing, 812 frames/s, 12,345 frames");
    EXPECT_EQ(live_status_text({"can0", std::nullopt}, 0, std::nullopt), "can0: capturing, 0 frames");
    // A failed capture shows no rate, and its frame count only if frames had arrived: none here, 7
    // in the next case.
    EXPECT_EQ(live_status_text({"can0", "No such device"}, 0, std::nullopt), "can0: failed: No such device");
    EXPECT_EQ(live_status_text({"can0", "the interface stopped delivering frames"}, 7, 0.0),
              "can0: failed: the interface stopped delivering frames, 7 frames");
}

TEST(StatusText, DecodeProgressFromTheJobsCounters) {
    auto [sender, receiver] = support::make_channel<DecodeResult>();
    const auto start = std::chrono::steady_clock::now();
    PendingJob job{std::move(receiver), "/logs/run.asc", 0, std::make_shared<trovo::DecodeProgress>(), start};
    const auto later = start + std::chrono::milliseconds(3250);
    // The total is still zero, so the fraction must not be computed by dividing by it; the text
    // leaves out percentage and sizes too.
    EXPECT_EQ(decode_fraction(job), 0.0f) << "before the size is known";
    EXPECT_EQ(decode_progress_text(job, later), "Decoding run.asc: 3.2 s");
    job.progress->bytes_total = 300'000'000;
    job.progress->bytes_parsed = 135'000'000;
    EXPECT_FLOAT_EQ(decode_fraction(job), 0.45f);
    EXPECT_EQ(decode_progress_text(job, later), "Decoding run.asc: 45 %, 135.0 MB of 300.0 MB, 3.2 s");
    job.progress->bytes_parsed = 400'000'000;  // never more than all of it
    EXPECT_FLOAT_EQ(decode_fraction(job), 1.0f);
}

TEST(StatusText, LiveCaptureAndTheShownLogSideBySide) {
    PlotterApp app;
    EXPECT_EQ(status_text(app, std::nullopt, {}), "");
    app.asc_files = {"/logs/run.asc"};
    auto data = std::make_shared<trovo::DataSet>();
    app.active_data = data;
    EXPECT_EQ(status_text(app, std::nullopt, {}), "") << "a data set of no listed file is not named";
    // The position in asc_files supplies the name, of which only the last path component is shown.
    app.shown_file = 0;
    const std::string shown = data_set_status("run.asc", *data);
    EXPECT_EQ(status_text(app, std::nullopt, {}), shown);
    app.live_status = LiveStatus{"can0", "no DBC loaded"};
    EXPECT_EQ(status_text(app, std::nullopt, {}), "can0: failed: no DBC loaded   |   " + shown);
}

TEST(StatusText, PointerTimeAtTheZoomsPrecisionWithTheWallClock) {
    EXPECT_EQ(pointer_time_text(12.3456789, 0.001, std::nullopt), "t = 12.346 s");
    const trovo::DateTime start{2023, 3, 14, 21, 12, 40};
    // 12.3456789 s after 21:12:40 is 21:12:52.346, with the same three decimals as the relative
    // time.
    EXPECT_EQ(pointer_time_text(12.3456789, 0.001, start), "t = 12.346 s  2023-03-14 21:12:52.346");
}

}  // namespace
}  // namespace trovoplotter
