// Inflating containers and reading across their ends.
#include "object_stream.hpp"

#include <algorithm>
#include <string>

namespace trovo::blf {

ObjectStream::ObjectStream(const Layout& layout) : layout_(layout) {}

ObjectStream::~ObjectStream() {
    if (zlib_ready_) inflateEnd(&zlib_);
}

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
    // The zlib wrapper is read here and the deflate stream inflated raw: the Adler-32 sum it
    // would check costs a tenth of the decode, and damage shows anyway as an inflate error or a
    // content of another size.
    const auto* wrapper = reinterpret_cast<const unsigned char*>(c.stored);
    if (c.stored_size < 2 || (wrapper[0] & 0x0F) != 8 || (wrapper[0] >> 4) > 7 || (wrapper[0] * 256 + wrapper[1]) % 31 != 0 ||
        (wrapper[1] & 0x20) != 0) {
        return support::fail("the log container at byte " + std::to_string(c.file_offset) +
                             " is damaged (no zlib stream header)");
    }
    if (!zlib_ready_) {
        if (inflateInit2(&zlib_, -15) != Z_OK) return support::fail("cannot start zlib");
        zlib_ready_ = true;
    } else if (inflateReset(&zlib_) != Z_OK) {
        return support::fail("cannot restart zlib");
    }
    Inflated& slot = inflated_[next_slot_];
    next_slot_ ^= 1;
    slot.container = SIZE_MAX;
    if (slot.capacity < c.content_size) {
        slot.bytes.reset(new char[c.content_size]);
        slot.capacity = c.content_size;
    }
    zlib_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(c.stored + 2));
    zlib_.avail_in = static_cast<uInt>(c.stored_size - 2);
    zlib_.next_out = reinterpret_cast<Bytef*>(slot.bytes.get());
    zlib_.avail_out = static_cast<uInt>(c.content_size);
    const int status = inflate(&zlib_, Z_FINISH);
    if (status != Z_STREAM_END || zlib_.total_out != c.content_size) {
        return support::fail("the log container at byte " + std::to_string(c.file_offset) +
                             (status == Z_STREAM_END || status == Z_BUF_ERROR
                                  ? " does not inflate to the " + std::to_string(c.content_size) + " bytes it claims"
                                  : " is damaged (zlib: " + std::string(zlib_.msg != nullptr ? zlib_.msg : "error") + ")"));
    }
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
