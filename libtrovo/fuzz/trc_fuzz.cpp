// Arbitrary bytes through the trc reader, on three workers so that chunks (or runs of
// containers) meet inside the input.
#include "../src/trc/trc_reader.hpp"

#include "reader_fuzz.hpp"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    reader_fuzz::check(trovo::trc::decode(text, 3, reader_fuzz::database(), reader_fuzz::options()));
    return 0;
}
