// The message line's list: one copy of each message, cleared by topic.
#include <trovoplotter/core/app/app_message.hpp>

#include <gtest/gtest.h>

namespace trovoplotter {
namespace {

TEST(AppMessages, PostedOnceAndClearedByTopic) {
    std::vector<AppMessage> messages;
    post_message(messages, {MessageTopic::Dbc, "Cannot load the DBC a.dbc"});
    post_message(messages, {MessageTopic::Log, "Cannot decode b.asc"});
    post_message(messages, {MessageTopic::Dbc, "Cannot load the DBC a.dbc"});
    post_message(messages, {MessageTopic::Log, "Cannot decode b.asc", true});  // a note is another message
    ASSERT_EQ(messages.size(), 3u);
    clear_messages(messages, MessageTopic::Log);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].topic, MessageTopic::Dbc);
}

TEST(AppMessages, AFailureIsAlsoReportedOnStandardError) {
    std::vector<AppMessage> messages;
    ::testing::internal::CaptureStderr();
    report_failure(messages, MessageTopic::Live, "Cannot start live CAN: no DBC loaded.");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Cannot start live CAN: no DBC loaded.\n");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_FALSE(messages[0].is_note);
}

}  // namespace
}  // namespace trovoplotter
