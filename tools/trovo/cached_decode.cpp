// The cache never changes what a command prints: a store that cannot be read or written only
// costs a decode, and says why on standard error when writing fails.
#include "cached_decode.hpp"

#include <libtrovo/decode.hpp>
#include <libtrovo/log_store.hpp>

#include <cstdio>
#include <filesystem>
#include <optional>

namespace trovo_cli {
namespace {

// Pairs databases[i] with files[i] and puts each file's content hash next to the settings its
// database was loaded with, so a change to either leads to a different list of identities. Gives
// nothing when a file cannot be hashed; cached_decode then decodes without the cache.
std::optional<std::uint64_t> fingerprint_of(const trovo::Databases& databases,
                                            const std::vector<std::string>& files,
                                            const trovo::DecodeOptions& options) {
    std::vector<trovo::DatabaseIdentity> identities;
    for (std::size_t i = 0; i < databases.size() && i < files.size(); ++i) {
        const auto hash = trovo::file_content_hash(files[i]);
        if (!hash) return std::nullopt;
        identities.push_back({*hash, databases[i].name, databases[i].channel,
                              databases[i].missing_attributes, databases[i].j1939});
    }
    // The loop ends at the shorter list: three databases with two files give two identities, and a
    // fingerprint of those would leave the third database out. Surplus files are ignored.
    if (identities.size() != databases.size()) return std::nullopt;
    return trovo::decode_fingerprint(identities, options);
}

}  // namespace

support::Result<trovo::DataSet> cached_decode(const std::string& log,
                                              const trovo::Databases& databases,
                                              const std::vector<std::string>& database_files,
                                              const trovo::DecodeOptions& options, bool use_cache) {
    if (!use_cache) return trovo::decode(log, databases, options);
    const auto folder = trovo::store_folder();
    // Taken before the store is read or the log decoded, so that it can be compared with the log's
    // identity afterwards.
    const auto before = trovo::identify_log(log);
    const auto fingerprint = fingerprint_of(databases, database_files, options);
    if (!folder || !before || !fingerprint) return trovo::decode(log, databases, options);

    const std::filesystem::path store = trovo::store_path(*folder, before->path, *fingerprint);
    trovo::StoreRead read = trovo::read_store(store, *before, *fingerprint);
    // Whatever read_store holds other than a data set counts as a miss, without a message, and the
    // log is decoded.
    if (auto* data = std::get_if<trovo::DataSet>(&read)) return std::move(*data);

    auto decoded = trovo::decode(log, databases, options);
    if (!decoded) return decoded;
    // A log rewritten during the decode would leave a store that names the old one.
    const auto after = trovo::identify_log(log);
    if (!after || !(*after == *before)) return decoded;
    // The error code overload reports a failure here instead of throwing. The code is not looked
    // at: only the result of write_store decides whether the user is told, and the decoded data is
    // returned either way.
    std::error_code error;
    std::filesystem::create_directories(*folder, error);
    const auto written = trovo::write_store(*decoded, *before, *fingerprint, store);
    if (!written)
        std::fprintf(stderr, "trovo: the decoded log is not kept: %s\n", written.error().c_str());
    return decoded;
}

}  // namespace trovo_cli
