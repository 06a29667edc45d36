// Arbitrary bytes through format detection: a format with its reason or a failure text, never
// both, and every text printable (no byte that ends a C string or moves a terminal's cursor). A
// file taken for a text format is then decoded by that reader.
#include "../src/candump/candump_reader.hpp"
#include "../src/format_detection.hpp"
#include "../src/trc/trc_reader.hpp"
#include "../src/vector_asc/vector_asc_reader.hpp"

#include "reader_fuzz.hpp"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const trovo::Detection detection = trovo::detect_format(text);
    if (detection.reason.empty()) std::abort();
    for (const char c : detection.reason) {
        if (c >= 0 && c < 0x20) std::abort();
    }
    if (!detection.format) return 0;
    const auto& db = reader_fuzz::database();
    const auto& options = reader_fuzz::options();
    switch (*detection.format) {
        case trovo::LogFormat::Asc:
            reader_fuzz::check(trovo::vector_asc::decode(text, 2, db, options));
            break;
        case trovo::LogFormat::Trc:
            reader_fuzz::check(trovo::trc::decode(text, 2, db, options));
            break;
        case trovo::LogFormat::Candump:
            reader_fuzz::check(trovo::candump::decode(text, 2, db, options));
            break;
        default: break;  // BLF and the decimal dialect have fuzz targets of their own
    }
    return 0;
}
