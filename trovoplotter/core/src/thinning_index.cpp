// Placeholder: an empty index until the real one is written.
#include <trovoplotter/core/thinning_index.hpp>

namespace trovoplotter {

ThinningIndex build_thinning_index(std::span<const SeriesPoint>) { return {}; }

}  // namespace trovoplotter
