// The cache never changes what a command prints: a store that cannot be read or written only
// costs a decode, and says why on standard error when writing fails.
#include <libtrovo/stored_decode.hpp>

#include <libtrovo/decode.hpp>
#include <libtrovo/log_store.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace trovo {
namespace {

std::optional<std::uint64_t> fingerprint_of(const Databases& databases,
                                            const DecodeOptions& options) {
    std::vector<DatabaseIdentity> identities;
    for (const LoadedDatabase& database : databases) {
        if (!database.content_hash) return std::nullopt;
        identities.push_back({*database.content_hash, database.name, database.channel,
                              database.missing_attributes, database.j1939});
    }
    return decode_fingerprint(identities, options);
}

// Passes the decoder's reports on and keeps them (up to a limit) for the store, so that a later run
// that reads the store reports the same lines. The workers report from their own threads.
class RecordingReports : public trovo::ReportSink {
public:
    explicit RecordingReports(trovo::ReportSink& next) : next_(next) {}

    void report(std::string_view line) override {
        next_.report(line);
        const std::lock_guard lock(mutex_);
        if (lines_.size() < kept_lines)
            lines_.emplace_back(line);
        else
            ++left_out_;
    }

    std::vector<std::string> take() {
        const std::lock_guard lock(mutex_);
        if (left_out_ > 0) {
            std::string summary = "... and ";
            summary += std::to_string(left_out_);
            summary += " more lines reported when the log was decoded";
            lines_.push_back(std::move(summary));
        }
        return std::move(lines_);
    }

private:
    static constexpr std::size_t kept_lines = 10'000;
    trovo::ReportSink& next_;
    std::mutex mutex_;
    std::vector<std::string> lines_;
    std::size_t left_out_ = 0;
};

// Where a decode of the log under these settings is kept: none without a cache folder, a log that
// cannot be identified, or a database whose content is unknown.
struct StorePlace {
    std::filesystem::path folder;
    std::filesystem::path store;
    LogIdentity log;
    std::uint64_t fingerprint = 0;
};

// Logs smaller than this are decoded without a store: they decode in a few milliseconds, and
// writing the store would cost as much again (bench/store_threshold_bench measures both).
std::uint64_t smallest_stored_log() {
    constexpr std::uint64_t measured = 10'000'000;
    const char* set = std::getenv("TROVO_STORE_MIN_BYTES");
    if (set == nullptr || *set == '\0') return measured;
    char* end = nullptr;
    const unsigned long long bytes = std::strtoull(set, &end, 10);
    return *end == '\0' ? bytes : measured;
}

std::optional<StorePlace> place_of(const std::string& log, const Databases& databases,
                                   const DecodeOptions& options) {
    const auto folder = store_folder();
    const auto identity = identify_log(log);
    const auto fingerprint = fingerprint_of(databases, options);
    if (!folder || !identity || !fingerprint) return std::nullopt;
    if (identity->size < smallest_stored_log()) return std::nullopt;
    return StorePlace{*folder, store_path(*folder, identity->path, *fingerprint), *identity,
                      *fingerprint};
}

// The data set kept at `place`, its reports reported again; none when no valid store is there. Its
// arrays are not checked yet (see arrays_intact).
std::optional<DataSet> read_place(const StorePlace& place, ReportSink& reports) {
    const auto reading = std::chrono::steady_clock::now();
    StoreRead read = read_store(place.store, place.log, place.fingerprint, ArrayCheck::ByCaller);
    auto* data = std::get_if<DataSet>(&read);
    if (data == nullptr) return std::nullopt;
    data->from_store = true;
    data->read_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - reading).count();
    for (const std::string& line : data->reports) reports.report(line);
    return std::move(*data);
}

// A decode whose reports go on to `reports` and are kept in the data set for its store.
support::Result<DataSet> decode_recording(const std::string& log, const Databases& databases,
                                          const DecodeOptions& options, ReportSink& reports) {
    RecordingReports recording(reports);
    DecodeOptions recorded = options;
    recorded.reports = &recording;
    auto decoded = decode(log, databases, recorded);
    if (decoded) decoded->reports = recording.take();
    return decoded;
}

void keep(const StorePlace& place, const std::string& log, const DataSet& data,
          const StoreUse& use) {
    // A log rewritten during the decode would leave a store that names the old one.
    const auto after = identify_log(log);
    if (!after || !(*after == place.log)) return;
    std::error_code error;
    std::filesystem::create_directories(place.folder, error);
    const auto written = write_store(data, place.log, place.fingerprint, place.store);
    if (!written) {
        std::fprintf(stderr, "trovo: the decoded log is not kept: %s\n", written.error().c_str());
        return;
    }
    trim_stores(place.folder, use.limit_bytes.value_or(default_store_limit(place.folder)),
                place.store);
}

// A store whose arrays turned out damaged: removed, and the user told why the log is decoded
// again.
void drop_damaged(const StorePlace& place, const std::string& log, ReportSink& reports) {
    std::error_code ignored;
    std::filesystem::remove(place.store, ignored);
    std::string line = "The decoded copy of ";
    line += std::filesystem::path(log).filename().string();
    line += " in the cache was damaged and is removed; the log is decoded again.";
    reports.report(line);
}

ReportSink& reports_of(const DecodeOptions& options) {
    return options.reports ? *options.reports : standard_error_reports();
}

}  // namespace

support::Result<DataSet> decode_through_store(const std::string& log, const Databases& databases,
                                              const DecodeOptions& options, const StoreUse& use) {
    const std::optional<StorePlace> place =
        use.on ? place_of(log, databases, options) : std::nullopt;
    if (!place) return decode(log, databases, options);
    if (auto kept = read_place(*place, reports_of(options))) {
        if (!use.check_arrays || arrays_intact(*kept)) return std::move(*kept);
        drop_damaged(*place, log, reports_of(options));
    }
    auto decoded = decode_recording(log, databases, options, reports_of(options));
    if (decoded) keep(*place, log, *decoded, use);
    return decoded;
}

void decode_through_store(const std::string& log, const Databases& databases,
                          const DecodeOptions& options, const StoreUse& use,
                          const std::function<void(SharedDecode)>& ready) {
    const std::optional<StorePlace> place =
        use.on ? place_of(log, databases, options) : std::nullopt;
    if (place) {
        if (auto kept = read_place(*place, reports_of(options))) {
            auto shown = std::make_shared<const DataSet>(std::move(*kept));
            ready(shown);
            // The arrays are checked while the data set is shown already: reading them all first
            // would cost most of what the store saves. Damaged, the log is decoded again below.
            if (arrays_intact(*shown)) return;
            drop_damaged(*place, log, reports_of(options));
        }
    }
    auto decoded = place ? decode_recording(log, databases, options, reports_of(options))
                         : decode(log, databases, options);
    if (!decoded) return ready(support::fail(decoded.error()));
    auto shared = std::make_shared<const DataSet>(std::move(decoded).value());
    ready(shared);
    if (place) keep(*place, log, *shared, use);
}

}  // namespace trovo
