// Naming the frames of a decoded log by its databases, in the order they were loaded.
#include "describe_messages.hpp"

#include <libtrovo/message_metadata.hpp>

#include <algorithm>
#include <bitset>
#include <filesystem>
#include <string>
#include <vector>

namespace trovo {
namespace {

using Channels = std::bitset<256>;

struct Candidate {
    const LoadedDatabase* database;
    const dbc::Message* message;
    // Whether its database names frames of `channel`, or with none, frames of every channel (which
    // a database bound to one channel does not).
    bool describes(std::optional<std::uint8_t> channel) const {
        return channel ? !database->channel || *database->channel == *channel : !database->channel;
    }
};

// The metadata the candidate gives `identifier`, saying which database it is from when there are
// several.
support::Result<MessageMetadata> metadata_of(const Candidate& candidate, std::uint32_t identifier,
                                             const Databases& databases) {
    auto metadata = build_message_metadata(*candidate.database->dbc, *candidate.message, identifier,
                                           candidate.database->missing_attributes);
    if (metadata && databases.size() > 1) metadata->database = candidate.database->name;
    return metadata;
}

// The databases' messages for an identifier, in load order: the first of each database.
std::vector<Candidate> candidates_for(const Databases& databases, std::uint32_t identifier) {
    std::vector<Candidate> found;
    for (const LoadedDatabase& database : databases) {
        for (const dbc::Message& message : database.dbc->messages) {
            if (message.key() == identifier) {
                found.push_back({&database, &message});
                break;
            }
        }
    }
    return found;
}

// What the description of an identifier needs to know of its frames, gathered in one pass over
// them (a pass over a busy identifier of a big log reads hundreds of megabytes).
struct FrameSurvey {
    Channels channels;
    std::uint16_t longest = 0;  // data bytes
};

FrameSurvey survey(const FrameSequence& frames) {
    FrameSurvey found;
    if (frames.empty()) return found;
    // Nearly every identifier is on one channel: the others are collected from the first frame of
    // another one on.
    const std::uint8_t first = frames.front().channel;
    std::uint16_t longest = 0;
    auto frame = frames.begin();
    for (; frame != frames.end() && frame->channel == first; ++frame)
        longest = std::max(longest, frame->dlc);
    found.channels.set(first);
    for (; frame != frames.end(); ++frame) {
        found.channels.set(frame->channel);
        longest = std::max(longest, frame->dlc);
    }
    found.longest = longest;
    return found;
}

std::uint64_t longest_of(const FrameSequence& frames) {
    std::uint16_t longest = 0;
    for (const CanFrame& frame : frames) longest = std::max(longest, frame.dlc);
    return longest;
}

// Moves the frames of `identifier` into one sequence per channel, each with the payload bytes of
// its own long frames.
void file_per_channel(DataSet& data, std::uint32_t identifier, const Channels& channels) {
    auto mixed = data.frames.extract(identifier);
    auto mixed_store = data.payloads.extract(identifier);
    if (channels.count() == 1) {
        // All on one channel, as nearly every identifier is: the frames move as they are, where
        // copying them would write (and fault in) as much memory again.
        unsigned c = 0;
        while (!channels.test(c)) ++c;
        const auto channel = static_cast<std::uint8_t>(c);
        data.frames.insert_or_assign(message_key(identifier, channel), std::move(mixed.mapped()));
        if (mixed_store)
            data.payloads.insert_or_assign(message_key(identifier, channel),
                                           std::move(mixed_store.mapped()));
        return;
    }
    for (unsigned c = 0; c < channels.size(); ++c) {
        if (!channels.test(c)) continue;
        const auto channel = static_cast<std::uint8_t>(c);
        FrameSequence& frames = data.frames[message_key(identifier, channel)];
        PayloadBytes store;
        std::uint8_t scratch[in_frame_bytes];
        for (const CanFrame& frame : mixed.mapped()) {
            if (frame.channel != channel) continue;
            if (!long_payload(frame)) {
                frames.push_back(frame);
                continue;
            }
            CanFrame moved = frame;
            set_payload(moved,
                        frame_bytes(frame, mixed_store ? &mixed_store.mapped() : nullptr, scratch),
                        store);
            frames.push_back(moved);
        }
        if (!store.empty()) data.payloads[message_key(identifier, channel)] = std::move(store);
    }
}

std::string channel_text(std::uint8_t channel) {
    std::string text = "channel ";
    text += std::to_string(channel);
    return text;
}

// "0x100 on channel 1: described by a.dbc and b.dbc; a.dbc is used".
std::string shadowed_note(std::uint32_t identifier, std::optional<std::uint8_t> channel,
                          const Candidate& used, const std::vector<const Candidate*>& others) {
    std::string note = key_in_hex(identifier);
    if (channel) note += " on " + channel_text(*channel);
    note += ": described by " + used.database->name;
    for (const Candidate* other : others) note += " and " + other->database->name;
    return note + "; " + used.database->name + ", loaded first, is used";
}

class Describer {
public:
    Describer(DataSet& data, const Databases& databases) : data_(data), databases_(databases) {}

