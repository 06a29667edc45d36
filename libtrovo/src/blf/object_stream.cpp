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
    const auto after = std::upper_bound(c.begin(), c.end(), at, [](std::uint64_t offset, const Container& x) {
        return offset < x.stream_offset;
    });
    return static_cast<std::size_t>(after - c.begin()) - 1;
}

support::Result<std::string_view> ObjectStream::content(std::size_t i) {
    const Container& c = layout_.containers[i];
    if (!c.deflated) return std::string_view(c.stored, c.content_size);
    for (const Inflated& slot : inflated_) {
        if (slot.container == i) return std::string_view(slot.bytes.get(), c.content_size);
    }
    Inflated& slot = inflated_[next_slot_];
    next_slot_ ^= 1;
    slot.container = SIZE_MAX;
    if (slot.capacity < c.content_size) {
        slot.bytes.reset(new char[c.content_size]);
        slot.capacity = c.content_size;
    }
    const support::Status inflated =
        inflater_.inflate(c.stored, c.stored_size, slot.bytes.get(), c.content_size,
                          "the log container at byte " + std::to_string(c.file_offset));
    if (!inflated.ok()) return support::fail(inflated.error());
    slot.container = i;
    return std::string_view(slot.bytes.get(), c.content_size);
}

support::Result<std::optional<std::string_view>> ObjectStream::read(std::uint64_t at, std::size_t n) {
    if (at > layout_.stream_size || n > layout_.stream_size - at) return std::optional<std::string_view>();
    std::size_t i = container_at(at);
    const Container* c = &layout_.containers[i];
    std::size_t offset = static_cast<std::size_t>(at - c->stream_offset);
    auto first = content(i);
    if (!first) return support::fail(first.error());
    if (offset + n <= first->size()) return std::optional<std::string_view>(first->substr(offset, n));
    scratch_.assign(first->substr(offset));
    while (scratch_.size() < n) {
        auto more = content(++i);
        if (!more) return support::fail(more.error());
        scratch_.append(more->substr(0, std::min(more->size(), n - scratch_.size())));
    }
    return std::optional<std::string_view>(std::string_view(scratch_));
}

}  // namespace trovo::blf
