// Reading a store back: the header and head are checked before anything is trusted, the log and
// the settings are compared, then the long arrays are mapped in place and the short ones copied.
#include "store/byte_codec.hpp"
#include "store/file_reads.hpp"
#include "store/small_section.hpp"
#include "store/store_layout.hpp"

#include <libtrovo/log_store.hpp>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace trovo {
namespace {

// Loads a store into a DataSet or tells why it cannot be used. read_store checks the header, then
// the layout, the head's checksum, the log and the settings, and only then reads metadata and
// arrays. The order matters, as later steps use offsets and sizes that earlier ones have bounded.
// The first check that fails decides which StoreProblem the caller gets. The arrays' own checksum
// is verified on request, during the read or later through arrays_intact.
StoreRejection rejected(StoreProblem problem, std::string reason) {
    return StoreRejection{problem, std::move(reason)};
}

// Whether [offset, offset + size) lies within [begin, end), without overflow.
bool within(std::uint64_t offset, std::uint64_t size, std::uint64_t begin, std::uint64_t end) {
    // Subtracting is what avoids the overflow: offset + size could wrap round to a small number
    // and pass. `end - offset` cannot wrap, because offset <= end has been tested just before.
    // With end 1000 and offset 900, sizes up to 100 fit.
    return offset >= begin && offset <= end && size <= end - offset;
}

// Expects the reader just past the magic and takes the fields in the order of Header. The magic,
// two fields of 4 bytes and fourteen of 8 make 8 + 8 + 112 = 128 bytes, which is header_size.
store::Header parse_header(store::ByteReader& in) {
    store::Header h;
    h.version = in.number<std::uint32_t>();
    h.size = in.number<std::uint32_t>();
    h.fingerprint = in.number<std::uint64_t>();
    h.log_size = in.number<std::uint64_t>();
    h.log_modified_ns = in.number<std::int64_t>();
    h.log_edges_hash = in.number<std::uint64_t>();
    for (std::uint64_t* field :
         {&h.path_offset, &h.path_length, &h.index_offset, &h.key_count, &h.small_offset,
          &h.small_size, &h.data_offset, &h.data_size, &h.data_checksum, &h.head_checksum})
        *field = in.number<std::uint64_t>();
    return h;
}

// Whether the sections lie where a writer puts them, inside a file of `file_size` bytes.
bool sections_hold(const store::Header& h, std::uint64_t file_size) {
    // The division bounds key_count before it is multiplied, so the product cannot wrap. The index
    // has to end exactly where the small section starts: from 168 to 368 there is room for 200 /
    // 40 = 5 keys, and any other count fails. The data section has to end with the file, so a file
    // cut short or with bytes added is turned down.
    return h.size == store::header_size && h.path_offset == store::header_size &&
           within(h.path_offset, h.path_length, store::header_size, h.index_offset) &&
           h.small_offset >= h.index_offset &&
           h.key_count <= (h.small_offset - h.index_offset) / store::index_entry_size &&
           h.index_offset + h.key_count * store::index_entry_size == h.small_offset &&
           within(h.small_offset, h.small_size, h.small_offset, h.data_offset) &&
           h.data_offset % store::data_alignment == 0 &&
           within(h.data_offset, h.data_size, h.data_offset, file_size) &&
           h.data_offset + h.data_size == file_size;
}

// Owns a file descriptor and closes it on whichever path read_store returns. It cannot be copied,
// as two owners would close the same number twice. A negative value from a failed open is allowed
// and left alone.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// Gives `into` the `count` elements at `offset`: an array that starts on a page and is long enough
// becomes a private mapping of the file, paged in when read and dropped again under memory
// pressure like the log's own pages; a short one is copied.
template <class Vector>
bool read_array(int fd, Vector& into, std::uint64_t offset, std::size_t count) {
    using Element = typename Vector::value_type;
    const std::size_t bytes = count * sizeof(Element);
    if (bytes >= store::mapped_array_bytes && offset % store::data_alignment == 0) {
        // Mappings come in whole pages: 70,000 bytes need 18 pages of 4096, or 73,728 bytes.
        const std::size_t length = store::aligned(bytes, store::data_alignment);
        // The mapping is private, so the elements can be changed in memory without the change
        // reaching the store file.
        void* const pages = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd,
                                   static_cast<off_t>(offset));
        if (pages != MAP_FAILED) {
            // The vector takes the mapping as its memory and counts the elements already there.
            try {
                // The offer has to be in scope while resize asks for memory. A vector that already
                // had room would not ask, so `into` should come in empty; the comparison with
                // `pages` below shows whether the mapping was taken.
                const detail::AdoptionOffer offer(pages, bytes, true);
                into.resize(count);
            } catch (...) {
                ::munmap(pages, length);
                throw;
            }
            if (into.data() == pages) return true;
            // Not taken (never expected): the vector holds other memory, which the copy fills.
            ::munmap(pages, length);
        }
    }
    // Also reached when mmap fails, so a refused mapping costs a copy and not the whole store.
    into.resize(count);
    return store::read_exactly(fd, std::as_writable_bytes(std::span(into.data(), into.size())),
                               offset);
}

}  // namespace

bool arrays_intact(const DataSet& data) {
    // A data set with no recorded checksum has nothing to compare and counts as intact. Otherwise
    // every array is read through, which brings mapped pages in from disk and can take a while for
    // a large store.
    return !data.store_arrays_checksum ||
           store::arrays_checksum(data, store::keys_in_order(data)) == *data.store_arrays_checksum;
}

