// Building and writing the database of the user's signals.
#include <trovoplotter/core/app/defined_signals_dbc.hpp>

#include <support/atomic_file.hpp>

#include <dbc/writer.hpp>
#include <support/utf8.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <string>

namespace trovoplotter {
namespace {

// The data lengths a CAN FD frame can have.
constexpr std::array<std::uint64_t, 15> frame_lengths = {0, 1,  2,  3,  4,  5,  6, 7,
                                                         8, 12, 16, 20, 24, 32, 48};
// Left out of the table because it is the answer when no listed length is enough. Message sizes
// therefore stop at 64, however far a signal reaches.
constexpr std::uint64_t longest_frame = 64;

// The bytes up to the last one `signal` touches. A Motorola signal runs from its start bit (the
// most significant) down each byte and on to bit 7 of the next.
std::uint64_t bytes_needed(const dbc::Signal& signal) {
    // Bits count upward from the start bit, so the last one is start + size - 1. A signal of 10
    // bits from bit 12 ends at bit 21, in byte 2, and needs 3 bytes.
    if (signal.byte_order == dbc::ByteOrder::LittleEndian)
        return (signal.start_bit + signal.size - 1) / 8 + 1;
    std::uint64_t bit = signal.start_bit;
    // Bit 0 of a byte is followed by bit 7 of the next, which is 15 further on (0 to 15, 8 to 23);
    // elsewhere the next bit is one lower. With start bit 7 and size 12, eleven steps end at bit
    // 12, so 2 bytes are needed.
    for (std::uint64_t i = 1; i < signal.size; ++i) bit = bit % 8 == 0 ? bit + 15 : bit - 1;
    return std::max(signal.start_bit, bit) / 8 + 1;
}

std::uint64_t frame_length_for(std::uint64_t bytes) {
    // The first length that fits is the smallest only because the table ascends: 9 bytes give 12,
    // 33 give 48, and 49 run off its end.
    for (const std::uint64_t length : frame_lengths) {
        if (length >= bytes) return length;
    }
    return longest_frame;
}

// An extended identifier's name ends in x, as the standard one of the same number may be there too.
std::string message_name(std::uint32_t identifier) {
    const bool extended = (identifier & dbc::extended_flag) != 0;
    // Room for "ID_", eight hex digits, the x and the terminator, 13 characters at most.
    char name[16];
    std::snprintf(name, sizeof name, extended ? "ID_%Xx" : "ID_%X",
                  static_cast<unsigned>(identifier & ~dbc::extended_flag));
    return name;
}

void declare_decoding_attributes(dbc::Database& db) {
    using Definition = dbc::AttributeDefinition;
    // Defaults refer to these definitions by name, so a rename or a new attribute has to be made
    // in both lists.
    db.attribute_definitions = {
        {dbc::AttributeObject::Message, "Frequency", Definition::Type::Int, 0, 65535, {}, false},
        {dbc::AttributeObject::Signal, "tv_shift", Definition::Type::Int, 0, 65535, {}, false},
        {dbc::AttributeObject::Signal, "tv_scale", Definition::Type::Int, 0, 65535, {}, false},
        {dbc::AttributeObject::Signal,
         "tv_decimal_places",
         Definition::Type::Int,
         0,
         255,
         {},
         false},
    };
    // As decoding takes them where a database has none: no frequency, values as stored.
    db.attribute_defaults = {
        {"Frequency", std::uint64_t{0}, false},
        {"tv_shift", std::uint64_t{0}, false},
        {"tv_scale", std::uint64_t{1}, false},
        {"tv_decimal_places", std::uint64_t{0}, false},
    };
}

}  // namespace

dbc::Database defined_signals_database(const DefinedSignals& defined) {
    dbc::Database db;
    declare_decoding_attributes(db);
    std::vector<const DefinedSignal*> ordered;
    for (const DefinedSignal& signal : defined.signals) ordered.push_back(&signal);
    // Sorting brings equal identifiers together, which the loop below relies on to make one
    // message of them. It must be stable, or signals of one message would lose the order they were
    // defined in.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const DefinedSignal* a, const DefinedSignal* b) {
                         return a->identifier < b->identifier;
                     });
    for (const DefinedSignal* signal : ordered) {
        // Comparing with the last message is enough because the signals are sorted. The identifier
        // still carries the extended flag here, so a standard and an extended frame of the same
        // number become two messages.
        if (db.messages.empty() || db.messages.back().key() != signal->identifier) {
            dbc::Message& message = db.messages.emplace_back();
            message.name = message_name(signal->identifier);
            message.extended = (signal->identifier & dbc::extended_flag) != 0;
            message.id = signal->identifier & ~dbc::extended_flag;
        }
        dbc::Message& message = db.messages.back();
        message.signals.push_back(signal->metadata.signal);
        // The longer of the frame seen and the signal's reach counts, rounded up to a real length.
        // A signal reaching into byte 9 of a frame noted as 8 bytes long needs 10 and gets 12; a
        // later signal that needs only 8 leaves the message at 12.
        const std::uint64_t bytes =
            std::max(signal->frame_length, bytes_needed(signal->metadata.signal));
        message.size = std::max(message.size, frame_length_for(bytes));
        if (signal->channel) {
            dbc::Comment comment;
            comment.target = dbc::Comment::Target::Signal;
            // The key, not message.id, from which the extended flag was masked off: the comment
            // has to name the same message the signal was put into.
            comment.message_id = message.key();
            comment.signal = signal->metadata.name;
            comment.text = "Defined on channel " + std::to_string(*signal->channel) + ".";
            db.comments.push_back(std::move(comment));
        }
    }
    return db;
}

support::Status save_defined_signals(const DefinedSignals& defined,
                                     const std::filesystem::path& path) {
    const std::string text = dbc::write_dbc(defined_signals_database(defined));
    // The span only views the bytes of `text`, which must stay alive until the write returns.
    const support::Status written =
        support::write_file_atomically(path, std::as_bytes(std::span(text)));
    if (written) return written;
    std::string failure = "Cannot save the signals to ";
    failure += support::utf8::to_lossy(path.native());
    failure += ": ";
    failure += written.error();
    return support::fail(std::move(failure));
}

}  // namespace trovoplotter
