// Reading the object stream of a BLF file at any offset: the containers' content, inflated on
// demand (one worker's own inflater and buffers), with reads that run across container ends
// joined into a scratch buffer.
#pragma once

#include "block_reads.hpp"
#include "zlib_block.hpp"

#include "blf_layout.hpp"

#include <support/result.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trovo::blf {

class ObjectStream {
public:
    explicit ObjectStream(const Layout& layout);
    ~ObjectStream();
    ObjectStream(const ObjectStream&) = delete;
    ObjectStream& operator=(const ObjectStream&) = delete;

    // The content of container i; fails when inflating it fails or gives another size.
    support::Result<std::string_view> content(std::size_t i);

    // n bytes from stream offset `at`: a view into a container's content or into the scratch
    // buffer (valid until the next call). Nothing when the stream ends first.
    support::Result<std::optional<std::string_view>> read(std::uint64_t at, std::size_t n);

    // The container whose content holds stream offset `at` (the count of containers at the end).
    std::size_t container_at(std::uint64_t at) const;

private:
    const Layout& layout_;
    ZlibBlockInflater inflater_;
    RecentBlocks recent_;
    std::string scratch_;
};

}  // namespace trovo::blf