StoreRead read_store(const std::filesystem::path& path, const LogIdentity& expected,
                     std::uint64_t fingerprint, ArrayCheck check) {
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        std::string reason = "cannot open the store: ";
        reason += std::strerror(errno);
        return rejected(StoreProblem::Unreadable, std::move(reason));
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        return rejected(StoreProblem::Unreadable, "cannot read the store");
    const auto file_size = static_cast<std::uint64_t>(status.st_size);

    std::vector<std::byte> header_bytes(store::header_size);
    const bool whole_header = store::read_exactly(file.get(), header_bytes, 0);
    // Tested before the length, so that a 50-byte file of another kind is reported as another
    // format and not as a damaged store. A file shorter than the magic cannot be told apart and
    // falls through to the next check.
    if (file_size >= store::magic.size() &&
        std::memcmp(header_bytes.data(), store::magic.data(), store::magic.size()) != 0)
        return rejected(StoreProblem::OtherFormat, "not a store of decoded logs");
    if (!whole_header)
        return rejected(StoreProblem::Damaged, "the store is cut short in its header");
    store::ByteReader in{std::span(header_bytes).subspan(store::magic.size())};
    const store::Header header = parse_header(in);
    // The version comes before the layout check, as another format version may place its sections
    // differently and would wrongly be called damaged.
    if (header.version != store_format_version) {
        std::string reason = "the store has format version ";
        reason += std::to_string(header.version);
        reason += ", this program reads ";
        reason += std::to_string(store_format_version);
        return rejected(StoreProblem::OtherFormat, std::move(reason));
    }
    if (!sections_hold(header, file_size)) {
        return rejected(StoreProblem::Damaged, file_size < header.data_offset + header.data_size
                                                   ? "the store is cut short"
                                                   : "the store's header does not hold together");
    }

    // sections_hold has shown that this sum is at most data_offset, and so at most the file's
    // size; a damaged header cannot ask for more memory than that. The header is read again as
    // part of the head because the checksum covers it as well.
    std::vector<std::byte> head(static_cast<std::size_t>(header.small_offset + header.small_size));
    if (!store::read_exactly(file.get(), head, 0))
        return rejected(StoreProblem::Unreadable, "cannot read the store");
    if (store::head_checksum(head) != header.head_checksum)
        return rejected(StoreProblem::Damaged, "the store's header, index or metadata is damaged");

    const std::string log_path(reinterpret_cast<const char*>(head.data() + header.path_offset),
                               static_cast<std::size_t>(header.path_length));
    // The file name is only a hash of path and settings, so the full path is compared as well.
    if (log_path != expected.path) {
        std::string reason = "the store was written for another log, ";
        reason += log_path;
        return rejected(StoreProblem::OtherLog, std::move(reason));
    }
    // One difference is enough. A log whose modification time moved is rejected even if its size
    // and edges are the same.
    if (header.log_size != expected.size || header.log_modified_ns != expected.modified_ns ||
        header.log_edges_hash != expected.edges_hash)
        return rejected(StoreProblem::LogChanged, "the log changed since the store was written");
    if (header.fingerprint != fingerprint)
        return rejected(StoreProblem::OtherSettings,
                        "the store was written with other databases or decode options");

    DataSet data;
    // The span ends with the head, hence with the small section, which lets read_small_section
    // insist on using up every byte.
    store::ByteReader small{std::span(head).subspan(static_cast<std::size_t>(header.small_offset))};
    if (!store::read_small_section(small, data))
        return rejected(StoreProblem::Damaged, "the store's metadata does not read");

    const std::uint64_t data_end = header.data_offset + header.data_size;
    store::ByteReader index{std::span(head).subspan(
        static_cast<std::size_t>(header.index_offset),
        static_cast<std::size_t>(header.key_count * store::index_entry_size))};
    for (std::uint64_t i = 0; i < header.key_count; ++i) {
        store::IndexEntry e;
        for (std::uint64_t* field :
             {&e.key, &e.frames_offset, &e.frame_count, &e.payload_offset, &e.payload_size})
            *field = index.number<std::uint64_t>();
        // An offset of 0 leaves the key out of `frames` altogether, while a count of 0 at a real
        // offset adds an empty array. The two cases stay distinct, as they were in the data set
        // that was written.
        if (e.frames_offset != 0) {
            // Dividing first keeps the multiplication on the next line, and the one in read_array,
            // from wrapping. Payload sizes below are already in bytes and need no such step.
            if (e.frame_count > header.data_size / sizeof(CanFrame) ||
                !within(e.frames_offset, e.frame_count * sizeof(CanFrame), header.data_offset,
                        data_end) ||
                !read_array(file.get(), data.frames[e.key], e.frames_offset,
                            static_cast<std::size_t>(e.frame_count)))
                return rejected(StoreProblem::Damaged, "the store's frames are damaged");
        }
        if (e.payload_offset != 0) {
            if (!within(e.payload_offset, e.payload_size, header.data_offset, data_end) ||
                !read_array(file.get(), data.payloads[e.key], e.payload_offset,
                            static_cast<std::size_t>(e.payload_size)))
                return rejected(StoreProblem::Damaged, "the store's payload bytes are damaged");
        }
    }
    // Set before the check below, since arrays_intact returns true when no checksum is recorded.
    // It is kept even when the check is not asked for now, so that a caller can still run it
    // later.
    data.store_arrays_checksum = header.data_checksum;
    if (check == ArrayCheck::OnRead && !arrays_intact(data))
        return rejected(StoreProblem::Damaged, "the store's frames are damaged");

    // The store's modification time says when it was last used (see list_stores).
    ::futimens(file.get(), nullptr);
    // The descriptor is closed on return, but mapped arrays stay readable, as a mapping outlives
    // the descriptor it was made from.
    return data;
}

}  // namespace trovo
