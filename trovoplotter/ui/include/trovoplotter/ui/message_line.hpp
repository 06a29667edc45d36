// The message line above the plots: one row per failure or note, each with "Dismiss", and the
// action a failure offers (e.g. "Decode with default attributes").
#pragma once

#include <trovoplotter/core/app/app_message.hpp>

#include <cstddef>
#include <optional>
#include <vector>

namespace trovoplotter {

struct MessageLineChoice {
    std::optional<std::size_t> dismissed;  // position of the message the user dismissed
    MessageAction action = MessageAction::None;
};

// Draws the messages; what the user clicked is for the caller to carry out after drawing.
MessageLineChoice show_message_line(const std::vector<AppMessage>& messages);

}  // namespace trovoplotter
