// CAN FD lengths, DLC codes and frame timing.
#include "can_fd_frame.hpp"

namespace gen_asc {

namespace {

constexpr unsigned long_lengths[] = {12, 16, 20, 24, 32, 48, 64};  // DLC codes 9..15
constexpr std::uint32_t nominal_bit_ns = 2000;
constexpr std::uint32_t fast_bit_ns = 500;

}  // namespace

unsigned fd_length_for(std::uint64_t bytes) {
    if (bytes <= 8) return static_cast<unsigned>(bytes);
    for (const unsigned length : long_lengths) {
        if (bytes <= length) return length;
    }
    return 64;
}

unsigned fd_dlc_code(unsigned length) {
    if (length <= 8) return length;
    unsigned code = 9;
    for (const unsigned l : long_lengths) {
        if (length <= l) return code;
        ++code;
    }
    return 15;
}

FdFrameTiming fd_frame_timing(unsigned length, bool extended, bool bit_rate_switch) {
    // SOF, identifier, RRS (SRR, IDE and the identifier extension when extended), IDE, FDF, res,
    // BRS at the nominal rate; ESI, DLC, data, stuff count and CRC with their fixed stuff bits,
    // and the CRC delimiter at the data rate; ACK, its delimiter and EOF at the nominal rate again.
    const unsigned arbitration = extended ? 36 : 17;
    const unsigned crc = length > 16 ? 21 : 17;
    const unsigned data_phase = 1 + 4 + 8 * length + 4 + crc + (4 + crc + 3) / 4 + 1;
    const unsigned tail = 9;
    const std::uint32_t data_bit_ns = bit_rate_switch ? fast_bit_ns : nominal_bit_ns;
    FdFrameTiming timing;
    timing.bits = arbitration + data_phase + tail;
    timing.brs_offset_ns = arbitration * nominal_bit_ns;
    timing.crc_delimiter_offset_ns = timing.brs_offset_ns + data_phase * data_bit_ns;
    timing.duration_ns = timing.crc_delimiter_offset_ns + tail * nominal_bit_ns;
    return timing;
}

}  // namespace gen_asc
