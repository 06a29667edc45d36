/*
 * Checks that a Result carries a move-only value out to its caller, and that one built from fail
 * tests false and keeps its message.
 */
#include <support/result.hpp>

#include <gtest/gtest.h>

#include <memory>

namespace {

support::Result<std::unique_ptr<int>> make(bool good) {
    if (good) return std::make_unique<int>(4);
    return support::fail("no value here");
}

TEST(Result, HoldsMoveOnlyValuesAndMessages) {
    auto good = make(true);
    ASSERT_TRUE(good.ok());
    std::unique_ptr<int> taken = std::move(good).value();
    EXPECT_EQ(*taken, 4);

    auto bad = make(false);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), "no value here");
}

}  // namespace
