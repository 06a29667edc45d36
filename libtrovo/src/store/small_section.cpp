// Field by field, in declaration order; sets and maps sorted by key so that equal data sets give
// equal bytes.
#include "store/small_section.hpp"

#include <algorithm>
#include <vector>

namespace trovo::store {
namespace {

// Turns a data set, apart from its frames and payload arrays, into bytes and back. The bytes carry
// no field names, so the reader finds its place by order and width alone: a field added, moved or
// resized in a write function needs the same change in its read counterpart. Bad values mark the
// ByteReader as failed, and read_small_section gives the verdict at the end. The constant bounds
// the format byte to 0 to 5 and has to grow with LogFormat.
constexpr std::uint64_t log_format_count = 6;

template <class T>
std::vector<T> sorted(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values;
}

// The count goes first, since nothing marks the end of the list; an empty list is just a count of
// 0.
void write_strings(const std::vector<std::string>& strings, ByteWriter& out) {
    out.number(static_cast<std::uint64_t>(strings.size()));
    for (const std::string& s : strings) out.text(s);
}

std::vector<std::string> read_strings(ByteReader& in) {
    std::vector<std::string> strings(in.count(4));
    for (std::string& s : strings) s = in.text();
    return strings;
}

void write_signal(const SignalMetadata& s, ByteWriter& out) {
    const dbc::Signal& d = s.signal;
    out.text(d.name);
    out.number(static_cast<std::uint8_t>(d.multiplexer.kind));
    out.number(d.multiplexer.switch_value);
    out.number(d.start_bit);
    out.number(d.size);
    out.number(static_cast<std::uint8_t>(d.byte_order));
    out.number(static_cast<std::uint8_t>(d.value_type));
    out.number(d.factor);
    out.number(d.offset);
    out.number(d.minimum);
    out.number(d.maximum);
    out.text(d.unit);
    write_strings(d.receivers, out);
    // The flag tells the reader whether a selection follows. Without it the bytes of the signal's
    // name, which come next, could be taken for a multiplexor.
    out.number(static_cast<std::uint8_t>(d.selected_by.has_value()));
    if (d.selected_by) {
        out.number(d.selected_by->multiplexor);
        out.number(static_cast<std::uint64_t>(d.selected_by->values.size()));
        for (const dbc::RawRange& range : d.selected_by->values) {
            out.number(range.low);
            out.number(range.high);
        }
    }
    out.text(s.name);
    out.text(s.unit);
    out.number(s.shift);
    out.number(s.scale);
    out.number(s.decimal_places);
    out.number(static_cast<std::uint64_t>(s.value_descriptions.size()));
    for (const dbc::ValueDescription& v : s.value_descriptions) {
        out.number(v.value);
        out.text(v.text);
    }
}

// Mirrors write_signal step by step. Enum fields go through below with the number of values
// allowed, so that a damaged byte is caught here and does not become an enum value the rest of the
// program has no case for.
SignalMetadata read_signal(ByteReader& in) {
    SignalMetadata s;
    dbc::Signal& d = s.signal;
    d.name = in.text();
    d.multiplexer.kind = in.below<dbc::Multiplexer::Kind>(4);
    d.multiplexer.switch_value = in.number<std::uint64_t>();
    d.start_bit = in.number<std::uint64_t>();
    d.size = in.number<std::uint64_t>();
    d.byte_order = in.below<dbc::ByteOrder>(2);
    d.value_type = in.below<dbc::ValueType>(2);
    d.factor = in.number<double>();
    d.offset = in.number<double>();
    d.minimum = in.number<double>();
    d.maximum = in.number<double>();
    d.unit = in.text();
    d.receivers = read_strings(in);
    if (in.below<bool>(2)) {
        dbc::MultiplexSelection selection;
        selection.multiplexor = in.number<std::uint32_t>();
        // The 16 is the size of one range, two numbers of eight bytes each. The other calls to
        // count likewise pass a size per element, such as 10 for an error frame: eight bytes of
        // time, one of channel and one of ecc.
        selection.values.resize(in.count(16));
        for (dbc::RawRange& range : selection.values) {
            range.low = in.number<std::uint64_t>();
            range.high = in.number<std::uint64_t>();
        }
        d.selected_by = std::move(selection);
    }
    s.name = in.text();
    s.unit = in.text();
    s.shift = in.number<std::uint16_t>();
    s.scale = in.number<std::uint16_t>();
    s.decimal_places = in.number<std::uint16_t>();
    s.value_descriptions.resize(in.count(12));
    for (dbc::ValueDescription& v : s.value_descriptions) {
        v.value = in.number<std::int64_t>();
        v.text = in.text();
    }
    return s;
}

void write_metadata(const MessageMetadata& m, ByteWriter& out) {
    out.text(m.name);
    out.number(static_cast<std::uint64_t>(m.signals.size()));
    for (const SignalMetadata& s : m.signals) write_signal(s, out);
    out.number(m.id);
    out.number(m.frequency);
    out.number(m.size);
    out.text(m.frame_format);
    out.number(static_cast<std::uint8_t>(m.j1939.has_value()));
    if (m.j1939) {
        out.number(m.j1939->pgn);
        out.number(m.j1939->source);
        out.text(m.j1939->source_name);
    }
    // Shifted by one so that 0 can mean no channel: channel 0 is written as 1 and channel 255 as
    // 256, which is why the field takes two bytes.
    out.number(static_cast<std::uint16_t>(m.channel ? *m.channel + 1 : 0));
    out.number(static_cast<std::uint8_t>(m.raw));
    out.text(m.database);
}

MessageMetadata read_metadata(ByteReader& in) {
    MessageMetadata m;
    m.name = in.text();
    const std::size_t signals = in.count(64);
    m.signals.reserve(signals);
    // Signals are added one at a time, and the loop stops at the first failure, so a damaged count
    // does not lead to a long run of signals built from nothing.
    for (std::size_t i = 0; i < signals && !in.failed(); ++i) m.signals.push_back(read_signal(in));
    m.id = in.number<std::uint32_t>();
    m.frequency = in.number<std::uint16_t>();
    m.size = in.number<std::uint64_t>();
    m.frame_format = in.text();
    if (in.below<bool>(2)) {
        MessageMetadata::J1939Source source;
        source.pgn = in.number<std::uint32_t>();
        source.source = in.number<std::uint8_t>();
        source.source_name = in.text();
        m.j1939 = std::move(source);
    }
    const auto channel = in.number<std::uint16_t>();
    // Undoes the shift made in write_metadata. The largest value written for an 8-bit channel is
    // 256; without this check 257 would wrap in the cast below and pass as channel 0.
    if (channel > 256) in.fail();
    if (channel != 0) m.channel = static_cast<std::uint8_t>(channel - 1);
    m.raw = in.below<bool>(2);
    m.database = in.text();
    return m;
}

}  // namespace

void write_small_section(const DataSet& data, ByteWriter& out) {
    out.number(static_cast<std::uint8_t>(data.format));
    out.text(data.format_reason);
    out.number(static_cast<std::int32_t>(data.start_time.year));
    for (const unsigned part : {data.start_time.month, data.start_time.day, data.start_time.hour,
                                data.start_time.minute, data.start_time.second})
        out.number(static_cast<std::uint32_t>(part));
    // Sizes are widened to 64 bits, so the bytes do not depend on how wide size_t is on the
    // machine that writes them.
    for (const std::size_t count :
         {data.skipped_lines, data.threads, data.page_size, data.pages_per_thread, data.chunk_size})
        out.number(static_cast<std::uint64_t>(count));
    out.number(data.decode_seconds);
    const TransportCounts& t = data.transport;
    for (const std::size_t count :
         {t.complete, t.aborted, t.timed_out, t.lost_packet, t.out_of_order, t.interrupted})
        out.number(static_cast<std::uint64_t>(count));
    write_strings(data.notes, out);
    write_strings(data.reports, out);

    out.number(static_cast<std::uint64_t>(data.error_frames.size()));
    for (const ErrorFrameRecord& e : data.error_frames) {
        out.number(e.time);
        out.number(e.channel);
        out.number(e.ecc);
    }
    // Sorted in a copy, as the data set is const and its own order of ids is not one to rely on.
    const auto unknown =
        sorted(std::vector<MessageKey>(data.unknown_ids.begin(), data.unknown_ids.end()));
    out.number(static_cast<std::uint64_t>(unknown.size()));
    for (const MessageKey key : unknown) out.number(key);

    // Only the keys are copied and sorted. The metadata, with its many strings, stays where it is
    // and is looked up key by key below.
    std::vector<MessageKey> keys;
    keys.reserve(data.metadata.size());
    for (const auto& entry : data.metadata) keys.push_back(entry.first);
    std::sort(keys.begin(), keys.end());
    out.number(static_cast<std::uint64_t>(keys.size()));
    for (const MessageKey key : keys) {
        out.number(key);
        write_metadata(data.metadata.at(key), out);
    }
}

// Expects `data` to have no metadata yet, since a key already there counts as a duplicate. Fields
// are filled in as they are read, so after a false result `data` may be partly filled and is to be
// dropped, as read_store does.
bool read_small_section(ByteReader& in, DataSet& data) {
    data.format = in.below<LogFormat>(log_format_count);
    data.format_reason = in.text();
    data.start_time.year = in.number<std::int32_t>();
    for (unsigned* part : {&data.start_time.month, &data.start_time.day, &data.start_time.hour,
                           &data.start_time.minute, &data.start_time.second})
        *part = in.number<std::uint32_t>();
    for (std::size_t* count : {&data.skipped_lines, &data.threads, &data.page_size,
                               &data.pages_per_thread, &data.chunk_size})
        *count = static_cast<std::size_t>(in.number<std::uint64_t>());
    data.decode_seconds = in.number<double>();
    TransportCounts& t = data.transport;
    for (std::size_t* count :
         {&t.complete, &t.aborted, &t.timed_out, &t.lost_packet, &t.out_of_order, &t.interrupted})
        *count = static_cast<std::size_t>(in.number<std::uint64_t>());
    data.notes = read_strings(in);
    data.reports = read_strings(in);

    data.error_frames.resize(in.count(10));
    for (ErrorFrameRecord& e : data.error_frames) {
        e.time = in.number<double>();
        e.channel = in.number<std::uint8_t>();
        e.ecc = in.number<std::uint8_t>();
    }
    const std::size_t unknown = in.count(8);
    data.unknown_ids.reserve(unknown);
    for (std::size_t i = 0; i < unknown; ++i) data.unknown_ids.insert(in.number<MessageKey>());

    const std::size_t described = in.count(8);
    data.metadata.reserve(described);
    for (std::size_t i = 0; i < described && !in.failed(); ++i) {
        const auto key = in.number<MessageKey>();
        // A key that comes twice fails the section, as the writer puts out each key once. The key
        // is read in a statement of its own because the order in which the arguments of one call
        // are evaluated is not fixed.
        if (!data.metadata.emplace(key, read_metadata(in)).second) in.fail();
    }
    // Bytes left over count as damage too, so the caller has to pass a reader that ends exactly
    // where the section does.
    return !in.failed() && in.at_end();
}

}  // namespace trovo::store
