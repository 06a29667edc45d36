// The decoded content of one log (or of a live capture): frames grouped per message in one
// contiguous array each, sorted by time, with the metadata of every known message.
#pragma once

#include <libtrovo/can_frame.hpp>
#include <libtrovo/huge_page_allocator.hpp>
#include <libtrovo/message_key.hpp>
#include <libtrovo/message_metadata.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace trovo {

struct ErrorFrameRecord {
    double time = 0.0;
    std::uint8_t channel = 0;
    std::uint8_t ecc = 0;
};

// One message's frames, contiguous. Large arrays live on huge pages (see the allocator).
using FrameSequence = std::vector<CanFrame, HugePageAllocator<CanFrame>>;
using FrameTable = std::unordered_map<MessageKey, FrameSequence>;
// The bytes of one message's frames longer than 8 bytes, one after the other; each such frame
// holds the offset of its own. A message without long frames has no store.
using PayloadBytes = std::vector<std::uint8_t, HugePageAllocator<std::uint8_t>>;
using PayloadTable = std::unordered_map<MessageKey, PayloadBytes>;
using MetadataTable = std::unordered_map<MessageKey, MessageMetadata>;
using KeySet = std::unordered_set<MessageKey>;

// A calendar date and time of day without time zone, whole seconds.
struct DateTime {
    int year = 1970;
    unsigned month = 1;  // 1..12
    unsigned day = 1;    // 1..31
    unsigned hour = 0;   // 0..23
    unsigned minute = 0;
    unsigned second = 0;

    friend bool operator==(const DateTime&, const DateTime&) = default;
};

// "YYYY-MM-DDTHH:MM:SS"
std::string to_iso8601(const DateTime& time);

// Which reader a log was read with, decided from the file's first bytes.
enum class LogFormat {
    AscDecimal,  // the decimal ASC dialect
    Asc,         // Vector ASC as CANalyzer, CANoe and other tools write it
    Blf,         // Vector binary logging format
    Trc,         // PEAK PCAN-View trace
    Candump,     // can-utils candump -l
    Mf4,         // ASAM MDF 4 bus logging
};

// "asc-decimal", "asc", "blf", "trc", "candump", "mf4"
std::string_view format_name(LogFormat format);

// What one decode worker produces for its chunk.
struct FrameOutput {
    std::vector<ErrorFrameRecord> error_frames;
    FrameTable frames;
    PayloadTable payloads;
    MetadataTable metadata;
    KeySet unknown_ids;
    std::size_t skipped_lines = 0;  // lines reported and skipped
};

// J1939 transport-protocol sessions of a log: the messages put together, and the sessions dropped
// by why.
struct TransportCounts {
    std::size_t complete = 0;
    std::size_t aborted = 0;       // a connection abort
    std::size_t timed_out = 0;     // a packet or answer came too late, or never
    std::size_t lost_packet = 0;   // a packet's sequence number skipped one
    std::size_t out_of_order = 0;  // a packet repeated or came back in sequence
    std::size_t interrupted = 0;   // a new session between the same addresses began first
    std::size_t dropped() const {
        return aborted + timed_out + lost_packet + out_of_order + interrupted;
    }
    bool operator==(const TransportCounts&) const = default;
};

struct DataSet {
    FrameTable frames;
    PayloadTable payloads;  // the bytes of frames longer than 8 bytes, per message key
    MetadataTable metadata;
    std::vector<ErrorFrameRecord> error_frames;  // file order
    KeySet unknown_ids;
    DateTime start_time;
    LogFormat format = LogFormat::AscDecimal;
    std::size_t skipped_lines = 0;  // input lines reported and skipped
    // Notes about the whole file that its reader also hands to the report sink, for a user who
    // never sees standard error.
    std::vector<std::string> notes;
    // The lines reported while decoding (lines skipped and why), as they were reported, where the
    // decoder's caller keeps them: a data set read back from a store reports them again.
    std::vector<std::string> reports;
    TransportCounts transport;    // J1939 transport sessions, when the DBC is read as J1939
    double decode_seconds = 0.0;  // wall-clock time decode took
    // Read back from a decoded store (see stored_decode.hpp) in `read_seconds`, instead of decoded
    // now; decode_seconds then tells how long the decode took that wrote it. Not kept in stores.
    bool from_store = false;
    double read_seconds = 0.0;
    // Read from a store without checking its arrays: the checksum they must have (see
    // arrays_intact in log_store.hpp).
    std::optional<std::uint64_t> store_arrays_checksum;
    // How the file was cut; no effect on the content.
    std::size_t threads = 0;
    std::size_t page_size = 0;
    std::size_t pages_per_thread = 0;
    std::size_t chunk_size = 0;
    // Why the file was read as `format` ("line 3 is a candump -l line after comment lines").
    std::string format_reason;
};

// A frame's data bytes, `dlc` of them: in `scratch` for a classic frame, else in `store` (its
// message's payload store; may be null when the message has none, then no bytes).
std::span<const std::uint8_t> frame_bytes(const CanFrame& frame, const PayloadBytes* store,
                                          std::uint8_t (&scratch)[in_frame_bytes]);

// The payload store of the message `key` in `data`, or null when none of its frames is long.
const PayloadBytes* payload_store(const DataSet& data, MessageKey key);

// Gives the frame its data bytes (at most 65,535): up to 8 in the frame itself, more appended to
// `store`, its message's payload store, with the frame pointing at them.
void set_payload(CanFrame& frame, std::span<const std::uint8_t> bytes, PayloadBytes& store);

}  // namespace trovo
