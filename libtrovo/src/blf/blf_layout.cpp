// The BLF file header and the walk over top-level objects.
#include "blf_layout.hpp"

#include <algorithm>
#include <string>

namespace trovo::blf {

namespace {

constexpr std::size_t file_header_fields = 72;  // up to the end of the two SYSTEMTIMEs
constexpr std::size_t start_time_at = 40;
// zlib cannot inflate more than about 1032 bytes from one.
constexpr std::uint64_t max_deflate_ratio = 1032;

DateTime system_time(const char* p) {
    const auto part = [p](int i) { return field<std::uint16_t>(p + 2 * i); };
    const unsigned year = part(0), month = part(1), day = part(3), hour = part(4), minute = part(5), second = part(6);
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 ||
        second > 59) {
        return {};  // not set (writers leave it zero) or nonsense: the Unix epoch
    }
    return {static_cast<int>(year), month, day, hour, minute, second};
}

std::string at_byte(std::uint64_t offset) { return " at byte " + std::to_string(offset); }

}  // namespace

bool starts_like_blf(std::string_view text) { return text.substr(0, 4) == "LOGG"; }

std::optional<std::uint64_t> next_object(std::string_view bytes, std::uint64_t end,
                                         std::uint64_t padded) {
    const auto signature_at = [&](std::uint64_t at) {
        return at <= bytes.size() && bytes.size() - at >= object_signature.size() &&
               bytes.substr(static_cast<std::size_t>(at), object_signature.size()) ==
                   object_signature;
    };
    if (signature_at(padded)) return padded;
    for (std::uint64_t at = end; at <= end + padding_reach; ++at) {
        if (signature_at(at)) return at;
    }
    return std::nullopt;
}

support::Result<Layout> read_layout(std::string_view text) {
    using support::fail;
    if (text.size() < file_header_fields) return fail("the BLF file header is cut short");
    const std::uint32_t header_size = field<std::uint32_t>(text.data() + 4);
    if (header_size < file_header_fields || header_size > text.size()) {
        return fail("the BLF file header claims " + std::to_string(header_size) + " bytes");
    }
    Layout layout;
    layout.start_time = system_time(text.data() + start_time_at);
    std::uint64_t pos = header_size;
    std::optional<std::uint64_t> previous_end;  // of the object before, when the padding may be off
    const std::uint64_t n = text.size();
    for (;;) {
        if (previous_end) {
            if (const auto found = next_object(text, *previous_end, pos)) pos = *found;
        }
        if (pos >= n || n - pos < object_header_size) break;
        const char* object = text.data() + pos;
        if (std::memcmp(object, "LOBJ", 4) != 0) {
            // Zero bytes may pad the file's end; anything else is damage.
            if (std::string_view(object, n - pos).find_first_not_of('\0') == std::string_view::npos) break;
            return fail("no object signature" + at_byte(pos));
        }
        const std::uint16_t object_header = field<std::uint16_t>(object + 4);
        const std::uint32_t size = field<std::uint32_t>(object + 8);
        const std::uint32_t type = field<std::uint32_t>(object + 12);
        if (object_header < object_header_size || size < object_header) {
            return fail("an object of " + std::to_string(size) + " bytes" + at_byte(pos));
        }
        if (size > n - pos) {
            layout.truncated = true;
            layout.truncated_at = pos;
            break;
        }
        Container c;
        c.file_offset = pos;
        if (type == log_container) {
            constexpr std::size_t container_header = object_header_size + 16;
            if (size < container_header) return fail("a log container of " + std::to_string(size) + " bytes" + at_byte(pos));
            const std::uint16_t method = field<std::uint16_t>(object + 16);
            const std::uint32_t claimed = field<std::uint32_t>(object + 24);
            c.stored = object + container_header;
            c.stored_size = size - container_header;
            if (method == 0) {
                c.content_size = c.stored_size;
            } else if (method == 2) {
                if (claimed > max_container_content || claimed > c.stored_size * max_deflate_ratio) {
                    return fail("a log container claims " + std::to_string(claimed) + " bytes uncompressed from " +
                                std::to_string(c.stored_size) + at_byte(pos));
                }
                c.deflated = true;
                c.content_size = claimed;
            } else {
                return fail("a log container with unknown compression method " + std::to_string(method) + at_byte(pos));
            }
        }
        std::uint64_t next = padded_end(pos, size);
        if (type != log_container) {
            // With what follows it up to the next object, so that the stream walks over it as over
            // objects in a container.
            if (const auto found = next_object(text, pos + size, next)) next = *found;
            c.stored = object;
            c.stored_size = c.content_size = static_cast<std::size_t>(std::min(next, n) - pos);
        }
        c.stream_offset = layout.stream_size;
        layout.stream_size += c.content_size;
        if (c.content_size > 0) layout.containers.push_back(c);
        previous_end = pos + size;
        pos = next;
    }
    return layout;
}

}  // namespace trovo::blf
