// Walking the data group, channel group and channel chains. Every chain is followed with a set of
// the offsets seen, so a link back into it fails instead of looping.
#include "mf4_channels.hpp"

#include <cmath>
#include <unordered_set>

namespace trovo::mf4 {

namespace {

constexpr std::uint8_t fixed_length = 0, variable_length = 1, master = 2, virtual_master = 3,
                       max_length = 5, virtual_data = 6;
// A master channel can also count angle or distance; only one with this sync type is taken as the
// time.
constexpr std::uint8_t sync_time = 1;
// float_be must remain the highest code: numeric_field refuses anything above it as not a number.
constexpr std::uint8_t unsigned_le = 0, unsigned_be = 1, signed_le = 2, signed_be = 3, float_le = 4,
                       float_be = 5;
// Marks a channel group whose records are byte strings of varying length, without channels of
// their own.
constexpr std::uint16_t vlsd_group_flag = 1;

// Guards a chain against links that lead back into it.
class Chain {
public:
    Chain(const File& file, std::string_view id) : file_(file), id_(id) {}
    // Call it for each offset before reading the block there. Nothing means go on; otherwise the
    // text is the error to report.
    std::optional<std::string> visit(std::uint64_t offset) {
        if (!seen_.insert(offset).second)
            return where(id_, offset) + " is linked to twice: the file's links form a loop";
        // Blocks that do not overlap take at least 24 bytes each, so a file of 2,400 bytes holds
        // at most 100. This bounds a chain whose links lead to overlapping offsets, none of them
        // seen twice.
        if (seen_.size() > file_.size() / block_header_size)
            return where(id_, offset) + " is one too many";
        return std::nullopt;
    }

private:
    const File& file_;
    std::string_view id_;
    std::unordered_set<std::uint64_t> seen_;
};

// A channel block's fields as written, before any check; numeric_field and data_bytes decide
// whether they can be used.
struct RawChannel {
    std::uint64_t offset = 0;
    std::uint8_t type = 0, sync = 0, data_type = 0, bit_offset = 0;
    std::uint32_t byte_offset = 0, bit_count = 0;
    std::uint64_t conversion = 0, data = 0;
};

// The numbers are link indices and byte offsets within the block's fields. Block::link and
// Block::value give 0 for what a short block lacks.
RawChannel raw_channel(const Block& b) {
    RawChannel c;
    c.offset = b.offset;
    c.conversion = b.link(4);
    c.data = b.link(5);
    c.type = b.value<std::uint8_t>(0);
    c.sync = b.value<std::uint8_t>(1);
    c.data_type = b.value<std::uint8_t>(2);
    c.bit_offset = b.value<std::uint8_t>(3);
    c.byte_offset = b.value<std::uint32_t>(4);
    c.bit_count = b.value<std::uint32_t>(8);
    return c;
}

// Reads a numeric field and checks that it lies within the record.
support::Result<Field> numeric_field(const File& file, const RawChannel& c,
                                     std::uint64_t data_bytes) {
    Field f;
    f.present = true;
    auto conversion = Conversion::read(file, c.conversion);
    if (!conversion) return support::fail(conversion.error());
    f.conversion = std::move(*conversion);
    // A virtual channel takes no bytes in the record, its value being the record's index, so the
    // checks of size and position do not apply.
    if (c.type == virtual_data || c.type == virtual_master) {
        f.virtual_value = true;
        return f;
    }
    f.byte_offset = c.byte_offset;
    // Kept to 0 to 7, which the shifts and the byte count in bytewise_integer rely on.
    f.bit_offset = c.bit_offset & 7;
    f.bit_count = c.bit_count;
    f.data_type = c.data_type;
    const bool is_float = c.data_type == float_le || c.data_type == float_be;
    // A float must have 32 or 64 bits, an integer 1 to 64. Codes above float_be, such as strings
    // and byte arrays, fail here too.
    if (is_float ? (c.bit_count != 32 && c.bit_count != 64)
                 : (c.bit_count == 0 || c.bit_count > 64) || c.data_type > float_be) {
        return support::fail(where("CN", c.offset) + " is a " + std::to_string(c.bit_count) +
                             "-bit value of data type " + std::to_string(c.data_type) +
                             ", not a number this reader takes");
    }
    // Rounds up to whole bytes: 11 bits from bit 3 of byte 4 take (3 + 11 + 7) / 8 = 2 bytes and
    // end at byte 6. Computed in 64 bits, because the offsets from the file could overflow 32.
    if (std::uint64_t{c.byte_offset} + (f.bit_offset + std::uint64_t{c.bit_count} + 7) / 8 >
        data_bytes) {
        return support::fail(where("CN", c.offset) + " lies beyond its record's " +
                             std::to_string(data_bytes) + " bytes");
    }
    // Shifting by 64 is undefined, hence the separate case. 11 bits give 0x7FF.
    f.mask = c.bit_count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << c.bit_count) - 1;
    // True when a single 8-byte little-endian load at byte_offset holds the whole value and stays
    // within the record's data. At byte 4 that takes at least 12 data bytes; with 11 the field is
    // left to the bytewise way.
    f.word = (c.data_type == unsigned_le || c.data_type == signed_le) &&
             f.bit_offset + c.bit_count <= 64 && std::uint64_t{c.byte_offset} + 8 <= data_bytes;
    return f;
}

// "CAN_DataFrame.ID" -> the frame kind its name starts with, and "ID".
struct Name {
    FrameKind kind = FrameKind::None;
    std::string leaf;
};

// A name without a dot is completed with its parent's: "ID" below "CAN_DataFrame" becomes
// "CAN_DataFrame.ID". One with a dot is taken as complete.
Name split_name(const std::string& name, const std::string& parent) {
    std::string full = name;
    if (!parent.empty() && name.find('.') == std::string::npos) full = parent + "." + name;
    // Without a dot this is the whole name, so the structure channel "CAN_DataFrame" itself has a
    // kind but an empty leaf, which take() passes over.
    const std::string root = full.substr(0, full.find('.'));
    Name n;
    if (root == "CAN_DataFrame")
        n.kind = FrameKind::Data;
    else if (root == "CAN_ErrorFrame")
        n.kind = FrameKind::Error;
    else if (root == "CAN_RemoteFrame")
        n.kind = FrameKind::Remote;
    const auto dot = full.rfind('.');
    if (dot != std::string::npos) n.leaf = full.substr(dot + 1);
    return n;
}

// Fills one channel group from its channels. The members share chain_ across all levels of
// nesting, so a nested channel that links back to an outer one is found as a loop too.
class GroupReader {
public:
    GroupReader(const File& file, ChannelGroup& group, std::uint64_t data_bytes)
        : file_(file), group_(group), data_bytes_(data_bytes), chain_(file, "CN") {}

