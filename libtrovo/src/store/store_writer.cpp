// Writing a data set as a store: the head (header, path, index, small section) is built in memory,
// the frame and payload arrays are written straight from the data set's own memory.
#include "store/byte_codec.hpp"
#include "store/small_section.hpp"
#include "store/store_layout.hpp"

#include <libtrovo/log_store.hpp>
#include <support/atomic_file.hpp>

#include <algorithm>
#include <cstring>
#include <vector>

namespace trovo {
namespace {

template <class T>
std::span<const std::byte> bytes_of(std::span<const T> values) {
    return std::as_bytes(values);
}

void write_header(const store::Header& h, store::ByteWriter& out) {
    for (const char c : store::magic) out.number(static_cast<std::uint8_t>(c));
    out.number(h.version);
    out.number(h.size);
    out.number(h.fingerprint);
    out.number(h.log_size);
    out.number(h.log_modified_ns);
    out.number(h.log_edges_hash);
    for (const std::uint64_t field :
         {h.path_offset, h.path_length, h.index_offset, h.key_count, h.small_offset, h.small_size,
          h.data_offset, h.data_size, h.data_checksum, h.head_checksum})
        out.number(field);
}

}  // namespace

namespace store {
// The checksum of a head whose header holds any value in its checksum field.
std::uint64_t head_checksum(std::span<const std::byte> head) {
    const std::uint64_t parts[2] = {content_hash(head.first(head_checksum_at)),
                                    content_hash(head.subspan(header_size))};
    return content_hash(std::as_bytes(std::span(parts)));
}
std::vector<MessageKey> keys_in_order(const DataSet& data) {
    std::vector<MessageKey> keys;
    for (const auto& entry : data.frames) keys.push_back(entry.first);
    for (const auto& entry : data.payloads) {
        if (!data.frames.contains(entry.first)) keys.push_back(entry.first);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::uint64_t arrays_checksum(const DataSet& data, std::span<const MessageKey> keys) {
    store::ByteWriter hashes;
    for (const MessageKey key : keys) {
        if (const auto frames = data.frames.find(key); frames != data.frames.end())
            hashes.number(content_hash(bytes_of(std::span<const CanFrame>(frames->second))));
        if (const auto payload = data.payloads.find(key); payload != data.payloads.end())
            hashes.number(content_hash(bytes_of(std::span<const std::uint8_t>(payload->second))));
    }
    return content_hash(hashes.bytes());
}
}  // namespace store

support::Status write_store(const DataSet& data, const LogIdentity& log, std::uint64_t fingerprint,
                            const std::filesystem::path& path,
                            const std::function<void()>& before_rename) {
    const std::vector<MessageKey> keys = store::keys_in_order(data);

    store::ByteWriter small;
    store::write_small_section(data, small);

    store::Header header;
    header.version = store_format_version;
    header.size = store::header_size;
    header.fingerprint = fingerprint;
    header.log_size = log.size;
    header.log_modified_ns = log.modified_ns;
    header.log_edges_hash = log.edges_hash;
    header.path_offset = store::header_size;
    header.path_length = log.path.size();
    header.index_offset = store::aligned(header.path_offset + header.path_length, 8);
    header.key_count = keys.size();
    header.small_offset = header.index_offset + keys.size() * store::index_entry_size;
    header.small_size = small.bytes().size();
    header.data_offset =
        store::aligned(header.small_offset + header.small_size, store::data_alignment);

    // The head is sized once: growing it piece by piece trips GCC 12's bounds warnings.
    store::ByteWriter head;
    head.bytes().resize(static_cast<std::size_t>(header.small_offset + header.small_size));
    std::memcpy(head.bytes().data() + header.path_offset, log.path.data(), log.path.size());
    std::memcpy(head.bytes().data() + header.small_offset, small.bytes().data(),
                small.bytes().size());

    // Lay the arrays out in index order.
    std::uint64_t at = header.data_offset;
    std::size_t entry_at = header.index_offset;
    for (const MessageKey key : keys) {
        store::IndexEntry entry{.key = key};
        if (const auto frames = data.frames.find(key); frames != data.frames.end()) {
            entry.frame_count = frames->second.size();
            entry.frames_offset =
                store::aligned(at, store::alignment_of_array(entry.frame_count * sizeof(CanFrame)));
            at = entry.frames_offset + entry.frame_count * sizeof(CanFrame);
        }
        if (const auto payload = data.payloads.find(key); payload != data.payloads.end()) {
            entry.payload_size = payload->second.size();
            entry.payload_offset =
                store::aligned(at, store::alignment_of_array(entry.payload_size));
            at = entry.payload_offset + entry.payload_size;
        }
        for (const std::uint64_t field : {entry.key, entry.frames_offset, entry.frame_count,
                                          entry.payload_offset, entry.payload_size}) {
            head.put_at(entry_at, field);
            entry_at += 8;
        }
    }
    header.data_size = at - header.data_offset;
    header.data_checksum = store::arrays_checksum(data, keys);

    store::ByteWriter header_bytes;
    write_header(header, header_bytes);
    std::copy(header_bytes.bytes().begin(), header_bytes.bytes().end(), head.bytes().begin());
    head.put_at(store::head_checksum_at, store::head_checksum(head.bytes()));

    // Not flushed: a system crash that leaves a store damaged under its name is caught by the
    // checksums, and waiting for the disk would cost about as much as the decode.
    support::AtomicFile file(path, support::Flush::Never);
    if (!file.opened()) return file.opened();
    (void)file.write(head.bytes());
    (void)file.pad_to(store::data_alignment);
    for (const MessageKey key : keys) {
        if (const auto frames = data.frames.find(key); frames != data.frames.end()) {
            const auto bytes = bytes_of(std::span<const CanFrame>(frames->second));
            (void)file.pad_to(store::alignment_of_array(bytes.size()));
            (void)file.write(bytes);
        }
        if (const auto payload = data.payloads.find(key); payload != data.payloads.end()) {
            const auto bytes = bytes_of(std::span<const std::uint8_t>(payload->second));
            (void)file.pad_to(store::alignment_of_array(bytes.size()));
            (void)file.write(bytes);
        }
    }
    return file.commit(before_rename);
}

}  // namespace trovo
