// Formatting of a data set's start time and format.
#include <libtrovo/data_set.hpp>

#include <cstdio>
#include <cstring>

namespace trovo {

// Formats start times and format names, and packs frame payloads. set_payload keeps a short
// payload in the frame's data field and appends a long one to a store, where data becomes its
// offset; frame_bytes reverses either form.
std::string to_iso8601(const DateTime& time) {
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02u:%02u:%02u", time.year, time.month,
                  time.day, time.hour, time.minute, time.second);
    return text;
}

std::string_view format_name(LogFormat format) {
    switch (format) {
        case LogFormat::AscDecimal: return "asc-decimal";
        case LogFormat::Asc: return "asc";
        case LogFormat::Blf: return "blf";
        case LogFormat::Trc: return "trc";
        case LogFormat::Candump: return "candump";
        case LogFormat::Mf4: return "mf4";
    }
    return "unknown";
}

// The result points into scratch or the store, so it is valid only while that memory stays in
// place.
std::span<const std::uint8_t> frame_bytes(const CanFrame& frame, const PayloadBytes* store,
                                          std::uint8_t (&scratch)[in_frame_bytes]) {
    if (!long_payload(frame)) {
        std::memcpy(scratch, &frame.data,
                    sizeof scratch);  // little-endian: byte i is bits 8i..8i+7
        return {scratch, frame.dlc};
    }
    // Testing the offset first keeps the unsigned subtraction from wrapping: offset 90 in a store
    // of 100 leaves 10, so a dlc of 12 gives an empty span.
    if (store == nullptr || frame.data > store->size() || store->size() - frame.data < frame.dlc)
        return {};
    return {store->data() + frame.data, frame.dlc};
}

const PayloadBytes* payload_store(const DataSet& data, MessageKey key) {
    const auto found = data.payloads.find(key);
    return found != data.payloads.end() ? &found->second : nullptr;
}

void set_payload(CanFrame& frame, std::span<const std::uint8_t> bytes, PayloadBytes& store) {
    frame.dlc = static_cast<std::uint16_t>(bytes.size());
    if (!long_payload(frame)) {
        // Clears the bytes a shorter payload leaves unwritten, since frame_bytes copies the whole
        // field.
        frame.data = 0;
        // No bytes may come as a null pointer, which memcpy must not be given even for nothing.
        if (!bytes.empty()) std::memcpy(&frame.data, bytes.data(), bytes.size());
        return;
    }
    // Taken before the append: a store of 70 bytes gives offset 70.
    frame.data = store.size();
    store.insert(store.end(), bytes.begin(), bytes.end());
}

}  // namespace trovo
