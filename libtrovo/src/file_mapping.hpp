// A whole file mapped read-only and shared, with read-ahead advice; unmapped and closed on
// destruction. Reading it after the file shrank finds zeros instead of ending the process, and
// changed() tells afterwards.
#pragma once

#include "bus_error_guard.hpp"

#include <support/result.hpp>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string_view>

namespace trovo {

class FileMapping {
public:
    // Errors say what failed ("cannot open: No such file or directory"), not which file.
    static support::Result<std::unique_ptr<FileMapping>> open(const std::filesystem::path& path);

    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;
    ~FileMapping();

    // The file's bytes (empty for an empty file, although one byte is mapped).
    std::string_view text() const { return {static_cast<const char*>(address_), length_}; }

    // True when a read of the text found part of the file gone, or the file is now shorter than
    // the text: what was read may then be a mix of two files, or zeros.
    bool changed() const;
    // The open file, for reading it besides the mapping.
    int fd() const { return fd_; }
    // True once a read found part of the file gone (cheap: for checks while reading).
    bool faulted() const { return guard_.faulted(); }

private:
    FileMapping(int fd, void* address, std::size_t mapped, std::size_t length)
        : fd_(fd), address_(address), mapped_(mapped), length_(length), guard_(address, mapped) {}

    int fd_;
    void* address_;
    std::size_t mapped_;
    std::size_t length_;
    BusErrorGuard guard_;
};

}  // namespace trovo
