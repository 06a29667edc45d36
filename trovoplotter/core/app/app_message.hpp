// The lines the window's message line shows: failures the user caused and notes about the shown
// log, each about one topic, so that a success on that topic can clear what is no longer true.
#pragma once

#include <string>
#include <vector>

namespace trovoplotter {

enum class MessageTopic {
    Dbc,      // loading a DBC
    Log,      // decoding a log, and notes about the log shown
    Live,     // live capture
    Export,   // writing the plots to a file (CSV, PNG)
    Signals,  // defining signals on the frames' bits, and saving them as a DBC
    Session,  // saving and opening sessions, and what a session could not restore
    Cache,    // clearing and trimming the store cache of decoded logs
};

// What the message line offers beside "Dismiss".
enum class MessageAction {
    None,
    DecodeWithDefaultAttributes,  // the DBC lacks attribute defaults that built-ins would supply
};

struct AppMessage {
    MessageTopic topic = MessageTopic::Log;
    std::string text;
    bool is_note = false;  // a note about data that was read, not a failure
    MessageAction action = MessageAction::None;
    std::string subject =
        {};  // the file (its path's bytes) a log failure is about; empty for others

    friend bool operator==(const AppMessage&, const AppMessage&) = default;
};

// Appends `message` unless the same one is shown already.
void post_message(std::vector<AppMessage>& messages, AppMessage message);

// Drops every message about `topic`.
void clear_messages(std::vector<AppMessage>& messages, MessageTopic topic);

// Drops every message about the file whose path has these bytes.
void clear_messages_about(std::vector<AppMessage>& messages, const std::string& subject);

// Reports `text` on standard error and posts it as a failure about `topic`.
void report_failure(std::vector<AppMessage>& messages, MessageTopic topic, std::string text,
                    MessageAction action = MessageAction::None);

}  // namespace trovoplotter
