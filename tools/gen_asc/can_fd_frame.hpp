// What a CAN FD frame is on the bus: its data lengths and their 4-bit DLC codes, and the bits and
// nanoseconds it takes, which Vector's formats record beside the data.
#pragma once

#include <cstdint>

namespace gen_asc {

// The shortest CAN FD data length that holds `bytes`: 0..8 as they are, then 12, 16, 20, 24, 32,
// 48 and 64 (a longer message is cut to 64).
unsigned fd_length_for(std::uint64_t bytes);

// The DLC code of a CAN FD data length (9 for 12 bytes ... 15 for 64).
unsigned fd_dlc_code(unsigned length);

// The nominal phase runs at 500 kbit/s, the data phase at 2 Mbit/s when the bit rate is switched.
// Stuff bits other than the fixed ones of the CRC field are not counted.
struct FdFrameTiming {
    unsigned bits = 0;  // SOF to the end of EOF
    std::uint32_t duration_ns = 0;
    std::uint32_t brs_offset_ns = 0;            // from SOF to the bit rate switch (the end of BRS)
    std::uint32_t crc_delimiter_offset_ns = 0;  // from SOF to the end of the CRC delimiter
};

FdFrameTiming fd_frame_timing(unsigned length, bool extended, bool bit_rate_switch);

}  // namespace gen_asc
