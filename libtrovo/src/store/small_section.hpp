// The part of a store that is not frames or payload bytes: metadata per key, error frames, notes,
// unknown ids and the data set's scalars, serialised field by field.
#pragma once

#include "store/byte_codec.hpp"

#include <libtrovo/data_set.hpp>

namespace trovo::store {

void write_small_section(const DataSet& data, ByteWriter& out);

// Fills those fields of `data`; false when the bytes do not hold a whole, well-formed section.
bool read_small_section(ByteReader& in, DataSet& data);

}  // namespace trovo::store
