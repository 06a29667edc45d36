/*
 * Exercises the channel through the sender and receiver that make_channel returns. Object lifetime
 * drives closing: a test moves one end into an inner scope to destroy it at a chosen point, then
 * looks at what the other end reports. Values still queued outlive the last sender and are handed
 * out before, or together with, Disconnected.
 */
#include <support/channel.hpp>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using support::make_channel;
using support::ReceiveStatus;

TEST(Channel, DeliversInOrderThenReportsEmptyAndDisconnected) {
    auto [tx, rx] = make_channel<int>();
    int value = 0;
    EXPECT_EQ(rx.try_receive(value), ReceiveStatus::Empty);
    ASSERT_TRUE(tx.send(1));
    ASSERT_TRUE(tx.send(2));
    {
        auto dropped = std::move(tx);  // last sender leaves with values still queued
    }
    ASSERT_EQ(rx.try_receive(value), ReceiveStatus::Value);
    EXPECT_EQ(value, 1);
    ASSERT_EQ(rx.try_receive(value), ReceiveStatus::Value);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(rx.try_receive(value), ReceiveStatus::Disconnected);
}

TEST(Channel, SendFailsOnceTheReceiverIsGone) {
    auto [tx, rx] = make_channel<int>();
    { auto gone = std::move(rx); }
    EXPECT_FALSE(tx.send(7));
}

TEST(Channel, CopiedSendersKeepItConnected) {
    auto [tx, rx] = make_channel<int>();
    std::vector<int> got;
    {
        auto second = tx;
        { auto first = std::move(tx); }
        EXPECT_EQ(rx.drain(got), ReceiveStatus::Empty);
        second.send(5);
    }
    // The last sender is gone by now, so one drain call both delivers the 5 and reports
    // Disconnected.
    EXPECT_EQ(rx.drain(got), ReceiveStatus::Disconnected);
    EXPECT_EQ(got, std::vector<int>{5});
}

TEST(Channel, NothingIsLostAcrossThreads) {
    auto [tx, rx] = make_channel<int>();
    constexpr int count = 100000;
    std::thread producer([tx = std::move(tx)]() mutable {
        for (int i = 0; i < count; ++i) tx.send(i);
    });
    std::vector<int> got;
    // Ends because the thread's closure owns the only live sender, which dies with it.
    while (rx.drain(got) != ReceiveStatus::Disconnected) {
    }
    producer.join();
    ASSERT_EQ(got.size(), static_cast<size_t>(count));
    for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], static_cast<int>(i));
}

}  // namespace
