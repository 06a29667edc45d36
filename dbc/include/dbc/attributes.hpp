// Reading attribute values the way tools mean them: a message's own value (BA_), else the
// attribute's default (BA_DEF_DEF_), with an ENUM value turned into its label. Enumerations list
// their labels in an order of each file's own, so a value is only ever compared by its label.
#pragma once

#include <dbc/database.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dbc {

// The label of the ENUM attribute `name` for the message with this key (extended ones with bit
// 31 set), or of its default; none when the attribute is not an ENUM, has no value for it, or the
// value is no label of the enumeration. A value written as a number is the label's position; one
// written as a string is the label itself.
std::optional<std::string> message_enum_label(const Database& db, std::string_view name,
                                              std::uint32_t key);

// The same for an attribute of the network (the whole database).
std::optional<std::string> network_enum_label(const Database& db, std::string_view name);

// The network's value of attribute `name` as text: a STRING's text or an ENUM's label, else its
// default's; none when there is neither or the attribute is of another type.
std::optional<std::string> network_text(const Database& db, std::string_view name);

// The unsigned integer value of node attribute `name` for `node` (its own, else the default);
// none when there is none or it is not a non-negative integer.
std::optional<std::uint64_t> node_uint(const Database& db, std::string_view name,
                                       std::string_view node);

}  // namespace dbc
