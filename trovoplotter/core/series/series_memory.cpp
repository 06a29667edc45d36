// Huge-page blocks for series, and the ones given back kept for reuse (those in memory only).
#include <trovoplotter/core/series/series_memory.hpp>

#include <libtrovo/disk_backed_memory.hpp>
#include <libtrovo/huge_page_allocator.hpp>

#include <algorithm>
#include <cstdint>
#include <mutex>

namespace trovoplotter::series_memory {

namespace {

constexpr std::size_t huge_page = trovo::detail::huge_page_threshold;

std::size_t round_up(std::size_t bytes) { return (bytes + huge_page - 1) / huge_page * huge_page; }

struct KeptBlock {
    char* address;
    std::size_t length;  // whole huge pages
};

// Most recently given back last. Series are made on the user interface thread, but a block may be
// given back wherever a series ends, so the list is guarded.
struct Kept {
    std::mutex mutex;
    std::vector<KeptBlock> blocks;
    std::size_t bytes = 0;
};

Kept& kept() {
    static Kept* const instance = new Kept;  // never destroyed: series may end after static destructors run
    return *instance;
}

}  // namespace

std::size_t large_block() { return huge_page; }

void* take(std::size_t bytes) {
    const std::size_t length = round_up(bytes);
    {
        Kept& k = kept();
        const std::lock_guard lock(k.mutex);
        // The smallest kept block that is long enough; what it holds beyond the request stays kept.
        auto best = k.blocks.end();
        for (auto b = k.blocks.begin(); b != k.blocks.end(); ++b) {
            if (b->length >= length && (best == k.blocks.end() || b->length < best->length)) best = b;
        }
        if (best != k.blocks.end()) {
            char* const address = best->address;
            if (best->length == length) {
                k.blocks.erase(best);
            } else {
                best->address += length;
                best->length -= length;
            }
            k.bytes -= length;
            return address;
        }
    }
    void* const block = trovo::detail::map_huge(bytes);
    // On disk, memory is short: kept blocks hold it for nothing.
    if (trovo::detail::disk_backed(block)) release_kept();
    return block;
}

void give_back(void* block, std::size_t bytes) noexcept {
    const std::size_t length = round_up(bytes);
    // Blocks on disk are not kept: they were mapped when memory was short, and a reused one would
    // read back from disk pages about to be overwritten.
    if (length <= kept_limit && !trovo::detail::disk_backed(block)) {
        Kept& k = kept();
        const std::lock_guard lock(k.mutex);
        // The oldest blocks make room.
        std::size_t dropped = 0;
        for (; dropped < k.blocks.size() && k.bytes + length > kept_limit; ++dropped) {
            trovo::detail::unmap_huge(k.blocks[dropped].address, k.blocks[dropped].length);
            k.bytes -= k.blocks[dropped].length;
        }
        k.blocks.erase(k.blocks.begin(), k.blocks.begin() + static_cast<std::ptrdiff_t>(dropped));
        try {
            k.blocks.push_back({static_cast<char*>(block), length});
            k.bytes += length;
            return;
        } catch (...) {
            // Without room in the list the block goes back to the system.
        }
    }
    trovo::detail::unmap_huge(block, length);
}

std::size_t kept_bytes() {
    Kept& k = kept();
    const std::lock_guard lock(k.mutex);
    return k.bytes;
}

void release_kept() {
    Kept& k = kept();
    const std::lock_guard lock(k.mutex);
    for (const KeptBlock& b : k.blocks) trovo::detail::unmap_huge(b.address, b.length);
    k.blocks.clear();
    k.bytes = 0;
}

}  // namespace trovoplotter::series_memory
