// Reading a DBC file from disk: bytes, then text, then the database; errors name the file.
#include <dbc/reader.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace dbc {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

support::Result<std::string> read_bytes(const std::filesystem::path& path) {
    const std::string name = path.string();
    std::error_code ec;
    // Checked first because on some platforms fopen() opens a directory and only the read fails.
    // With ec given, a failed check does not throw but yields false, and fopen() then reports the
    // problem.
    if (std::filesystem::is_directory(path, ec)) {
        return support::fail(name + ": cannot read: is a directory");
    }
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return support::fail(name + ": cannot open: " + std::strerror(errno));
    std::string bytes;
    char buffer[1 << 16];
    while (true) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
        bytes.append(buffer, got);
        // A short count means end of file or an error, which ferror() tells apart below. The bytes
        // are appended before this test so that the last partial block is kept.
        if (got < sizeof buffer) break;
    }
    if (std::ferror(file.get())) return support::fail(name + ": cannot read: " + std::strerror(errno));
    return bytes;
}

}  // namespace

support::Result<Database> read_file(const std::filesystem::path& path) {
    auto bytes = read_bytes(path);
    if (!bytes) return support::fail(bytes.error());
    // Converted before parsing, so names and texts in the database are UTF-8.
    auto database = parse(to_utf8(*bytes));
    if (!database) return support::fail(path.string() + ": " + database.error());
    return database;
}

}  // namespace dbc
