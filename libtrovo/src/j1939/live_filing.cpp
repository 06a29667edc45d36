// Live J1939 filing: the matcher and the transport sessions, fed a frame at a time.
#include <libtrovo/j1939_live.hpp>

#include "matcher.hpp"
#include "transport.hpp"

#include <libtrovo/j1939.hpp>

namespace trovo::j1939 {

// Feeds frames one at a time through the transport sessions and looks identifiers up in the
// matcher, both kept between calls. take hands out finished messages under their own identifiers.
// filed turns such an identifier into the key its frames are filed under.
struct LiveFiling::State {
    State(const dbc::Database& dbc, bool every_extended) : matcher(dbc, every_extended) {}
    Matcher matcher;
    TransportSessions sessions;
    std::vector<ReassembledMessage> completed;
};

// The matcher keeps pointers into `dbc`, so the database must outlive this object.
LiveFiling::LiveFiling(const dbc::Database& dbc, bool every_extended)
    : state_(std::make_unique<State>(dbc, every_extended)) {}

LiveFiling::~LiveFiling() = default;

bool LiveFiling::active() const { return !state_->matcher.empty(); }

std::optional<LiveFiling::Filed> LiveFiling::filed(std::uint32_t key) const {
    const auto match = state_->matcher.match(key);
    if (!match) return std::nullopt;
    return Filed{match->key, match->message,
                 MessageMetadata::J1939Source{match->pgn, match->source,
                                              state_->matcher.node_of(match->source)}};
}

void LiveFiling::take(const CanFrame& frame, std::vector<Message>& completed) {
    if (!active() || !transport_key(frame.id)) return;
    // Sessions append to this buffer: uncleared, messages of an earlier call would be handed out
    // again, their bytes already moved away.
    state_->completed.clear();
    state_->sessions.take(transport_frame(frame), state_->completed);
    for (ReassembledMessage& m : state_->completed) {
        completed.push_back(Message{m.time, m.key, m.channel, std::move(m.bytes)});
    }
}

}  // namespace trovo::j1939