    // Follows the channels through link 0 and goes down into each one's components through link 1.
    // Returns nothing on success, otherwise the error; the group may then be partly filled and
    // must be dropped.
    std::optional<std::string> read_chain(std::uint64_t first, const std::string& parent,
                                          unsigned depth) {
        // Bounds the recursion, and so the stack, whatever the file's links say.
        if (depth > 8) return where("CN", first) + " is nested too deeply";
        for (std::uint64_t at = first; at != 0;) {
            if (auto loop = chain_.visit(at)) return loop;
            auto b = file_.block(at, "CN");
            if (!b) return b.error();
            auto name = file_.text(b->link(2));
            if (!name) return name.error();
            const RawChannel c = raw_channel(*b);
            // The channel itself comes before its components, so a structure's name can set the
            // group's frame kind first.
            if (auto failure = take(c, *name, parent)) return failure;
            const std::uint64_t composition = b->link(1);
            // A composition may also be a block of another kind, which is passed over without an
            // error. The size tests come first, so the four bytes compared lie in the file.
            if (composition != 0 && composition < file_.size() && file_.size() - composition >= 4 &&
                file_.bytes().substr(static_cast<std::size_t>(composition), 4) == "##CN") {
                // The same completion as in split_name, so that the components see the full path
                // as their parent.
                const std::string inner = name->find('.') == std::string::npos && !parent.empty()
                                              ? parent + "." + *name
                                              : *name;
                if (auto failure = read_chain(composition, inner, depth + 1)) return failure;
            }
            at = b->link(0);
        }
        return std::nullopt;
    }

private:
    std::optional<std::string> take(const RawChannel& c, const std::string& name,
                                    const std::string& parent) {
        // Tested before the name, since a time channel need not be named after a CAN frame. The
        // first one found is kept.
        if ((c.type == master || c.type == virtual_master) && c.sync == sync_time) {
            if (group_.time.present) return std::nullopt;
            return store(group_.time, c);
        }
        const Name n = split_name(name, parent);
        if (n.kind == FrameKind::None) return std::nullopt;
        // The first CAN channel settles the group's kind; channels of another kind in the same
        // group are then ignored.
        if (group_.kind == FrameKind::None) group_.kind = n.kind;
        if (n.kind != group_.kind) return std::nullopt;
        const std::string& leaf = n.leaf;
        // A leaf not listed is no error. If one occurs twice the later channel replaces the
        // earlier, unlike the time channel above.
        if (leaf == "ID") return store(group_.id, c);
        if (leaf == "IDE") return store(group_.ide, c);
        if (leaf == "DLC") return store(group_.dlc, c);
        if (leaf == "DataLength") return store(group_.data_length, c);
        if (leaf == "BusChannel") return store(group_.bus, c);
        if (leaf == "EDL") return store(group_.edl, c);
        if (leaf == "BRS") return store(group_.brs, c);
        if (leaf == "ESI") return store(group_.esi, c);
        if (leaf == "DataBytes") return data_bytes(c);
        return std::nullopt;
    }

