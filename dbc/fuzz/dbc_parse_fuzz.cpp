// libFuzzer entry: any bytes through the text conversion and the parser. A failure is a fine
// answer; a crash, a sanitizer report or a hang is a bug.
#include <dbc/reader.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// Consumers follow multiplexor chains without a guard: every chain must end.
void check_multiplexor_chains(const dbc::Database& db) {
    for (const dbc::Message& message : db.messages) {
        for (const dbc::Signal& signal : message.signals) {
            const dbc::Signal* at = &signal;
            for (std::size_t steps = 0; at->selected_by; ++steps) {
                const std::uint32_t next = at->selected_by->multiplexor;
                if (steps >= message.signals.size() || next >= message.signals.size()) __builtin_trap();
                at = &message.signals[next];
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const auto db = dbc::parse(bytes)) check_multiplexor_chains(*db);
    if (const auto db = dbc::parse(dbc::to_utf8(bytes))) check_multiplexor_chains(*db);
    return 0;
}
