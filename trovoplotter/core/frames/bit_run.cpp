// Converting between grid cells and DBC bit runs.
#include <trovoplotter/core/frames/bit_run.hpp>

#include <trovoplotter/core/frames/identifier_text.hpp>

#include <algorithm>

namespace trovoplotter {
namespace {

// Where a cell lies along a run of `order`: DBC numbering for little-endian, reading order
// (byte * 8 + 7 - bit) for big-endian.
std::uint64_t place(BitCell cell, dbc::ByteOrder order) {
    const std::uint64_t byte_bits = 8 * static_cast<std::uint64_t>(cell.byte);
    return order == dbc::ByteOrder::LittleEndian ? byte_bits + cell.bit : byte_bits + 7 - cell.bit;
}

BitCell cell_at(std::uint64_t place, dbc::ByteOrder order) {
    const unsigned within = static_cast<unsigned>(place % 8);
    return BitCell{static_cast<std::size_t>(place / 8),
                   order == dbc::ByteOrder::LittleEndian ? within : 7 - within};
}

}  // namespace

BitRun bit_run(BitCell anchor, BitCell end, dbc::ByteOrder order) {
    const std::uint64_t from = place(anchor, order);
    std::uint64_t to = place(end, order);
    if (to >= from)
        to = std::min(to, from + longest_run - 1);
    else
        to = std::max(to, from - std::min(from, longest_run - 1));
    const std::uint64_t first = std::min(from, to);
    return BitRun{place(cell_at(first, order), dbc::ByteOrder::LittleEndian),
                  std::max(from, to) - first + 1, order};
}

bool in_run(const BitRun& run, BitCell cell) {
    const std::uint64_t first = place(first_cell(run), run.order);
    const std::uint64_t at = place(cell, run.order);
    return at >= first && at - first < run.size;
}

BitCell first_cell(const BitRun& run) {
    return BitCell{static_cast<std::size_t>(run.start_bit / 8),
                   static_cast<unsigned>(run.start_bit % 8)};
}

BitCell last_cell(const BitRun& run) {
    const std::uint64_t first = place(first_cell(run), run.order);
    return cell_at(first + (run.size == 0 ? 0 : run.size - 1), run.order);
}

std::string default_signal_name(std::uint32_t key, std::uint64_t start_bit) {
    return "Sig_" + identifier_digits(key) + "_" + std::to_string(start_bit);
}

}  // namespace trovoplotter