    // The target changes only when the field passed its checks, so `present` stays false after a
    // failure.
    std::optional<std::string> store(Field& target, const RawChannel& c) {
        auto f = numeric_field(file_, c, data_bytes_);
        if (!f) return f.error();
        target = std::move(*f);
        return std::nullopt;
    }

    // Finds where a frame's bytes are: in the record itself, in the records of another channel
    // group, or in signal data. For the last two the record holds only a reference.
    std::optional<std::string> data_bytes(const RawChannel& c) {
        if (c.type == variable_length) {
            // The offset is an unsigned integer; some loggers write 32 bits of it.
            RawChannel offset = c;
            offset.data_type = unsigned_le;
            offset.conversion = 0;
            if (auto failure = store(group_.reference, offset)) return failure;
            if (c.data == 0) return std::nullopt;  // no bytes anywhere: frames without data
            // The block that the data link leads to tells the two cases apart. Anything but a
            // channel group is recorded as signal data, by offset only, and not examined here.
            if (c.data < file_.size() && file_.size() - c.data >= 4 &&
                file_.bytes().substr(static_cast<std::size_t>(c.data), 4) == "##CG") {
                auto vlsd = file_.block(c.data, "CG");
                if (!vlsd) return vlsd.error();
                group_.bytes_in = BytesIn::VlsdGroup;
                // The id that the other group's records carry, the same field that
                // read_data_groups stores as record_id.
                group_.bytes_source = vlsd->value<std::uint64_t>(0);
            } else {
                group_.bytes_in = BytesIn::SignalData;
                group_.bytes_source = c.data;
            }
            return std::nullopt;
        }
        if (c.type != fixed_length && c.type != max_length) {
            return where("CN", c.offset) + " holds data bytes as channel type " +
                   std::to_string(c.type) + ", which this reader does not take";
        }
        // Counted in whole bytes: 512 bits are 64 bytes, the longest CAN FD payload.
        const std::uint64_t bytes = c.bit_count / 8;
        // Added in 64 bits, so that a large offset cannot wrap around and pass.
        if (std::uint64_t{c.byte_offset} + bytes > data_bytes_) {
            return where("CN", c.offset) + " lies beyond its record's " +
                   std::to_string(data_bytes_) + " bytes";
        }
        group_.bytes_in = BytesIn::Record;
        group_.bytes_offset = c.byte_offset;
        group_.record_bytes = static_cast<std::uint32_t>(bytes);
        return std::nullopt;
    }

    const File& file_;
    ChannelGroup& group_;
    std::uint64_t data_bytes_;
    Chain chain_;
};

}  // namespace

