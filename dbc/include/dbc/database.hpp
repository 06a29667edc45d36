// The parsed CAN database: everything a DBC file says, in file order, as plain data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace dbc {

enum class ByteOrder { BigEndian = 0, LittleEndian = 1 };  // the digit written in the file
enum class ValueType { Unsigned, Signed };                  // '+' / '-'

// The multiplexer indicator of a signal: none, "M", "mN" or "mNM".
struct Multiplexer {
    enum class Kind { None, Multiplexor, Multiplexed, MultiplexedMultiplexor };
    Kind kind = Kind::None;
    std::uint64_t switch_value = 0;  // N for the two multiplexed kinds

    bool operator==(const Multiplexer&) const = default;
};

// Raw multiplexor values from `low` to `high`, both included ("a-b" in SG_MUL_VAL_).
struct RawRange {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    bool operator==(const RawRange&) const = default;
};

// When a multiplexed signal is present in a frame: when the message's signal at index
// `multiplexor` is present and its raw value lies in one of `values`. The multiplexor can itself
// be selected by another (nested multiplexing): follow `selected_by` upwards until a signal has
// none. The reader guarantees that such a walk ends: `multiplexor` is a valid index, never the
// signal itself, and no chain comes back to where it started.
struct MultiplexSelection {
    std::uint32_t multiplexor = 0;  // index in the message's signals
    std::vector<RawRange> values;   // a range with low above high selects nothing

    bool selects(std::uint64_t raw) const {
        for (const RawRange& range : values) {
            if (raw >= range.low && raw <= range.high) return true;
        }
        return false;
    }
    bool operator==(const MultiplexSelection&) const = default;
};

struct Signal {
    std::string name;
    Multiplexer multiplexer;
    std::uint64_t start_bit = 0;
    std::uint64_t size = 0;
    ByteOrder byte_order = ByteOrder::LittleEndian;
    ValueType value_type = ValueType::Unsigned;
    double factor = 1.0;
    double offset = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    std::string unit;
    std::vector<std::string> receivers;
    // Worked out once the whole file is read, from the "mN" indicator and the message's
    // SG_MUL_VAL_ entries (see resolve rules in the reader). None: present in every frame.
    std::optional<MultiplexSelection> selected_by;

    bool operator==(const Signal&) const = default;
};

inline constexpr std::uint32_t extended_flag = 0x80000000u;

// The message key of a raw identifier as written in a DBC file (bit 31 marks an extended one).
// A log and the rest of the system file extended messages under their 29-bit identifier with
// bit 31 set, standard ones under the identifier itself.
constexpr std::uint32_t key_of_written_id(std::uint32_t written) {
    return (written & extended_flag) ? ((written & 0x1FFFFFFFu) | extended_flag) : written;
}

struct Message {
    std::string name;
    std::uint32_t id = 0;  // the identifier without the extended flag
    bool extended = false;
    std::uint64_t size = 0;
    std::string transmitter;
    std::vector<Signal> signals;

    std::uint32_t key() const { return extended ? ((id & 0x1FFFFFFFu) | extended_flag) : id; }

    bool operator==(const Message&) const = default;
};

// An attribute value keeps the kind of its literal: digits only, a leading minus, a fraction or
// exponent, or a quoted string. "Unsigned integer" in the decoding rules means the first kind.
using AttributeValue = std::variant<std::uint64_t, std::int64_t, double, std::string>;
enum class AttributeValueKind { Uint = 0, Int = 1, Float = 2, String = 3 };
inline AttributeValueKind kind_of(const AttributeValue& value) {
    return static_cast<AttributeValueKind>(value.index());
}

// The object an attribute belongs to: BA_DEF_ kinds, and the node relations of BA_DEF_REL_.
enum class AttributeObject {
    Network, Node, Message, Signal, EnvironmentVariable,
    NodeMessage,  // BU_BO_REL_
    NodeSignal,   // BU_SG_REL_
    NodeEnvironmentVariable,  // BU_EV_REL_
};

struct AttributeDefinition {
    enum class Type { Int, Hex, Float, String, Enum };
    AttributeObject object = AttributeObject::Network;
    std::string name;
    Type type = Type::Int;
    double minimum = 0.0;  // INT, HEX, FLOAT
    double maximum = 0.0;
    std::vector<std::string> enum_values;
    bool relation = false;  // declared with BA_DEF_REL_

