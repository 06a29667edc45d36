// `trovo frames LOG [ID...]`: every frame of a log as CSV on stdout, in time order, without a
// database: a converter from every format the decoder reads.
//
//     time,channel,id,flags,length,data
//     0.1,1,123,,3,6400C8
//     0.35,1,18FEF100x,FD BRS,12,0102030405060708090A0B0C
//     2,1,error,,0,
//
// The time is the shortest text that reads back as the stored double (as `trovo export` writes
// it); identifiers are hex, 3 digits standard, 8 extended with a trailing x; flags are FD, BRS and
// ESI separated by blanks; error frames are lines of their own with `error` for the identifier.
#include "commands.hpp"

#include <dbc/database.hpp>
#include <libtrovo/decode.hpp>
#include <libtrovo/stored_decode.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace trovo_cli {

namespace {

constexpr std::uint32_t extended_key_flag = 0x80000000u;
constexpr std::uint32_t largest_extended_id = 0x1FFFFFFFu;
constexpr std::uint32_t largest_standard_id = 0x7FFu;

// The message key an ID argument names: hex with or without 0x; extended when it ends in x or
// is above 0x7FF. None when it is no such identifier.
std::optional<std::uint32_t> key_of_argument(std::string_view text) {
    if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
    const bool marked = text.ends_with('x') || text.ends_with('X');
    if (marked) text.remove_suffix(1);
    if (text.empty() || text.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (ec != std::errc{} || end != text.data() + text.size() || value > largest_extended_id)
        return std::nullopt;
    const bool extended = marked || value > largest_standard_id;
    return extended ? (value | extended_key_flag) : value;
}

// Collects output lines and hands them to stdout a megabyte at a time.
class CsvOut {
public:
    CsvOut() : buffer_(flush_at + reserve_per_line) {}

    // Room for a line of `data_bytes` bytes of data; flushes first when the buffer is full.
    char* line_start(std::size_t data_bytes) {
        const std::size_t needed = reserve_per_line + 2 * data_bytes;
        if (used_ >= flush_at || buffer_.size() - used_ < needed) {
            flush();
            if (buffer_.size() < needed) buffer_.resize(needed);
        }
        return buffer_.data() + used_;
    }
    void line_end(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.data()); }

    void flush() {
        ok_ = ok_ && std::fwrite(buffer_.data(), 1, used_, stdout) == used_;
        used_ = 0;
    }
    // Whether every byte reached standard output.
    bool finish() {
        flush();
        return std::fflush(stdout) == 0 && ok_;
    }

private:
    static constexpr std::size_t flush_at = 1 << 20;
    // Everything of a line but its data: time (at most 24 characters), channel, identifier,
    // flags, length and separators.
    static constexpr std::size_t reserve_per_line = 96;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
    bool ok_ = true;
};

constexpr char hex_digits[] = "0123456789ABCDEF";

// "00" to "FF", two characters a byte.
constexpr auto hex_pairs = [] {
    std::array<char, 512> pairs{};
    for (std::size_t b = 0; b < 256; ++b) {
        pairs[2 * b] = hex_digits[b >> 4];
        pairs[2 * b + 1] = hex_digits[b & 0xF];
    }
    return pairs;
}();

char* put(char* at, std::string_view text) { return std::copy(text.begin(), text.end(), at); }

char* put_hex(char* at, std::uint32_t value, int digits) {
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        *at++ = hex_digits[(value >> shift) & 0xF];
    return at;
}

char* put_bytes(char* at, std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes) {
        std::memcpy(at, &hex_pairs[2 * std::size_t{byte}], 2);
        at += 2;
    }
    return at;
}