// The value as stored, before any conversion. `record` must hold the data bytes that numeric_field
// checked the field against, as nothing is checked here.
double Field::raw(const char* record, std::uint64_t index) const {
    if (virtual_value) return static_cast<double>(index);
    const char* p = record + byte_offset;
    if (data_type == float_le || data_type == float_be) {
        if (bit_count == 32) {
            // The load suits a little-endian machine, so big-endian values have their bytes
            // swapped first. The copy through memcpy turns the bits into a float without breaking
            // the aliasing rules.
            std::uint32_t bits = field<std::uint32_t>(p);
            if (data_type == float_be) bits = __builtin_bswap32(bits);
            float v;
            std::memcpy(&v, &bits, sizeof v);
            return v;
        }
        // Must be 64 bits: numeric_field admits no other size for a float.
        std::uint64_t bits = field<std::uint64_t>(p);
        if (data_type == float_be) bits = __builtin_bswap64(bits);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    const std::uint64_t u = integer(record, index);
    // Extends the sign by setting the bits above the value: in 12 bits 0xFFE has its top bit set
    // and becomes -2. 64-bit values are left to the next case, as shifting by 64 is undefined.
    if ((data_type == signed_le || data_type == signed_be) && bit_count < 64 &&
        (u >> (bit_count - 1)) != 0) {
        return static_cast<double>(static_cast<std::int64_t>(u | (~std::uint64_t{0} << bit_count)));
    }
    if (data_type == signed_le || data_type == signed_be)
        return static_cast<double>(static_cast<std::int64_t>(u));
    return static_cast<double>(u);
}

std::uint64_t Field::bytewise_integer(const char* record, std::uint64_t index) const {
    if (virtual_value) return index;
    const char* p = record + byte_offset;
    // Can be 9: a 64-bit value from bit 7 takes (7 + 64 + 7) / 8 = 9 bytes.
    const unsigned bytes = (bit_offset + bit_count + 7) / 8;
    std::uint64_t u = 0;
    if (data_type == unsigned_be || data_type == signed_be) {
        // The first byte ends up highest: 0x12, 0x34 give 0x1234.
        for (unsigned i = 0; i < bytes && i < 8; ++i)
            u = (u << 8) | static_cast<std::uint8_t>(p[i]);
    } else {
        // Copies only the bytes the field covers, so nothing past the record's data is read; the
        // rest of `u` stays zero.
        std::memcpy(&u, p, bytes < 8 ? bytes : 8);
    }
    u >>= bit_offset;
    // Nine bytes need a bit offset of at least 1, so the shift stays below 64.
    if (bytes > 8) u |= std::uint64_t{static_cast<std::uint8_t>(p[8])} << (64 - bit_offset);
    // Clears neighbouring fields' bits above the value. Like the mask in numeric_field, it avoids
    // the shift by 64.
    return bit_count >= 64 ? u : u & ((std::uint64_t{1} << bit_count) - 1);
}

// Data or error frames in one group are enough; a group of remote frames does not count by itself.
bool DataGroup::logs_can() const {
    for (const ChannelGroup& g : groups) {
        if (g.kind == FrameKind::Data || g.kind == FrameKind::Error) return true;
    }
    return false;
}

// Walks the data groups and, within each, its channel groups, in the order of their links. The
// first failure ends the reading and no partial result is returned; a `first` of 0 gives an empty
// list.
support::Result<std::vector<DataGroup>> read_data_groups(const File& file, std::uint64_t first) {
    std::vector<DataGroup> out;
    Chain data_groups(file, "DG");
    for (std::uint64_t at = first; at != 0;) {
        if (auto loop = data_groups.visit(at)) return support::fail(*loop);
        auto dg = file.block(at, "DG");
        if (!dg) return support::fail(dg.error());
        DataGroup group;
        group.offset = at;
        group.data = dg->link(2);
        group.record_id_size = dg->value<std::uint8_t>(0);
        if (group.record_id_size != 0 && group.record_id_size != 1 && group.record_id_size != 2 &&
            group.record_id_size != 4 && group.record_id_size != 8) {
            return support::fail(where("DG", at) + " has record ids of " +
                                 std::to_string(group.record_id_size) +
                                 " bytes; 0, 1, 2, 4 or 8 are possible");
        }
        // New for each data group, so it finds loops within this one's chain of channel groups.
        Chain channel_groups(file, "CG");
        for (std::uint64_t cg_at = dg->link(1); cg_at != 0;) {
            if (auto loop = channel_groups.visit(cg_at)) return support::fail(*loop);
            auto cg = file.block(cg_at, "CG");
            if (!cg) return support::fail(cg.error());
            ChannelGroup g;
            g.offset = cg_at;
            g.record_id = cg->value<std::uint64_t>(0);
            g.samples = cg->value<std::uint64_t>(8);
            g.vlsd = (cg->value<std::uint16_t>(16) & vlsd_group_flag) != 0;
            // Channels are checked against the data bytes alone. The second number, the
            // invalidation bytes that follow them, adds to the record's size but holds no values.
            const std::uint64_t data_bytes = cg->value<std::uint32_t>(24);
            g.record_size = data_bytes + cg->value<std::uint32_t>(28);
            // A variable-length group has no channels or fixed record size to check, but it is
            // still added to the list, so a reference to its record id can be resolved.
            if (!g.vlsd) {
                if (g.record_size > file.size()) {
                    return support::fail(where("CG", cg_at) + " claims records of " +
                                         std::to_string(g.record_size) +
                                         " bytes, more than the file holds");
                }
                GroupReader reader(file, g, data_bytes);
                if (auto failure = reader.read_chain(cg->link(1), "", 0))
                    return support::fail(*failure);
                if (g.kind != FrameKind::None && !g.time.present) {
                    return support::fail(where("CG", cg_at) +
                                         " logs CAN frames without a time channel");
                }
                // Error frames may lack an identifier; the other frame kinds cannot be filed
                // without one.
                if (g.kind != FrameKind::None && g.kind != FrameKind::Error && !g.id.present) {
                    return support::fail(where("CG", cg_at) +
                                         " logs CAN frames without an identifier channel");
                }
            }
            group.groups.push_back(std::move(g));
            cg_at = cg->link(0);
        }
        // Without ids nothing in the data tells which group a record belongs to, so only a single
        // group can do without them.
        if (group.record_id_size == 0 && group.groups.size() > 1) {
            return support::fail(where("DG", at) + " holds " + std::to_string(group.groups.size()) +
                                 " channel groups but no record ids");
        }
        out.push_back(std::move(group));
        at = dg->link(0);
    }
    return out;
}

}  // namespace trovo::mf4
