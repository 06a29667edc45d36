// The frames view's model: the overview and the bit activity of a log come from jobs the window
// only polls; those of a live capture follow it on the spot; another shown log starts afresh.
#include <trovoplotter/core/frames/frames_model.hpp>
#include <trovoplotter/core/testing/frames_fixture.hpp>

#include <trovoplotter/core/app/shown_series.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace trovoplotter {
namespace {

using testing::add_raw_frames;
using testing::RawFrame;

constexpr std::uint32_t key = 0x1A0;

// Byte 0 counts 0, 1, 2, ...; one frame every 0.1 s on channel 1, and on channel 2 a constant.
std::shared_ptr<trovo::DataSet> counting_log(int frames) {
    auto data = std::make_shared<trovo::DataSet>();
    std::vector<RawFrame> raw;
    for (int i = 0; i < frames; ++i) raw.push_back({0.1 * i, {static_cast<std::uint8_t>(i)}, 1});
    raw.push_back({0.05, {0xFF}, 2});
    std::stable_sort(raw.begin(), raw.end(),
                     [](const RawFrame& a, const RawFrame& b) { return a.time < b.time; });
    add_raw_frames(*data, key, raw);
    return data;
}

class FramesModelTest : public ::testing::Test {
protected:
    void show(DataSetHandle data) {
        app.active_data = std::move(data);
        follow_shown_data(app, {});  // as the frame loop does before drawing: a new generation
    }

    // Polls as the window does, once per frame, until `done` or a minute has passed.
    template <class Done>
    void poll_until(Done done) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        model.follow(app, repaint);
        while (!done() && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            model.follow(app, repaint);
        }
        ASSERT_TRUE(done());
    }

    PlotterApp app;
    FramesModel model;
    std::atomic<int> repaints{0};
    RepaintHandle repaint = [this] { ++repaints; };
};

TEST_F(FramesModelTest, TheOverviewOfALogComesFromAJobAndAsksForAFrame) {
    model.follow(app, repaint);
    EXPECT_EQ(model.overview(), nullptr) << "nothing shown";
    EXPECT_FALSE(model.working());

    show(counting_log(10));
    model.follow(app, repaint);
    // The job asks for a frame once its result is sent, maybe just after the model took it.
    poll_until([&] { return model.overview() != nullptr && repaints.load() >= 1; });
    EXPECT_FALSE(model.computing_overview());
    ASSERT_EQ(model.overview()->rows.size(), 2u);
    EXPECT_EQ(model.overview()->rows[0].count, 10u);

    // Another log: the old overview goes at once (the new one may be there already, its job done
    // before the model looked).
    show(counting_log(4));
    model.follow(app, repaint);
    EXPECT_TRUE(model.overview() == nullptr || model.overview()->rows[0].count == 4u);
    EXPECT_TRUE(model.computing_overview() || model.overview() != nullptr);
    poll_until([&] { return model.overview() != nullptr; });
    EXPECT_EQ(model.overview()->rows[0].count, 4u);
}

TEST_F(FramesModelTest, BitActivityComesFromAJobPerRowAndRangeWithTheLastResultStandingIn) {
    show(counting_log(9));
    poll_until([&] { return model.overview() != nullptr; });

    const ActivityRequest all{key, 1, std::nullopt};
    FramesModel::Activity activity = model.bit_activity(app, all, repaint);
    EXPECT_EQ(activity.counts, nullptr);
    EXPECT_TRUE(model.computing_activity());
    poll_until([&] { return model.bit_activity(app, all, repaint).current; });
    activity = model.bit_activity(app, all, repaint);
    ASSERT_NE(activity.counts, nullptr);
    EXPECT_EQ(activity.counts->frames(), 9u);
    EXPECT_EQ(activity.counts->changes[0], 8u);
    EXPECT_FALSE(model.computing_activity());

    // Another range of the same row: the counts over everything stand in until they come.
    const ActivityRequest some{key, 1, TimeRange{0.0, 0.25}};
    activity = model.bit_activity(app, some, repaint);
    EXPECT_FALSE(activity.current);
    ASSERT_NE(activity.counts, nullptr);
    EXPECT_EQ(activity.counts->frames(), 9u);
    poll_until([&] { return model.bit_activity(app, some, repaint).current; });
    EXPECT_EQ(model.bit_activity(app, some, repaint).counts->frames(), 3u);

    // Another row: nothing stands in; a row the overview lacks has nothing at all.
    activity = model.bit_activity(app, {key, 2, std::nullopt}, repaint);
    EXPECT_EQ(activity.counts, nullptr);
    poll_until([&] { return model.bit_activity(app, {key, 2, std::nullopt}, repaint).current; });
    EXPECT_EQ(model.bit_activity(app, {key, 2, std::nullopt}, repaint).counts->frames(), 1u);
    EXPECT_EQ(model.bit_activity(app, {0x7FF, 1, std::nullopt}, repaint).counts, nullptr);
    EXPECT_FALSE(model.computing_activity());
}

TEST_F(FramesModelTest, ALiveCaptureIsFollowedOnTheSpot) {
    app.live_data.emplace();
    follow_shown_data(app, {});
    add_raw_frames(*app.live_data, key, {{0.0, {0}}, {0.1, {1}}});
    model.follow(app, repaint);
    ASSERT_NE(model.overview(), nullptr);
    EXPECT_FALSE(model.working());
    EXPECT_EQ(model.overview()->rows.at(0).count, 2u);
    FramesModel::Activity activity = model.bit_activity(app, {key, 1, std::nullopt}, repaint);
    ASSERT_TRUE(activity.current);
    EXPECT_EQ(activity.counts->changes[0], 1u);

    add_raw_frames(*app.live_data, key, {{0.2, {2}}, {0.3, {3}}, {0.4, {4}, 2}});
    model.follow(app, repaint);
    ASSERT_EQ(model.overview()->rows.size(), 2u);
    EXPECT_EQ(model.overview()->rows[0].count, 4u);
    activity = model.bit_activity(app, {key, 1, TimeRange{0.05, 0.3}}, repaint);
    ASSERT_TRUE(activity.current);
    EXPECT_EQ(activity.counts->frames(), 3u);
    EXPECT_EQ(activity.counts->changes[0], 2u);
    EXPECT_EQ(activity.counts->changes[1], 1u);
    EXPECT_FALSE(model.working()) << "no job reads data that changes under its feet";
}

}  // namespace
}  // namespace trovoplotter
