// One zlib-wrapped block inflated with libdeflate.
#include "zlib_block.hpp"

#include <libdeflate.h>

namespace trovo {

ZlibBlockInflater::~ZlibBlockInflater() {
    // Null when no block got as far as the allocation in inflate().
    if (inflater_ != nullptr) libdeflate_free_decompressor(inflater_);
}

support::Status ZlibBlockInflater::inflate(const char* stored, std::size_t stored_size, char* out,
                                           std::size_t size, const std::string& what) {
    // The wrapper: deflate with a window of at most 32 KiB, a header whose check bits fit, and no
    // preset dictionary.
    const auto* wrapper = reinterpret_cast<const unsigned char*>(stored);
    // The size test comes first, so a block of 0 or 1 bytes is not read. 0x78 0x9C passes: low
    // nibble 8, high nibble 7, 120 * 256 + 156 = 30876 = 996 * 31, and bit 0x20 clear.
    if (stored_size < 2 || (wrapper[0] & 0x0F) != 8 || (wrapper[0] >> 4) > 7 ||
        (wrapper[0] * 256 + wrapper[1]) % 31 != 0 || (wrapper[1] & 0x20) != 0) {
        return support::fail(what + " is damaged (no zlib stream header)");
    }
    // Allocated for the first block that passes the header check, then kept for later blocks until
    // the destructor.
    if (inflater_ == nullptr) inflater_ = libdeflate_alloc_decompressor();
    if (inflater_ == nullptr) return support::fail("cannot start the inflater: out of memory");
    std::size_t used = 0, made = 0;
    const libdeflate_result status = libdeflate_deflate_decompress_ex(
        inflater_, stored + 2, stored_size - 2, out, size, &used, &made);
    if (status == LIBDEFLATE_BAD_DATA)
        return support::fail(what + " is damaged (its deflate stream is broken)");
    // Too much data gives another status, but too little gives success with a smaller `made`, so
    // both are tested.
    if (status != LIBDEFLATE_SUCCESS || made != size) {
        return support::fail(what + " does not inflate to the " + std::to_string(size) +
                             " bytes it claims");
    }
    return support::success();
}

}  // namespace trovo
