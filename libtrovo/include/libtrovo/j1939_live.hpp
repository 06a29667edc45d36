// J1939 for live capture: frames filed one at a time by the rules decode applies to a whole log.
// A J1939 message's frames go under the DBC identifier with their source address, and
// transport-protocol sessions are put together as their packets arrive.
#pragma once

#include <libtrovo/data_set.hpp>
#include <libtrovo/message_metadata.hpp>

#include <dbc/database.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace trovo::j1939 {

class LiveFiling {
public:
    // `dbc` must outlive the filing. `every_extended`: the DBC read as J1939 on request.
    LiveFiling(const dbc::Database& dbc, bool every_extended);
    ~LiveFiling();
    LiveFiling(const LiveFiling&) = delete;
    LiveFiling& operator=(const LiveFiling&) = delete;

    // Whether the DBC has J1939 messages; without any, every frame keeps its own key.
    bool active() const;

    struct Filed {
        std::uint32_t key = 0;  // what the frame is filed under
        const dbc::Message* message = nullptr;
        MessageMetadata::J1939Source source;
    };
    // Where a frame of `key` belongs, if a J1939 message of the DBC matches it.
    std::optional<Filed> filed(std::uint32_t key) const;

    // A put-together parameter group, as a frame of its own identifier (not yet filed).
    struct Message {
        double time = 0.0;
        std::uint32_t key = 0;
        std::uint8_t channel = 0;
        std::vector<std::uint8_t> bytes;
    };
    // Hands a frame as received (its bytes in `data`) to the transport sessions; frames of other
    // groups are ignored. The messages it completes go to `completed`.
    void take(const CanFrame& frame, std::vector<Message>& completed);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace trovo::j1939