// "00" to "99", two characters a number.
constexpr auto decimal_pairs = [] {
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// The shortest text that reads back as `time`, as std::to_chars writes it (and trovo export with
// it), about four times faster for the usual time stamp: whole nanoseconds or coarser, between
// 0.001 and 1e5 s, written from its nanoseconds. A decimal of at most 15 significant digits is the
// only one of that length that rounds to its double, so it is the shortest, and in that range
// to_chars writes it without an exponent.
char* put_time(char* at, double time) {
    if (time >= 0.001 && time < 1e5) {
        const auto nanoseconds = static_cast<std::uint64_t>(time * 1e9 + 0.5);
        if (static_cast<double>(nanoseconds) / 1e9 == time) {
            at = std::to_chars(at, at + 8, nanoseconds / 1000000000).ptr;
            auto fraction = static_cast<std::uint32_t>(nanoseconds % 1000000000);
            if (fraction == 0) return at;
            // Nine digits after the point, then the trailing zeros taken off again.
            *at = '.';
            char* last = at + 9;
            *last = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
            for (char* pair = last - 2; pair > at; pair -= 2) {
                std::memcpy(pair, &decimal_pairs[2 * (fraction % 100)], 2);
                fraction /= 100;
            }
            while (*last == '0') --last;
            return last + 1;
        }
    }
    return std::to_chars(at, at + 32, time).ptr;
}

char* put_time_and_channel(char* at, double time, std::uint8_t channel) {
    at = put_time(at, time);
    *at++ = ',';
    at = std::to_chars(at, at + 4, unsigned{channel}).ptr;
    *at++ = ',';
    return at;
}

char* put_frame(char* at, const trovo::CanFrame& frame, std::uint32_t key,
                const trovo::PayloadBytes* store) {
    at = put_time_and_channel(at, frame.time, frame.channel);
    if ((key & extended_key_flag) != 0) {
        at = put_hex(at, key & largest_extended_id, 8);
        *at++ = 'x';
    } else {
        at = put_hex(at, key, 3);
    }
    *at++ = ',';
    if (trovo::has_flag(frame.flags, trovo::FrameFlags::Fd)) {
        at = put(at, "FD");
        if (trovo::has_flag(frame.flags, trovo::FrameFlags::BitRateSwitch)) at = put(at, " BRS");
        if (trovo::has_flag(frame.flags, trovo::FrameFlags::ErrorPassive)) at = put(at, " ESI");
    }
    *at++ = ',';
    std::uint8_t scratch[trovo::in_frame_bytes];
    const std::span<const std::uint8_t> bytes = trovo::frame_bytes(frame, store, scratch);
    at = std::to_chars(at, at + 8, bytes.size()).ptr;
    *at++ = ',';
    at = put_bytes(at, bytes);
    *at++ = '\n';
    return at;
}

char* put_error_frame(char* at, const trovo::ErrorFrameRecord& error) {
    at = put_time_and_channel(at, error.time, error.channel);
    return put(at, "error,,0,\n");
}

// One time-ordered run to merge: a message's frames, or the error frames (ranked after every
// message, so that at equal times they follow the frames).
struct Run {
    std::uint32_t key = 0;
    const trovo::CanFrame* frames = nullptr;
    const trovo::ErrorFrameRecord* errors = nullptr;
    std::size_t size = 0;
    const trovo::PayloadBytes* store = nullptr;
};

// A binary min-heap of run positions, ordered by the time of each run's next entry and then by
// run (runs are in key order): frames of equal time come out by key, and in their run's order.
class RunMerge {
public:
    explicit RunMerge(std::vector<Run> runs) : runs_(std::move(runs)), next_(runs_.size(), 0) {
        for (std::uint32_t i = 0; i < runs_.size(); ++i) {
            if (runs_[i].size > 0) heap_.push_back({time_of(i), i});
        }
        for (std::size_t i = heap_.size() / 2; i-- > 0;) sift_down(i);
    }

    bool empty() const { return heap_.empty(); }
    const Run& top_run() const { return runs_[heap_.front().run]; }
    std::size_t top_position() const { return next_[heap_.front().run]; }

    // Moves past the entry at the top.
    void pop() {
        Entry& top = heap_.front();
        if (++next_[top.run] < runs_[top.run].size) {
            top.time = time_of(top.run);
        } else {
            top = heap_.back();
            heap_.pop_back();
        }
        if (!heap_.empty()) sift_down(0);
    }

private:
    struct Entry {
        double time;
        std::uint32_t run;
    };
    static bool before(const Entry& a, const Entry& b) {
        return a.time < b.time || (!(b.time < a.time) && a.run < b.run);
    }
    double time_of(std::uint32_t run) const {
        const Run& r = runs_[run];
        return r.frames != nullptr ? r.frames[next_[run]].time : r.errors[next_[run]].time;
    }
    void sift_down(std::size_t i) {
        const Entry moving = heap_[i];
        const std::size_t n = heap_.size();
        while (true) {
            std::size_t child = 2 * i + 1;
            if (child >= n) break;
            if (child + 1 < n && before(heap_[child + 1], heap_[child])) ++child;
            if (!before(heap_[child], moving)) break;
            heap_[i] = heap_[child];
            i = child;
        }
        heap_[i] = moving;
    }

    std::vector<Run> runs_;
    std::vector<std::size_t> next_;
    std::vector<Entry> heap_;
};

}  // namespace

