// The databases and the log of decode, export and tree.
#include "decode_inputs.hpp"

#include <dbc/reader.hpp>
#include <libtrovo/decode.hpp>
#include <libtrovo/log_store.hpp>
#include <libtrovo/stored_decode.hpp>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace trovo_cli {
namespace {

// Folds only ASCII letters, so "BUS.DBC" matches whatever the locale. The length check keeps the
// substr start from wrapping around for paths shorter than the extension.
bool ends_with_dbc(std::string_view path) {
    if (path.size() < 4) return false;
    std::string extension(path.substr(path.size() - 4));
    for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return extension == ".dbc";
}

// "bus.dbc@2" gives "bus.dbc" and channel 2; "bus.dbc" no channel; anything else is no database.
std::optional<std::pair<std::string, std::optional<std::uint8_t>>> database_argument(
    const std::string& argument) {
    if (ends_with_dbc(argument)) return std::pair(argument, std::optional<std::uint8_t>());
    const std::size_t at = argument.rfind('@');
    if (at == std::string::npos || !ends_with_dbc(std::string_view(argument).substr(0, at)))
        return std::nullopt;
    unsigned channel = 0;
    const char* first = argument.data() + at + 1;
    const char* last = argument.data() + argument.size();
    const auto [end, error] = std::from_chars(first, last, channel);
    // The whole rest must be a number from 0 to 255. "bus.dbc@", "bus.dbc@2x" and "bus.dbc@256"
    // all fail, and take_inputs then treats such an argument as the log.
    if (error != std::errc() || end != last || first == last || channel > 255) return std::nullopt;
    return std::pair(argument.substr(0, at),
                     std::optional<std::uint8_t>(static_cast<std::uint8_t>(channel)));
}

}  // namespace

support::Result<DecodeInputs> take_inputs(const Arguments& args,
                                          const trovo::DecodeOptions& options) {
    DecodeInputs inputs;
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
        const auto database = database_argument(args[i]);
        // The first argument that names no database ends the list. Databases given after the log
        // are therefore not loaded but end up in rest.
        if (!database) break;
        // Hashed before it is read: a file changed in between is taken for the newer one, whose
        // stores then do not match.
        const auto hash = trovo::file_content_hash(database->first);
        auto parsed = dbc::read_file(database->first);
        if (!parsed) return support::fail(parsed.error());
        // A failed hash does not stop the command: the database is loaded with no hash recorded.
        inputs.databases.push_back(
            {std::make_shared<const dbc::Database>(std::move(parsed).value()),
             std::filesystem::path(database->first).filename().string(), database->second,
             options.missing_attributes, options.j1939,
             hash ? std::optional<std::uint64_t>(*hash) : std::nullopt});
    }
    // Reached when there are no arguments or all of them name databases, so no log is left. The
    // empty text tells the caller to print the usage.
    if (i == args.size()) return support::fail("");
    inputs.log = args[i];
    inputs.rest.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
    return inputs;
}

// Writes status only on failure, so the caller sets it beforehand and reads it only when nothing
// is returned.
std::optional<trovo::DataSet> decode_inputs(const DecodeInputs& inputs,
                                            const trovo::DecodeOptions& options,
                                            const trovo::StoreUse& store_use, int& status) {
    auto data = trovo::decode_through_store(inputs.log, inputs.databases, options, store_use);
    if (!data) {
        std::fprintf(stderr, "trovo: %s\n", data.error().c_str());
        status = 1;
        return std::nullopt;
    }
    return std::move(data).value();
}

}  // namespace trovo_cli
