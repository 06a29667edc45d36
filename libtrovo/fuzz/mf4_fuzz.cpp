// Arbitrary bytes through the MF4 reader, on three workers so that runs of records meet inside
// the input.
#include "../src/mf4/mf4_reader.hpp"

#include "reader_fuzz.hpp"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    reader_fuzz::check(
        trovo::mf4::decode(text, 3, reader_fuzz::database(), reader_fuzz::options()));
    return 0;
}
