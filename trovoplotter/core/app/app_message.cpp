// The message line's list.
#include <trovoplotter/core/app/app_message.hpp>

#include <trovoplotter/core/app/report.hpp>

#include <algorithm>
#include <utility>

namespace trovoplotter {

// Equality covers every field, so the same text with another subject or action is a separate line.
void post_message(std::vector<AppMessage>& messages, AppMessage message) {
    if (std::find(messages.begin(), messages.end(), message) != messages.end()) return;
    messages.push_back(std::move(message));
}

void clear_messages(std::vector<AppMessage>& messages, MessageTopic topic) {
    std::erase_if(messages, [topic](const AppMessage& m) { return m.topic == topic; });
}

// An empty subject would match every message that is about no file.
void clear_messages_about(std::vector<AppMessage>& messages, const std::string& subject) {
    std::erase_if(messages, [&](const AppMessage& m) { return m.subject == subject; });
}

void report_failure(std::vector<AppMessage>& messages, MessageTopic topic, std::string text,
                    MessageAction action) {
    // Must come before the text is moved into the message. A repeated failure is reported again
    // even when its line is already shown.
    report(text);
    post_message(messages, AppMessage{topic, std::move(text), false, action});
}

}  // namespace trovoplotter
