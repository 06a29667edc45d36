// The frames of the shared corpus' MF4 files as NAME.frames.csv lists them (what two independent
// MDF readers agree on), and the frames of a data set in the same form, for comparing the two.
#pragma once

#include <libtrovo/data_set.hpp>

#include "text_fields.hpp"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace trovo::corpus_frames {

// A frame as both sides see it; times in whole nanoseconds, compared within 1 µs.
struct Seen {
    // The identifier alone on both sides: frames_of strips the channel from its keys, and the
    // channel has a field of its own.
    std::uint32_t key = 0;
    std::int64_t ns = 0;
    unsigned channel = 0;
    bool fd = false, brs = false;
    std::vector<std::uint8_t> bytes;
    // Sorts by key, then time, bytes and channel. The fd and brs flags take no part, so frames
    // that differ only in those count as equivalent here.
    friend bool operator<(const Seen& a, const Seen& b) {
        return std::tie(a.key, a.ns, a.bytes, a.channel) <
               std::tie(b.key, b.ns, b.bytes, b.channel);
    }
};

inline std::string show(const Seen& s) {
    std::ostringstream o;
    // std::dec has to follow the key, or the time, bus and length would come out in hex too.
    o << std::hex << s.key << std::dec << " @" << s.ns << "ns bus " << s.channel << " fd " << s.fd
      << " brs " << s.brs << " len " << s.bytes.size();
    return o.str();
}

struct Expected {
    std::vector<Seen> frames;
    std::vector<std::pair<std::int64_t, unsigned>> errors;  // time, bus
    std::optional<std::int64_t> start_seconds;              // t_abs - t_rel of the first row
};

inline std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> cells;
    std::stringstream in(line);
    for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
    // getline yields no cell after a trailing comma: "a,b," gives two cells, and the empty third
    // is added here. Without it a row with an empty last column would look too short to read_csv.
    if (!line.empty() && line.back() == ',') cells.emplace_back();
    return cells;
}

inline std::int64_t nanoseconds(const std::string& decimal) {
    return std::llround(std::stod(decimal) * 1e9);
}

inline Expected read_csv(const std::filesystem::path& path) {
    Expected e;
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);  // t_rel_s,t_abs_s,bus,id,ext,fd,brs,dlc,len,data,kind,dir
    while (std::getline(in, line)) {
        const auto c = split(line);
        if (c.size() < 12) continue;
        // Taken from the first full row of whatever kind and rounded to whole seconds: 1000.75 -
        // 0.5 gives 1000. It stays unset when there is no such row.
        if (!e.start_seconds) e.start_seconds = std::llround(std::stod(c[1]) - std::stod(c[0]));
        const std::int64_t ns = nanoseconds(c[0]);
        const auto bus = static_cast<unsigned>(std::stoul(c[2]));
        // Rows of a kind other than ERROR or DATA add nothing to either list.
        if (c[10] == "ERROR") {
            e.errors.emplace_back(ns, bus);
        } else if (c[10] == "DATA") {
            Seen s;
            s.key =
                message_key(static_cast<std::uint32_t>(std::stoul(c[3], nullptr, 16)), c[4] == "1");
            s.ns = ns;
            s.channel = bus;
            s.fd = c[5] == "1";
            s.brs = c[6] == "1";
            // Two hex digits make a byte. The bound i + 1 < size also holds for an empty cell and
            // leaves out an odd last digit: "0A1" gives just 0x0A.
            for (std::size_t i = 0; i + 1 < c[9].size(); i += 2) {
                s.bytes.push_back(
                    static_cast<std::uint8_t>(std::stoul(c[9].substr(i, 2), nullptr, 16)));
            }
            e.frames.push_back(std::move(s));
        }
    }
    return e;
}

// The result follows the frame table key by key, not the row order of the CSV, so sort both lists
// before matching them.
inline std::vector<Seen> frames_of(const DataSet& data) {
    std::vector<Seen> out;
    for (const auto& [key, frames] : data.frames) {
        for (const CanFrame& f : frames) {
            Seen s;
            s.key = identifier_of(key);
            s.ns = std::llround(f.time * 1e9);
            s.channel = f.channel;
            s.fd = has_flag(f.flags, FrameFlags::Fd);
            s.brs = has_flag(f.flags, FrameFlags::BitRateSwitch);
            std::uint8_t scratch[in_frame_bytes];
            const auto bytes = frame_bytes(f, payload_store(data, key), scratch);
            // The bytes may lie in scratch, which lasts for one pass of the loop, so they are
            // copied.
            s.bytes.assign(bytes.begin(), bytes.end());
            out.push_back(std::move(s));
        }
    }
    return out;
}

}  // namespace trovo::corpus_frames
