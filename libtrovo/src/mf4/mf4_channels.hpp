// The channel layout of a file: data groups, their channel groups, and for each group that logs
// CAN frames by the bus-logging naming ("CAN_DataFrame.ID", ".DLC", ".DataBytes", ...) where in its
// record each frame field lies and how it converts.
#pragma once

#include "mf4_blocks.hpp"
#include "mf4_conversion.hpp"

#include <support/result.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace trovo::mf4 {

// A numeric channel's place in the record (after the record id) and its conversion.
struct Field {
    bool present = false;
    bool virtual_value = false;  // no bytes: its raw value is the record's index in its group
    std::uint32_t byte_offset = 0;
    std::uint8_t bit_offset = 0;
    std::uint32_t bit_count = 0;
    std::uint8_t data_type = 0;
    // A little-endian integer with 8 bytes of the record from its first: read as one word.
    bool word = false;
    std::uint64_t mask = 0;
    Conversion conversion;

    // The raw value of a record of the group; index counts the group's records.
    double raw(const char* record, std::uint64_t index) const;
    double value(const char* record, std::uint64_t index) const {
        return conversion.apply(raw(record, index));
    }
    std::uint64_t integer(const char* record, std::uint64_t index) const {
        if (word) return (field<std::uint64_t>(record + byte_offset) >> bit_offset) & mask;
        return bytewise_integer(record, index);
    }

private:
    std::uint64_t bytewise_integer(const char* record, std::uint64_t index) const;
};

enum class FrameKind : std::uint8_t { None, Data, Error, Remote };

// Where a group's data bytes are kept.
enum class BytesIn : std::uint8_t {
    None,        // no data bytes channel
    Record,      // in the record, up to `record_bytes`
    SignalData,  // the record holds an offset into the channel's signal data (SD blocks)
    VlsdGroup,   // the record holds an offset into the records of a VLSD channel group
};

struct ChannelGroup {
    std::uint64_t offset = 0;  // of its block, for messages
    std::uint64_t record_id = 0;
    std::uint64_t record_size = 0;  // data and invalidation bytes, without the record id
    std::uint64_t samples = 0;      // as written: 0 in unfinalized files
    bool vlsd = false;              // its records are a length and that many bytes
    FrameKind kind = FrameKind::None;
    Field time, id, ide, dlc, data_length, bus, edl, brs, esi;
    BytesIn bytes_in = BytesIn::None;
    std::uint32_t bytes_offset = 0;  // of the data bytes (Record)
    Field reference;                 // the offset of the data bytes (SignalData, VlsdGroup)
    std::uint32_t record_bytes = 0;  // room for data bytes in the record
    std::uint64_t bytes_source =
        0;  // the signal data link (SignalData) or the VLSD group's record id
};

struct DataGroup {
    std::uint64_t offset = 0;
    std::uint8_t record_id_size = 0;  // 0: sorted, one channel group
    std::uint64_t data = 0;           // link to its data blocks
    std::vector<ChannelGroup> groups;
    bool logs_can() const;
};

// Every data group of the file from `first`. Fails on damage in the groups' structure, naming the
// block; a group that logs no CAN frames keeps only what skipping its records needs.
support::Result<std::vector<DataGroup>> read_data_groups(const File& file, std::uint64_t first);

}  // namespace trovo::mf4
