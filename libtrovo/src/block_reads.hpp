// What the readers of block-stored logs (BLF containers, MF4 data blocks) share: the two blocks
// inflated last, kept with their buffers reused (a read may join neighbours), and reads that run
// across block ends joined into a scratch buffer.
#pragma once

#include <support/result.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace trovo {

class RecentBlocks {
public:
    // The content of block i if it is one of the two, else null.
    const char* find(std::size_t i) const {
        for (const Slot& slot : slots_) {
            if (slot.block == i) return slot.bytes.get();
        }
        return nullptr;
    }

    // A buffer of at least `size` bytes in place of the older block; `filled` names its block once
    // it holds the content (until then it holds none, so a failed inflate leaves nothing behind).
    char* claim(std::size_t size) {
        Slot& slot = slots_[next_];
        slot.block = SIZE_MAX;
        if (slot.capacity < size) {
            slot.bytes.reset(new char[size]);
            slot.capacity = size;
        }
        return slot.bytes.get();
    }
    void filled(std::size_t i) {
        slots_[next_].block = i;
        next_ ^= 1;
    }

private:
    struct Slot {
        std::size_t block = SIZE_MAX;
        std::unique_ptr<char[]> bytes;
        std::size_t capacity = 0;
    };
    Slot slots_[2];
    std::size_t next_ = 0;
};

// n bytes from `offset` in block i, read on into the blocks after it when they run past its end:
// a view into the block's content or into `scratch` (valid until its next use). `content(j)`
// gives block j's content. The caller has checked that the stream holds the n bytes.
template <class Content>
support::Result<std::optional<std::string_view>> read_across(Content&& content, std::size_t i,
                                                             std::size_t offset, std::size_t n,
                                                             std::string& scratch) {
    auto first = content(i);
    if (!first) return support::fail(first.error());
    if (offset + n <= first->size())
        return std::optional<std::string_view>(first->substr(offset, n));
    scratch.assign(first->substr(offset));
    while (scratch.size() < n) {
        auto more = content(++i);
        if (!more) return support::fail(more.error());
        scratch.append(more->substr(0, std::min(more->size(), n - scratch.size())));
    }
    return std::optional<std::string_view>(std::string_view(scratch));
}

}  // namespace trovo
