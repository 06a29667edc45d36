// Inflating one zlib-wrapped block whose inflated size is known beforehand, as BLF log containers
// and MF4 DZ blocks store their data. libdeflate inflates a whole block at about twice zlib's
// speed; the wrapper's header is checked here and its Adler-32 sum left out, which would cost a
// tenth of the inflating while damage shows anyway as a broken stream or another size.
#pragma once

#include <support/result.hpp>

#include <cstddef>
#include <string>

struct libdeflate_decompressor;

namespace trovo {

class ZlibBlockInflater {
public:
    ZlibBlockInflater() = default;
    ZlibBlockInflater(const ZlibBlockInflater&) = delete;
    ZlibBlockInflater& operator=(const ZlibBlockInflater&) = delete;
    ~ZlibBlockInflater();

    // Inflates `stored` into exactly `size` bytes at `out`. A failure names the block as `what`
    // ("the log container at byte 512"): "... is damaged (no zlib stream header)", "... does not
    // inflate to the N bytes it claims" or "... is damaged (its deflate stream is broken)".
    support::Status inflate(const char* stored, std::size_t stored_size, char* out,
                            std::size_t size, const std::string& what);

private:
    libdeflate_decompressor* inflater_ = nullptr;
};

}  // namespace trovo
