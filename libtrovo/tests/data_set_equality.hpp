// Compares two data sets field by field and names the first difference, for tests that check a
// data set survives a trip through some other form.
#pragma once

#include <libtrovo/data_set.hpp>

#include <cstring>
#include <string>

namespace trovo::testing_equality {

// Exact equality with no tolerance: a form that rounds the scale or shift makes the signals
// differ.
inline bool same_signal(const SignalMetadata& a, const SignalMetadata& b) {
    return a.signal == b.signal && a.name == b.name && a.unit == b.unit && a.shift == b.shift &&
           a.scale == b.scale && a.decimal_places == b.decimal_places &&
           a.value_descriptions == b.value_descriptions;
}

inline bool same_metadata(const MessageMetadata& a, const MessageMetadata& b) {
    // The sizes must match first, since the loop indexes b by a's count. Signals are paired by
    // position, so the same signals in another order count as different.
    if (a.signals.size() != b.signals.size()) return false;
    for (std::size_t i = 0; i < a.signals.size(); ++i) {
        if (!same_signal(a.signals[i], b.signals[i])) return false;
    }
    return a.name == b.name && a.id == b.id && a.frequency == b.frequency && a.size == b.size &&
           a.frame_format == b.frame_format && a.j1939 == b.j1939 && a.channel == b.channel &&
           a.raw == b.raw && a.database == b.database;
}

inline std::string keyed(const char* what, std::uint64_t which) {
    // The number is printed in decimal: key 0x123 reads as 291.
    std::string text = what;
    text += std::to_string(which);
    return text;
}

// Empty when equal; else what differs first.
inline std::string data_set_difference(const DataSet& a, const DataSet& b) {
    // With equal sizes and unique keys, finding each key of a in b proves that both hold the same
    // keys, so no pass over b is needed. The payload and metadata tables below rely on this as
    // well.
    if (a.frames.size() != b.frames.size()) return "frame table sizes";
    for (const auto& [key, frames] : a.frames) {
        // Frame counts are compared before memcmp, which would otherwise read past the shorter
        // list, and empty lists skip it because their data() may be null. Comparing bytes is
        // stricter than comparing values: times 0.0 and -0.0 differ here.
        const auto other = b.frames.find(key);
        if (other == b.frames.end()) return keyed("no frames of key ", key);
        // CanFrame has no padding: equal bytes are equal frames.
        if (frames.size() != other->second.size() ||
            (!frames.empty() && std::memcmp(frames.data(), other->second.data(),
                                            frames.size() * sizeof(CanFrame)) != 0))
            return keyed("frames of key ", key);
    }
    if (a.payloads.size() != b.payloads.size()) return "payload table sizes";
    for (const auto& [key, bytes] : a.payloads) {
        const auto other = b.payloads.find(key);
        if (other == b.payloads.end() || bytes != other->second)
            return keyed("payload bytes of key ", key);
    }
    if (a.metadata.size() != b.metadata.size()) return "metadata table sizes";
    for (const auto& [key, metadata] : a.metadata) {
        const auto other = b.metadata.find(key);
        if (other == b.metadata.end() || !same_metadata(metadata, other->second))
            return keyed("metadata of key ", key);
    }
    if (a.error_frames.size() != b.error_frames.size()) return "error frame counts";
    // Records are paired by position, and the text gives the index from 0: "error frame 2" is the
    // third. Times are compared by value here, unlike those of the frames above.
    for (std::size_t i = 0; i < a.error_frames.size(); ++i) {
        const ErrorFrameRecord& x = a.error_frames[i];
        const ErrorFrameRecord& y = b.error_frames[i];
        if (x.time != y.time || x.channel != y.channel || x.ecc != y.ecc)
            return keyed("error frame ", i);
    }
    if (a.unknown_ids != b.unknown_ids) return "unknown ids";
    if (!(a.start_time == b.start_time)) return "start time";
    if (a.format != b.format) return "format";
    if (a.skipped_lines != b.skipped_lines) return "skipped lines";
    if (a.notes != b.notes) return "notes";
    if (a.reports != b.reports) return "reports";
    if (!(a.transport == b.transport)) return "transport counts";
    // Run figures count as well, from here to the chunk size, so two decodes that found the same
    // frames may still differ. An empty result means one data set carried across whole.
    if (a.decode_seconds != b.decode_seconds) return "decode seconds";
    if (a.threads != b.threads || a.page_size != b.page_size ||
        a.pages_per_thread != b.pages_per_thread || a.chunk_size != b.chunk_size)
        return "how the file was cut";
    if (a.format_reason != b.format_reason) return "format reason";
    return {};
}

}  // namespace trovo::testing_equality
