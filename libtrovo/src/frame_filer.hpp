// Files the frames a reader finds into a worker's FrameOutput: one sequence per message key, the
// key's metadata built from the DBC the first time the key turns up in the worker's piece.
#pragma once

#include <libtrovo/data_set.hpp>
#include <libtrovo/decode_options.hpp>
#include <libtrovo/message_metadata.hpp>

#include <dbc/database.hpp>
#include <support/result.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace trovo {

class FrameFiler {
public:
    FrameFiler(FrameOutput& out, const dbc::Database& dbc, const DecodeOptions& options)
        : out_(out), dbc_(dbc), options_(options) {}

    // Fails only when building a new key's metadata fails. A frame of more than 8 bytes brings
    // them as `payload` (its `dlc` and `data` are set from it).
    std::optional<std::string> add(const CanFrame& frame,
                                   std::span<const std::uint8_t> payload = {}) {
        FrameSequence* sequence = find(frame.id);
        if (sequence == nullptr) {
            auto [it, inserted] = out_.frames.try_emplace(frame.id);
            sequence = &it->second;
            put(frame.id, sequence);
            if (inserted) {
                auto metadata = build_message_metadata(dbc_, frame.id, options_.missing_attributes);
                if (!metadata) return metadata.error();
                if (metadata->has_value()) {
                    out_.metadata.emplace(frame.id, std::move(**metadata));
                } else {
                    out_.unknown_ids.insert(frame.id);
                }
            }
        }
        if (payload.size() > in_frame_bytes) {
            CanFrame stored = frame;
            set_payload(stored, payload, out_.payloads[frame.id]);
            sequence->push_back(stored);
        } else {
            sequence->push_back(frame);
        }
        return std::nullopt;
    }

    void add_error(const ErrorFrameRecord& error) { out_.error_frames.push_back(error); }

private:
    // Messages interleave, so a small direct-mapped cache of sequence pointers (stable across
    // rehashing of the node-based map) saves most hash lookups.
    struct Entry {
        std::uint32_t key = 0;
        FrameSequence* sequence = nullptr;
    };
    static std::size_t slot(std::uint32_t key) { return (key * 0x9E3779B1u) >> 26; }
    FrameSequence* find(std::uint32_t key) const {
        const Entry& e = cache_[slot(key)];
        return e.sequence != nullptr && e.key == key ? e.sequence : nullptr;
    }
    void put(std::uint32_t key, FrameSequence* sequence) { cache_[slot(key)] = {key, sequence}; }

    FrameOutput& out_;
    const dbc::Database& dbc_;
    const DecodeOptions& options_;
    Entry cache_[64];
};

}  // namespace trovo
