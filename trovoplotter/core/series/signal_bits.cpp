// Where a signal's raw bits lie in the payload, worked out from its DBC definition.
#include <trovoplotter/core/series/signal_bits.hpp>

namespace trovoplotter {

RawExtraction raw_extraction(const dbc::Signal& signal) {
    RawExtraction extraction;
    extraction.big_endian = signal.byte_order == dbc::ByteOrder::BigEndian;
    extraction.is_signed = signal.value_type == dbc::ValueType::Signed;
    const std::uint64_t size = signal.size;
    bool outside = false;  // every bit of the signal lies outside the payload
    if (!extraction.big_endian) {
        if (signal.start_bit >= 64) outside = true;
        else extraction.right_shift = static_cast<unsigned>(signal.start_bit);
    } else {
        // Position of the most significant bit in the byte-swapped payload, 0 = its top bit.
        const std::uint64_t byte = signal.start_bit / 8;
        const std::uint64_t p = byte >= 8 ? 64 : 8 * byte + (7 - signal.start_bit % 8);
        if (p >= 64) {
            outside = true;
        } else if (size <= 64 - p) {
            // 64 only when size and p are both 0, and then the mask below is 0 anyway.
            if (64 - p - size >= 64) outside = true;
            else extraction.right_shift = static_cast<unsigned>(64 - p - size);
        } else {
            // The signal runs past byte 7: its missing low bits read as zero.
            const std::uint64_t missing = size - (64 - p);
            if (missing >= 64) outside = true;
            else extraction.left_shift = static_cast<unsigned>(missing);
        }
    }
    if (outside) {
        extraction.right_shift = extraction.left_shift = 0;
        extraction.mask = 0;
        return extraction;
    }
    extraction.mask = size >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << size) - 1;
    if (extraction.is_signed && size > 0 && size < 64) {
        extraction.sign_bit = std::uint64_t{1} << (size - 1);
        extraction.sign_fill = ~extraction.mask;
    }
    return extraction;
}

ByteExtraction byte_extraction(const dbc::Signal& signal) {
    ByteExtraction extraction;
    extraction.big_endian = signal.byte_order == dbc::ByteOrder::BigEndian;
    extraction.is_signed = signal.value_type == dbc::ValueType::Signed;
    const std::uint64_t size = signal.size;
    if (size == 0) return extraction;  // mask 0: the raw value is 0
    if (!extraction.big_endian) {
        extraction.byte = signal.start_bit / 8;
        extraction.shift = static_cast<unsigned>(signal.start_bit % 8);
    } else {
        // Bits counted from the first byte's most significant one: the signal runs from its most
        // significant bit at `first` to its least significant at `last`.
        const std::uint64_t first = 8 * (signal.start_bit / 8) + (7 - signal.start_bit % 8);
        const std::uint64_t last = first + size - 1;
        extraction.byte = last / 8;
        extraction.shift = static_cast<unsigned>(7 - last % 8);
    }
    extraction.mask = size >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << size) - 1;
    if (extraction.is_signed && size < 64) extraction.sign_bit = std::uint64_t{1} << (size - 1);
    return extraction;
}

std::uint64_t raw_from_bytes(std::span<const std::uint8_t> payload,
                             const ByteExtraction& extraction) {
    // Nine bytes hold any 64 bits at any bit offset within their first byte.
    unsigned __int128 window = 0;
    const std::size_t size = payload.size();
    for (std::size_t i = 0; i < 9; ++i) {
        std::size_t at;
        if (!extraction.big_endian) {
            at = extraction.byte + i;
        } else {
            if (i > extraction.byte) break;
            at = extraction.byte - i;
        }
        if (at < size) window |= static_cast<unsigned __int128>(payload[at]) << (8 * i);
    }
    return static_cast<std::uint64_t>(window >> extraction.shift) & extraction.mask;
}

}  // namespace trovoplotter