    // `longest`: the longest frame filed under the key, if known already.
    support::Status describe(std::uint32_t identifier, std::optional<std::uint8_t> channel,
                             const std::vector<Candidate>& candidates,
                             std::optional<std::uint64_t> longest = std::nullopt) {
        const Candidate* used = nullptr;
        std::vector<const Candidate*> others;
        for (const Candidate& candidate : candidates) {
            if (!candidate.describes(channel)) continue;
            if (used == nullptr)
                used = &candidate;
            else
                others.push_back(&candidate);
        }
        const MessageKey key = message_key(identifier, channel);
        if (used == nullptr) {
            data_.unknown_ids.insert(identifier);
            data_.metadata.insert_or_assign(
                key, raw_metadata(identifier, channel,
                                  longest ? *longest : longest_of(data_.frames.at(key))));
            return support::success();
        }
        auto metadata = metadata_of(*used, identifier, databases_);
        if (!metadata) return support::fail(metadata.error());
        metadata->channel = channel;
        data_.metadata.insert_or_assign(key, std::move(*metadata));
        if (!others.empty()) notes_.push_back(shadowed_note(identifier, channel, *used, others));
        return support::success();
    }

    std::vector<std::string> take_notes() { return std::move(notes_); }

private:
    DataSet& data_;
    const Databases& databases_;
    std::vector<std::string> notes_;
};

// Notes of one kind beyond this many are summed up in one line.
constexpr std::size_t notes_listed = 20;

}  // namespace

support::Status describe_messages(DataSet& data, const Databases& databases, ReportSink& reports) {
    std::vector<std::uint32_t> identifiers;
    for (const auto& [key, frames] : data.frames) {
        if (!data.metadata.contains(key) && !channel_of(key))
            identifiers.push_back(identifier_of(key));
    }
    std::sort(identifiers.begin(), identifiers.end());

    // Which channels each identifier's frames come from, and which the log has.
    std::vector<FrameSurvey> surveys(identifiers.size());
    Channels in_log;
    for (std::size_t i = 0; i < identifiers.size(); ++i) {
        surveys[i] = survey(data.frames.at(identifiers[i]));
        in_log |= surveys[i].channels;
    }
    for (const auto& [key, frames] : data.frames) {
        if (data.metadata.contains(key) && !frames.empty()) in_log.set(frames.front().channel);
    }
    const bool several_channels = in_log.count() > 1;

    Describer describer(data, databases);
    for (std::size_t i = 0; i < identifiers.size(); ++i) {
        const std::uint32_t identifier = identifiers[i];
        const std::vector<Candidate> candidates = candidates_for(databases, identifier);
        const bool bound =
            std::any_of(candidates.begin(), candidates.end(),
                        [](const Candidate& c) { return c.database->channel.has_value(); });
        // Unknown identifiers of a log of several buses are told apart by bus, as are identifiers a
        // database bound to one bus describes.
        const bool per_channel = bound || (candidates.empty() && several_channels);
        if (!per_channel) {
            if (auto described =
                    describer.describe(identifier, std::nullopt, candidates, surveys[i].longest);
                !described.ok())
                return described;
            continue;
        }
        const Channels& channels = surveys[i].channels;
        file_per_channel(data, identifier, channels);
        for (unsigned c = 0; c < channels.size(); ++c) {
            if (!channels.test(c)) continue;
            if (auto described =
                    describer.describe(identifier, static_cast<std::uint8_t>(c), candidates);
                !described.ok())
                return described;
        }
    }

    std::vector<std::string> notes = describer.take_notes();
    if (notes.size() > notes_listed) {
        const std::size_t more = notes.size() - notes_listed;
        notes.resize(notes_listed);
        notes.push_back("and " + std::to_string(more) +
                        " more identifiers described by several databases");
    }
    for (std::string& note : notes) {
        reports.report(note);
        data.notes.push_back(std::move(note));
    }
    return support::success();
}

support::Result<std::optional<MessageMetadata>> describe_identifier(
    const Databases& databases, std::uint32_t identifier, std::optional<std::uint8_t> channel) {
    for (const Candidate& candidate : candidates_for(databases, identifier)) {
        if (!candidate.describes(channel)) continue;
        auto metadata = metadata_of(candidate, identifier, databases);
        if (!metadata) return support::fail(metadata.error());
        return std::optional<MessageMetadata>(std::move(*metadata));
    }
    return std::optional<MessageMetadata>();
}

std::string database_label(const LoadedDatabase& database) {
    if (!database.channel) return database.name;
    return database.name + " (" + channel_text(*database.channel) + ")";
}

}  // namespace trovo
