// Attribute values with their defaults, ENUM values as labels.
#include <dbc/attributes.hpp>

namespace dbc {
namespace {

// Answers queries about one named attribute of a message, a node or the network by scanning the
// database's lists in file order. Each public function first needs a non-relation definition of
// that name for its kind of object, then takes the first matching assignment, and turns to the
// default when there is no assignment. An assignment whose value cannot be converted gives none;
// it does not fall through to the default. Nothing is cached or changed, so each call costs linear
// scans and the functions can be called in any order.
const AttributeDefinition* definition_of(const Database& db, std::string_view name,
                                         AttributeObject object) {
    for (const AttributeDefinition& d : db.attribute_definitions) {
        if (d.name == name && d.object == object && !d.relation) return &d;
    }
    return nullptr;
}

// An ENUM value may be stored as the label itself or as a zero-based position in enum_values. With
// labels "Off", "On", both the text "On" and the number 1 give "On", while 2 or "on" gives none.
std::optional<std::string> label_of(const AttributeDefinition& definition,
                                    const AttributeValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        for (const std::string& label : definition.enum_values) {
            if (label == *text) return label;
        }
        return std::nullopt;
    }
    std::optional<std::uint64_t> position;
    if (const auto* u = std::get_if<std::uint64_t>(&value)) position = *u;
    // A literal such as -0 is stored as a signed zero and still selects the first label. Negative
    // numbers and Floats leave the position empty.
    if (const auto* i = std::get_if<std::int64_t>(&value); i && *i >= 0)
        position = static_cast<std::uint64_t>(*i);
    if (!position || *position >= definition.enum_values.size()) return std::nullopt;
    return definition.enum_values[*position];
}

std::optional<std::string> default_label(const Database& db,
                                         const AttributeDefinition& definition) {
    for (const AttributeDefault& d : db.attribute_defaults) {
        // A default carries no object kind, so name and relation flag are all it can be matched
        // on.
        if (d.name == definition.name && !d.relation) return label_of(definition, d.value);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> message_enum_label(const Database& db, std::string_view name,
                                              std::uint32_t key) {
    const AttributeDefinition* definition = definition_of(db, name, AttributeObject::Message);
    if (definition == nullptr || definition->type != AttributeDefinition::Type::Enum)
        return std::nullopt;
    for (const AttributeAssignment& a : db.attribute_values) {
        // Assignments keep the identifier as written, so it is normalised before comparing; `key`
        // must already be in that form. A written 0xE0000123 becomes 0x80000123, because bits 29
        // and 30 are dropped and bit 31 stays.
        if (a.object == AttributeObject::Message && a.name == name &&
            key_of_written_id(a.message_id) == key) {
            return label_of(*definition, a.value);
        }
    }
    return default_label(db, *definition);
}

std::optional<std::string> network_enum_label(const Database& db, std::string_view name) {
    const AttributeDefinition* definition = definition_of(db, name, AttributeObject::Network);
    if (definition == nullptr || definition->type != AttributeDefinition::Type::Enum)
        return std::nullopt;
    for (const AttributeAssignment& a : db.attribute_values) {
        if (a.object == AttributeObject::Network && a.name == name)
            return label_of(*definition, a.value);
    }
    return default_label(db, *definition);
}

std::optional<std::string> network_text(const Database& db, std::string_view name) {
    const AttributeDefinition* definition = definition_of(db, name, AttributeObject::Network);
    if (definition == nullptr) return std::nullopt;
    // ENUM attributes give their label, so a value stored as a number still comes back as text.
    // INT, HEX and FLOAT attributes give none.
    if (definition->type == AttributeDefinition::Type::Enum) return network_enum_label(db, name);
    if (definition->type != AttributeDefinition::Type::String) return std::nullopt;
    for (const AttributeAssignment& a : db.attribute_values) {
        if (a.object == AttributeObject::Network && a.name == name) {
            const auto* text = std::get_if<std::string>(&a.value);
            return text != nullptr ? std::optional<std::string>(*text) : std::nullopt;
        }
    }
    for (const AttributeDefault& d : db.attribute_defaults) {
        if (d.name == name && !d.relation) {
            const auto* text = std::get_if<std::string>(&d.value);
            return text != nullptr ? std::optional<std::string>(*text) : std::nullopt;
        }
    }
    return std::nullopt;
}

namespace {

// Accepts a signed value when it is not negative; a Float or a string gives none, even 5.0 or "5".
std::optional<std::uint64_t> uint_of(const AttributeValue& value) {
    if (const auto* u = std::get_if<std::uint64_t>(&value)) return *u;
    if (const auto* i = std::get_if<std::int64_t>(&value); i && *i >= 0)
        return static_cast<std::uint64_t>(*i);
    return std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> node_uint(const Database& db, std::string_view name,
                                       std::string_view node) {
    // Only the existence of the definition matters here, not its type: for an ENUM attribute
    // stored as 2 the result is the position 2, not a label.
    if (definition_of(db, name, AttributeObject::Node) == nullptr) return std::nullopt;
    for (const AttributeAssignment& a : db.attribute_values) {
        if (a.object == AttributeObject::Node && a.name == name && a.node == node)
            return uint_of(a.value);
    }
    for (const AttributeDefault& d : db.attribute_defaults) {
        if (d.name == name && !d.relation) return uint_of(d.value);
    }
    return std::nullopt;
}

}  // namespace dbc
