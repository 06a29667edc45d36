// The cache never changes what a command prints: a store that cannot be read or written only
// costs a decode, and says why on standard error when writing fails.
#include <libtrovo/stored_decode.hpp>

#include <libtrovo/decode.hpp>
#include <libtrovo/log_store.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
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

}  // namespace

support::Result<DataSet> decode_through_store(const std::string& log, const Databases& databases,
                                              const DecodeOptions& options, bool use_store) {
    if (!use_store) return trovo::decode(log, databases, options);
    const auto folder = trovo::store_folder();
    const auto before = trovo::identify_log(log);
    const auto fingerprint = fingerprint_of(databases, options);
    if (!folder || !before || !fingerprint) return trovo::decode(log, databases, options);

    const std::filesystem::path store = trovo::store_path(*folder, before->path, *fingerprint);
    trovo::ReportSink& reports =
        options.reports ? *options.reports : trovo::standard_error_reports();
    const auto reading = std::chrono::steady_clock::now();
    trovo::StoreRead read = trovo::read_store(store, *before, *fingerprint);
    if (auto* data = std::get_if<trovo::DataSet>(&read)) {
        data->from_store = true;
        data->read_seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - reading).count();
        for (const std::string& line : data->reports) reports.report(line);
        return std::move(*data);
    }

    RecordingReports recording(reports);
    trovo::DecodeOptions recorded = options;
    recorded.reports = &recording;
    auto decoded = trovo::decode(log, databases, recorded);
    if (!decoded) return decoded;
    decoded->reports = recording.take();
    // A log rewritten during the decode would leave a store that names the old one.
    const auto after = trovo::identify_log(log);
    if (!after || !(*after == *before)) return decoded;
    std::error_code error;
    std::filesystem::create_directories(*folder, error);
    const auto written = trovo::write_store(*decoded, *before, *fingerprint, store);
    if (!written)
        std::fprintf(stderr, "trovo: the decoded log is not kept: %s\n", written.error().c_str());
    return decoded;
}

}  // namespace trovo
