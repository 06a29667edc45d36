// Small MF4 files put together block by block, for tests of the MF4 reader's handling of the
// structure: a classic CAN group of 22-byte records (time in ns, 29-bit identifier with IDE in
// bit 31, DLC, DataLength, 8 data bytes) in whatever data group and data blocks a test needs.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace trovo::mf4_testing {

// Bytes go out in the machine's own order, which must be little-endian for a valid MF4 file. The
// type sets the width, so literals need it spelled out: a bare 0 would be written as an int.
template <class T>
void put(std::string& out, T value) {
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    out.append(bytes, sizeof value);
}

// Time 8, identifier 4, DLC 1, DataLength 1 and data 8 bytes, as can_record writes them; a record
// id comes on top.
inline constexpr std::uint32_t can_record_size = 22;

// Blocks point at each other by file offset, so a target is added before the block that links to
// it and chains grow from their last member to the first. Links known only later are patched
// through set_link.
class Mf4Builder {
public:
    // The magic needs 8 characters: with the 16 after it and 4 zero bytes, the version number 410
    // lands at byte 28.
    explicit Mf4Builder(const std::string& magic = "MDF     ") {
        bytes = magic + "4.10    test    ";
        put<std::uint32_t>(bytes, 0);
        put<std::uint16_t>(bytes, 410);
        bytes.append(64 - bytes.size(), '\0');
        std::string hd;
        put<std::uint64_t>(
            hd, 1'600'000'000ull * 1'000'000'000ull + 250'000'000ull);  // a quarter second past
        hd.append(24, '\0');
        // HD lands at byte 64, where first_data_group patches its first link.
        add("HD", std::vector<std::uint64_t>(6, 0), hd);
    }

    // Appends a block at an 8-byte boundary; returns its offset.
    std::uint64_t add(const char* id, const std::vector<std::uint64_t>& links,
                      const std::string& data) {
        bytes.append((8 - bytes.size() % 8) % 8, '\0');
        const std::uint64_t at = bytes.size();
        bytes += std::string("##") + id;
        put<std::uint32_t>(bytes, 0);
        // The length counts header, links and data, not the padding before the next block: a DT
        // holding 22 bytes gets 46.
        put<std::uint64_t>(bytes, 24 + 8 * links.size() + data.size());
        put<std::uint64_t>(bytes, links.size());
        for (std::uint64_t l : links) put(bytes, l);
        bytes += data;
        return at;
    }

    // Link i lies 8 * i bytes past the 24-byte block header; i must be below the number of links
    // given to add.
    void set_link(std::uint64_t block, std::size_t i, std::uint64_t target) {
        std::memcpy(bytes.data() + block + 24 + 8 * i, &target, 8);
    }
    void first_data_group(std::uint64_t dg) { set_link(64, 0, dg); }

    std::uint64_t text(const std::string& t) { return add("TX", {}, t + '\0'); }

    // Physical value = offset + factor * raw; the 2 counts the two doubles at the end.
    std::uint64_t linear(double offset, double factor) {
        std::string d;
        put<std::uint8_t>(d, 1);
        put<std::uint8_t>(d, 0);
        put<std::uint16_t>(d, 0);
        put<std::uint16_t>(d, 0);
        put<std::uint16_t>(d, 2);
        d.append(16, '\0');
        put(d, offset);
        put(d, factor);
        return add("CC", {0, 0, 0, 0}, d);
    }

    // The name's TX block goes in first so that the CN block can link to it.
    std::uint64_t channel(const std::string& name, std::uint8_t type, std::uint8_t sync,
                          std::uint8_t data_type, std::uint8_t bit_offset,
                          std::uint32_t byte_offset, std::uint32_t bit_count,
                          std::uint64_t next = 0, std::uint64_t conversion = 0,
                          std::uint64_t data = 0) {
        const std::uint64_t n = text(name);
        std::string d;
        put(d, type);
        put(d, sync);
        put(d, data_type);
        put(d, bit_offset);
        put(d, byte_offset);
        put(d, bit_count);
        d.append(12 + 48, '\0');
        return add("CN", {next, 0, n, 0, conversion, data, 0, 0}, d);
    }

    // The record count stays 0, so the number of records follows from the data alone. data_bytes
    // leaves out the record id.
    std::uint64_t channel_group(std::uint64_t next, std::uint64_t first_channel,
                                std::uint64_t record_id, std::uint32_t data_bytes,
                                std::uint16_t flags = 0) {
        std::string d;
        put(d, record_id);
        put<std::uint64_t>(d, 0);
        put(d, flags);
        d.append(6, '\0');
        put(d, data_bytes);
        put<std::uint32_t>(d, 0);
        return add("CG", {next, first_channel, 0, 0, 0, 0}, d);
    }

    std::uint64_t data_group(std::uint64_t next, std::uint64_t first_group, std::uint64_t data,
                             std::uint8_t id_size) {
        std::string d(8, '\0');
        d[0] = static_cast<char>(id_size);
        return add("DG", {next, first_group, data, 0}, d);
    }

    // The classic CAN group's channels (names without a parent, as some writers do).
    std::uint64_t can_channels() {
        std::uint64_t c = channel("CAN_DataFrame.DataBytes", 0, 0, 10, 0, 14, 64);
        c = channel("CAN_DataFrame.DataLength", 0, 0, 0, 0, 13, 8, c);
        c = channel("CAN_DataFrame.DLC", 0, 0, 0, 0, 12, 4, c);
        // Bit 7 of byte 11 is bit 31 of the identifier word that starts at byte 8.
        c = channel("CAN_DataFrame.IDE", 0, 0, 0, 7, 11, 1, c);
        c = channel("CAN_DataFrame.ID", 0, 0, 0, 0, 8, 29, c);
        // Type 2 with sync 1 makes this the time master; the factor turns nanoseconds into
        // seconds.
        return channel("t", 2, 1, 0, 0, 0, 64, c, linear(0, 1e-9));
    }
    std::uint64_t can_group(std::uint64_t next, std::uint64_t record_id) {
        return channel_group(next, can_channels(), record_id, can_record_size, 2);
    }

    std::string bytes;
};

// A record of the classic CAN group (without a record id).
inline std::string can_record(std::uint64_t ns, std::uint32_t id, bool extended,
                              std::uint8_t length, std::uint8_t first_byte) {
    std::string r;
    put(r, ns);
    put<std::uint32_t>(r, id | (extended ? 0x80000000u : 0));
    // DLC and byte count agree up to 8, and length must not exceed 8 because the loop below fills
    // an 8-byte string.
    put<std::uint8_t>(r, length);
    put<std::uint8_t>(r, length);
    std::string data(8, '\0');
    for (std::uint8_t i = 0; i < length; ++i) data[i] = static_cast<char>(first_byte + i);
    return r + data;
}

// Low byte first: id 0x1234 in two bytes gives 0x34, 0x12. Size 0 gives an empty string.
inline std::string record_id(std::uint64_t id, std::uint8_t size) {
    std::string r;
    for (std::uint8_t i = 0; i < size; ++i) r += static_cast<char>((id >> (8 * i)) & 0xFF);
    return r;
}

}  // namespace trovo::mf4_testing
