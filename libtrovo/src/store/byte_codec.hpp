// Little-endian numbers and length-prefixed text in a byte buffer, and a reader that checks every
// length against what is left, so that damaged input fails instead of reading past its end.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace trovo::store {

static_assert(std::endian::native == std::endian::little,
              "stores are little-endian and written straight from memory");

class ByteWriter {
public:
    template <class T>
    void number(T value) {
        static_assert(std::is_arithmetic_v<T>);
        const auto* p = reinterpret_cast<const std::byte*>(&value);
        bytes_.insert(bytes_.end(), p, p + sizeof(T));
    }
    void text(std::string_view value) {
        number(static_cast<std::uint32_t>(value.size()));
        const auto* p = reinterpret_cast<const std::byte*>(value.data());
        bytes_.insert(bytes_.end(), p, p + value.size());
    }
    template <class T>
    void put_at(std::size_t offset, T value) {
        std::memcpy(bytes_.data() + offset, &value, sizeof(T));
    }
    std::vector<std::byte>& bytes() { return bytes_; }

private:
    std::vector<std::byte> bytes_;
};

class ByteReader {
public:
    explicit ByteReader(std::span<const std::byte> bytes) : bytes_(bytes) {}

    template <class T>
    T number() {
        static_assert(std::is_arithmetic_v<T>);
        T value{};
        if (!take(sizeof(T))) return value;
        std::memcpy(&value, bytes_.data() + at_ - sizeof(T), sizeof(T));
        return value;
    }
    std::string text() {
        const auto length = number<std::uint32_t>();
        if (!take(length)) return {};
        return std::string(reinterpret_cast<const char*>(bytes_.data() + at_ - length), length);
    }
    // A count of items each at least `least_bytes` long: one that the rest could not hold fails
    // here, before anything is allocated for it.
    std::size_t count(std::size_t least_bytes) {
        const auto n = number<std::uint64_t>();
        if (least_bytes > 0 && n > left() / least_bytes) failed_ = true;
        return failed_ ? 0 : static_cast<std::size_t>(n);
    }
    // A value that must be below `limit` (an enumeration, a flag).
    template <class T>
    T below(std::uint64_t limit) {
        const auto raw = number<std::uint8_t>();
        if (raw >= limit) failed_ = true;
        return static_cast<T>(raw);
    }
    void fail() { failed_ = true; }
    bool failed() const { return failed_; }
    bool at_end() const { return at_ == bytes_.size(); }
    std::size_t left() const { return bytes_.size() - at_; }

private:
    bool take(std::size_t n) {
        if (failed_ || n > left()) {
            failed_ = true;
            return false;
        }
        at_ += n;
        return true;
    }

    std::span<const std::byte> bytes_;
    std::size_t at_ = 0;
    bool failed_ = false;
};

}  // namespace trovo::store