int run_frames(Arguments args) {
    const trovo::StoreUse store_use = take_store_use(args);
    if (args.empty()) return usage_error();
    for (const std::string& arg : args) {
        if (arg.starts_with('-')) return usage_error();
    }
    std::vector<std::uint32_t> wanted;
    for (auto it = args.begin() + 1; it != args.end(); ++it) {
        const std::optional<std::uint32_t> key = key_of_argument(*it);
        if (!key) {
            std::fprintf(stderr,
                         "trovo frames: '%s' is no CAN identifier (hex, at most 1FFFFFFF; an "
                         "extended one ends in x or is above 7FF)\n",
                         it->c_str());
            return usage_error();
        }
        wanted.push_back(*key);
    }

    // Without a database every frame is filed under its identifier (and channel) as an unknown one.
    trovo::DecodeOptions options;
    options.reports = &trovo::standard_error_reports();
    const auto decoded =
        trovo::decode_through_store(args[0], trovo::Databases{}, options, store_use);
    if (!decoded) {
        std::fprintf(stderr, "%s\n", decoded.error().c_str());
        return 1;
    }
    const trovo::DataSet& data = *decoded;

    // An identifier of a log of several buses may be filed once per channel.
    std::vector<trovo::MessageKey> keys;
    for (const auto& entry : data.frames) {
        const std::uint32_t identifier = trovo::identifier_of(entry.first);
        if (wanted.empty() || std::find(wanted.begin(), wanted.end(), identifier) != wanted.end())
            keys.push_back(entry.first);
    }
    std::sort(keys.begin(), keys.end(), trovo::identifier_order);
    std::vector<Run> runs;
    for (const trovo::MessageKey key : keys) {
        const trovo::FrameSequence& frames = data.frames.at(key);
        runs.push_back({trovo::identifier_of(key), frames.data(), nullptr, frames.size(),
                        trovo::payload_store(data, key)});
    }
    // Error frames belong to no identifier: shown only when no identifier is asked for. They are
    // kept in file order, which need not be time order.
    std::vector<trovo::ErrorFrameRecord> errors;
    if (wanted.empty()) {
        errors = data.error_frames;
        std::stable_sort(errors.begin(), errors.end(),
                         [](const auto& a, const auto& b) { return a.time < b.time; });
        runs.push_back({0, nullptr, errors.data(), errors.size(), nullptr});
    }

    CsvOut out;
    out.line_end(put(out.line_start(0), "time,channel,id,flags,length,data\n"));
    for (RunMerge merge(std::move(runs)); !merge.empty(); merge.pop()) {
        const Run& run = merge.top_run();
        const std::size_t at = merge.top_position();
        if (run.frames != nullptr) {
            const trovo::CanFrame& frame = run.frames[at];
            out.line_end(put_frame(out.line_start(frame.dlc), frame, run.key, run.store));
        } else {
            out.line_end(put_error_frame(out.line_start(0), run.errors[at]));
        }
    }
    if (!out.finish()) {
        std::fputs("trovo frames: writing to standard output failed\n", stderr);
        return 1;
    }
    return 0;
}

}  // namespace trovo_cli
