// Chunk boundaries: only the short scans to the next line feed are serial.
#include <libtrovo/chunk_plan.hpp>

#include <cstring>

namespace trovo {

// Cuts the text just after line feeds, so that no line is split between chunks. With 4096-byte
// pages, 100000 bytes and 4 threads, 24 / 4 = 6 pages make a chunk_size of 24576.
ChunkPlan plan_chunks(std::string_view text, std::size_t threads, std::size_t page_size) {
    ChunkPlan plan;
    plan.threads = threads;
    plan.page_size = page_size;
    const std::size_t n = text.size();
    plan.pages_per_thread = threads == 0 || page_size == 0 ? 0 : (n / page_size) / threads;
    plan.chunk_size = plan.pages_per_thread * page_size;
    plan.boundaries.push_back(0);
    std::size_t s = plan.chunk_size;
    while (s < n) {
        const void* lf = std::memchr(text.data() + s, '\n', n - s);
        if (lf == nullptr) break;
        const std::size_t q = static_cast<std::size_t>(static_cast<const char*>(lf) - text.data());
        plan.boundaries.push_back(q + 1);
        // With a chunk_size of 0 this makes every line its own chunk.
        s = q + 1 + plan.chunk_size;
    }
    // Text ending in a line feed can list n twice, leaving an empty last chunk.
    plan.boundaries.push_back(n);
    return plan;
}

}  // namespace trovo
