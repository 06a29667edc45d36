// Arbitrary bytes through the tokenizer and the chunk loop, with a small DBC so that metadata is
// built for the keys the input happens to form. Unusable lines are reported on standard error:
// run with -close_fd_mask=2 to keep the fuzzer's own output readable.
#include <libtrovo/asc/scanner.hpp>
#include <libtrovo/parse_chunk.hpp>

#include <cstdlib>
#include <string_view>

namespace {

dbc::Database make_database() {
    dbc::Database db;
    dbc::Message engine;
    engine.name = "Engine";
    engine.id = 291;
    engine.size = 8;
    dbc::Signal speed;
    speed.name = "Speed";
    speed.size = 16;
    engine.signals.push_back(speed);
    db.messages.push_back(engine);
    dbc::Message body = engine;
    body.name = "Body";
    body.id = 1;
    body.extended = true;
    db.messages.push_back(body);
    db.attribute_defaults = {{"Frequency", std::uint64_t{10}, false},
                             {"tv_shift", std::uint64_t{0}, false},
                             {"tv_scale", std::uint64_t{1}, false},
                             {"tv_decimal_places", std::uint64_t{2}, false}};
    return db;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const dbc::Database db = make_database();
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    trovo::asc::Scanner scanner(text);
    std::size_t last_end = 0;
    for (;;) {
        const trovo::asc::ScanResult r = scanner.next();
        if (r.status == trovo::asc::ScanStatus::End) break;
        // Every outcome but the end covers at least one byte and moves forward.
        if (scanner.token_end() <= scanner.token_start() || scanner.token_start() < last_end ||
            scanner.token_end() > size) {
            std::abort();
        }
        last_end = scanner.token_end();
    }

    const auto output = trovo::parse_chunk(text, db);
    if (!output.ok()) std::abort();  // the DBC has every default, so nothing may fail
    for (const auto& [key, frames] : output->frames) {
        if (frames.empty()) std::abort();
        for (const trovo::CanFrame& f : frames) {
            if (f.id != key || f.dlc > 8 || (f.dlc < 8 && (f.data >> (8 * f.dlc)) != 0)) std::abort();
        }
        if ((output->metadata.count(key) != 0) == (output->unknown_ids.count(key) != 0)) std::abort();
    }
    return 0;
}
