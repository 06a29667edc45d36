// Attribute values with their defaults, ENUM values as labels.
#include <dbc/attributes.hpp>

namespace dbc {
namespace {

const AttributeDefinition* definition_of(const Database& db, std::string_view name,
                                         AttributeObject object) {
    for (const AttributeDefinition& d : db.attribute_definitions) {
        if (d.name == name && d.object == object && !d.relation) return &d;
    }
    return nullptr;
}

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
    if (const auto* i = std::get_if<std::int64_t>(&value); i && *i >= 0)
        position = static_cast<std::uint64_t>(*i);
    if (!position || *position >= definition.enum_values.size()) return std::nullopt;
    return definition.enum_values[*position];
}

std::optional<std::string> default_label(const Database& db,
                                         const AttributeDefinition& definition) {
    for (const AttributeDefault& d : db.attribute_defaults) {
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

}  // namespace dbc
