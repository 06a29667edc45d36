// Inflating containers and reading across their ends.
#include "object_stream.hpp"

#include <algorithm>
#include <string>

namespace trovo::blf {

ObjectStream::ObjectStream(const Layout& layout) : layout_(layout) {}

ObjectStream::~ObjectStream() = default;

std::size_t ObjectStream::container_at(std::uint64_t at) const {
    const auto& c = layout_.containers;
    if (at >= layout_.stream_size) return c.size();
    // Needs containers in ascending stream_offset order. With starts 0, 100 and 250, offset 100
    // gives index 2 here, and stepping back one yields container 1.
    const auto after = std::upper_bound(c.begin(), c.end(), at, [](std::uint64_t offset, const Container& x) {
        return offset < x.stream_offset;
    });
    return static_cast<std::size_t>(after - c.begin()) - 1;
}

support::Result<std::string_view> ObjectStream::content(std::size_t i) {
    const Container& c = layout_.containers[i];
    if (!c.deflated) return std::string_view(c.stored, c.content_size);
    // A hit does not renew a block's age: inflating two other containers after this one overwrites
    // its buffer, and views into it with it.
    if (const char* kept = recent_.find(i)) return std::string_view(kept, c.content_size);
    char* bytes = recent_.claim(c.content_size);
    const support::Status inflated =
        inflater_.inflate(c.stored, c.stored_size, bytes, c.content_size,
                          "the log container at byte " + std::to_string(c.file_offset));
    if (!inflated.ok()) return support::fail(inflated.error());
    recent_.filled(i);
    return std::string_view(bytes, c.content_size);
}

support::Result<std::optional<std::string_view>> ObjectStream::read(std::uint64_t at, std::size_t n) {
    // Comparing n with the bytes left keeps at + n from wrapping. At 90 of 100, n = 16 exceeds 10
    // and gives an empty optional, not an error.
    if (at > layout_.stream_size || n > layout_.stream_size - at) return std::optional<std::string_view>();
    const std::size_t i = container_at(at);
    const auto offset = static_cast<std::size_t>(at - layout_.containers[i].stream_offset);
    // Each piece is copied into scratch_ before the next container is inflated, so a read may span
    // more containers than recent_ keeps.
    return read_across([this](std::size_t j) { return content(j); }, i, offset, n, scratch_);
}

}  // namespace trovo::blf
