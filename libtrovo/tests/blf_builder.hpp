// BLF files built byte by byte for the log library's tests: objects with either header version,
// the CAN object types, log containers stored plain or deflated, the file header.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace trovo::testing_blf {

template <class T>
void put(std::string& out, T value) {
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    out.append(bytes, sizeof value);
}

// An object with a version 1 (32-byte) or version 2 (40-byte) header.
inline std::string object(std::uint32_t type, std::uint64_t stamp, const std::string& payload, int version = 1,
                   std::uint32_t flags = 2) {
    const std::uint16_t header = version == 1 ? 32 : 40;
    const auto size = static_cast<std::uint32_t>(header + payload.size());
    std::string o = "LOBJ";
    put<std::uint16_t>(o, header);
    put<std::uint16_t>(o, static_cast<std::uint16_t>(version));
    put<std::uint32_t>(o, size);
    put<std::uint32_t>(o, type);
    put<std::uint32_t>(o, flags);
    put<std::uint16_t>(o, 0);
    put<std::uint16_t>(o, 0);
    put<std::uint64_t>(o, stamp);
    if (version == 2) put<std::uint64_t>(o, 0);
    o += payload;
    o.append(size % 4, '\0');
    return o;
}

// The object (as object() builds it) followed by `bytes` bytes of padding instead of its size % 4:
// what writers that leave the padding out, or pad to a multiple of 4, put in files.
inline std::string with_padding(const std::string& object, std::size_t bytes) {
    std::uint32_t size = 0;
    std::memcpy(&size, object.data() + 8, sizeof size);
    return object.substr(0, size) + std::string(bytes, '\0');
}

inline std::string can_message(std::uint16_t channel, std::uint8_t flags, std::uint8_t dlc, std::uint32_t id, std::uint64_t data) {
    std::string p;
    put(p, channel);
    put(p, flags);
    put(p, dlc);
    put(p, id);
    put(p, data);
    return p;
}

inline std::string fd_message(std::uint8_t dlc, std::uint8_t fd_flags, std::uint32_t id, std::uint64_t data) {
    std::string p;
    put<std::uint16_t>(p, 2);
    put<std::uint8_t>(p, 0);
    put(p, dlc);
    put(p, id);
    put<std::uint32_t>(p, 0);
    put<std::uint8_t>(p, 0);
    put(p, fd_flags);
    put<std::uint8_t>(p, 8);
    p.append(5, '\0');
    put(p, data);
    p.append(56, '\0');
    return p;
}

inline std::string fd64_message(std::uint8_t dlc, std::uint32_t flags, std::uint32_t id, const std::string& data) {
    std::string p;
    put<std::uint8_t>(p, 3);
    put(p, dlc);
    put(p, static_cast<std::uint8_t>(data.size()));
    put<std::uint8_t>(p, 0);
    put(p, id);
    put<std::uint32_t>(p, 0);
    put(p, flags);
    p.append(16, '\0');
    put<std::uint16_t>(p, 0);
    put<std::uint8_t>(p, 0);
    put<std::uint8_t>(p, 0);
    put<std::uint32_t>(p, 0);
    return p + data;
}

inline std::string container(const std::string& content, bool deflate, std::uint32_t claimed = 0, std::uint16_t method = 0xFFFF) {
    std::string stored = content;
    if (deflate) {
        uLongf length = compressBound(static_cast<uLong>(content.size()));
        stored.resize(length);
        compress2(reinterpret_cast<Bytef*>(stored.data()), &length, reinterpret_cast<const Bytef*>(content.data()),
                  static_cast<uLong>(content.size()), 6);
        stored.resize(length);
    }
    const auto size = static_cast<std::uint32_t>(32 + stored.size());
    std::string o = "LOBJ";
    put<std::uint16_t>(o, 16);
    put<std::uint16_t>(o, 1);
    put<std::uint32_t>(o, size);
    put<std::uint32_t>(o, 10);
    put<std::uint16_t>(o, method != 0xFFFF ? method : deflate ? 2 : 0);
    o.append(6, '\0');
    put<std::uint32_t>(o, claimed != 0 ? claimed : static_cast<std::uint32_t>(content.size()));
    o.append(4, '\0');
    o += stored;
    o.append(size % 4, '\0');
    return o;
}

inline std::string file_header() {
    std::string h = "LOGG";
    put<std::uint32_t>(h, 144);
    h.append(32, '\0');
    for (int part : {2023, 3, 2, 14, 21, 12, 40, 500}) put(h, static_cast<std::uint16_t>(part));
    h.resize(144, '\0');
    return h;
}

// The stream cut into containers of `size` bytes, alternately deflated and plain.
inline std::string packed(const std::string& stream, std::size_t size) {
    std::string file = file_header();
    for (std::size_t at = 0, i = 0; at < stream.size(); at += size, ++i) file += container(stream.substr(at, size), i % 2 == 0);
    return file;
}

}  // namespace trovo::testing_blf
