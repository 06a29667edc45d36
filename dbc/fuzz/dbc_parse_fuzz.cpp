// libFuzzer entry: any bytes through the text conversion and the parser. A failure is a fine
// answer; a crash, a sanitizer report or a hang is a bug.
#include <dbc/reader.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)dbc::parse(bytes);
    (void)dbc::parse(dbc::to_utf8(bytes));
    return 0;
}