    bool operator==(const AttributeDefinition&) const = default;
};

struct AttributeDefault {
    std::string name;
    AttributeValue value;
    bool relation = false;  // BA_DEF_DEF_REL_

    bool operator==(const AttributeDefault&) const = default;
};

// A value given to one object (BA_) or to a node relation (BA_REL_).
struct AttributeAssignment {
    std::string name;
    AttributeObject object = AttributeObject::Network;
    std::string node;                  // Node, and the node of every relation
    std::uint32_t message_id = 0;      // as written, extended flag included (Message, Signal, NodeMessage, NodeSignal)
    std::string signal;                // Signal, NodeSignal
    std::string environment_variable;  // EnvironmentVariable, NodeEnvironmentVariable
    AttributeValue value;

    bool operator==(const AttributeAssignment&) const = default;
};

struct ValueDescription {
    std::int64_t value = 0;
    std::string text;

    bool operator==(const ValueDescription&) const = default;
};

struct ValueTable {  // VAL_TABLE_
    std::string name;
    std::vector<ValueDescription> descriptions;

    bool operator==(const ValueTable&) const = default;
};

// VAL_ for a signal (message_id as written) or for an environment variable.
struct ValueDescriptions {
    bool for_environment_variable = false;
    std::uint32_t message_id = 0;
    std::string signal;
    std::string environment_variable;
    std::vector<ValueDescription> descriptions;

    bool operator==(const ValueDescriptions&) const = default;
};

struct Comment {  // CM_
    enum class Target { Network, Node, Message, Signal, EnvironmentVariable };
    Target target = Target::Network;
    std::string node;
    std::uint32_t message_id = 0;
    std::string signal;
    std::string environment_variable;
    std::string text;

    bool operator==(const Comment&) const = default;
};

struct EnvironmentVariable {  // EV_
    std::string name;
    std::uint64_t type = 0;  // 0 integer, 1 float, 2 string
    double minimum = 0.0;
    double maximum = 0.0;
    std::string unit;
    double initial_value = 0.0;
    std::uint64_t id = 0;
    std::string access_type;
    std::vector<std::string> access_nodes;

    bool operator==(const EnvironmentVariable&) const = default;
};

struct SignalExtendedValueType {  // SIG_VALTYPE_: 0 integer, 1 IEEE float, 2 IEEE double
    std::uint32_t message_id = 0;
    std::string signal;
    std::uint64_t type = 0;

    bool operator==(const SignalExtendedValueType&) const = default;
};

struct SignalGroup {  // SIG_GROUP_
    std::uint32_t message_id = 0;
    std::string name;
    std::uint64_t repetitions = 0;
    std::vector<std::string> signals;

    bool operator==(const SignalGroup&) const = default;
};

struct ExtendedMultiplexing {  // SG_MUL_VAL_, as written; Signal::selected_by holds the outcome
    std::uint32_t message_id = 0;
    std::string signal;
    std::string switch_name;
    std::vector<RawRange> ranges;

    bool operator==(const ExtendedMultiplexing&) const = default;
};

struct MessageTransmitters {  // BO_TX_BU_
    std::uint32_t message_id = 0;
    std::vector<std::string> transmitters;

    bool operator==(const MessageTransmitters&) const = default;
};

struct Database {
    std::string version;
    std::vector<std::string> new_symbols;
    std::vector<std::string> nodes;
    std::vector<ValueTable> value_tables;
    std::vector<Message> messages;  // file order
    std::vector<MessageTransmitters> message_transmitters;
    std::vector<EnvironmentVariable> environment_variables;
    std::vector<Comment> comments;
    std::vector<AttributeDefinition> attribute_definitions;
    std::vector<AttributeDefault> attribute_defaults;
    std::vector<AttributeAssignment> attribute_values;
    std::vector<ValueDescriptions> value_descriptions;
    std::vector<SignalExtendedValueType> signal_value_types;
    std::vector<SignalGroup> signal_groups;
    std::vector<ExtendedMultiplexing> extended_multiplexing;

    bool operator==(const Database&) const = default;
};

}  // namespace dbc
