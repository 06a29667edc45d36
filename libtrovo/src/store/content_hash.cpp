// A fast 64-bit hash: four independent lanes over 32-byte stripes keep the multipliers busy, so
// checking a store's frame arrays costs a fraction of decoding them.
#include <libtrovo/log_store.hpp>

#include <bit>
#include <cstring>

namespace trovo {
namespace {

constexpr std::uint64_t k1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t k2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t k3 = 0x165667B19E3779F9ull;

std::uint64_t load(const std::byte* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

std::uint64_t stir(std::uint64_t lane, std::uint64_t word) {
    return std::rotl(lane + word * k2, 31) * k1;
}

std::uint64_t settle(std::uint64_t h) {
    h ^= h >> 33;
    h *= k2;
    h ^= h >> 29;
    h *= k3;
    h ^= h >> 32;
    return h;
}

}  // namespace

std::uint64_t content_hash(std::span<const std::byte> bytes) {
    const std::byte* p = bytes.data();
    std::size_t left = bytes.size();
    std::uint64_t lanes[4] = {k1 + k2, k2, 0, 0 - k1};
    while (left >= 32) {
        for (int i = 0; i < 4; ++i) lanes[i] = stir(lanes[i], load(p + 8 * i));
        p += 32;
        left -= 32;
    }
    std::uint64_t h = std::rotl(lanes[0], 1) + std::rotl(lanes[1], 7) + std::rotl(lanes[2], 12) +
                      std::rotl(lanes[3], 18) + bytes.size() * k3;
    while (left >= 8) {
        h = std::rotl(h ^ stir(0, load(p)), 27) * k1 + k3;
        p += 8;
        left -= 8;
    }
    while (left > 0) {
        h = std::rotl(h ^ (static_cast<std::uint64_t>(*p) * k3), 11) * k1;
        ++p;
        --left;
    }
    return settle(h);
}

}  // namespace trovo
