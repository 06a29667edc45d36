// Copying a message's signals and its four decoding attributes out of the DBC.
#include <libtrovo/message_metadata.hpp>

#include <dbc/attributes.hpp>

#include <libtrovo/message_key.hpp>

#include <array>
#include <vector>
#include <string_view>

namespace trovo {

namespace {

using support::fail;

// The order counts: built_in_defaults goes by the same index, and build_message_metadata reads the
// defaults as 0 frequency, 1 shift, 2 scale, 3 decimal places.
constexpr std::array<std::string_view, 4> required_attributes = {
    "Frequency", "tv_shift", "tv_scale", "tv_decimal_places"};
// Taken for a missing default when the caller asks for built-ins: no frequency, values as stored.
constexpr std::array<std::uint64_t, 4> built_in_defaults = {0, 0, 1, 0};

std::string bad_type(std::string_view attribute) {
    return "Bad " + std::string(attribute) + " value type, expected Uint.";
}

std::string missing_default(std::string_view attribute) {
    return "The DBC has no default value for attribute \"" + std::string(attribute) +
           "\" (BA_DEF_DEF_); decoding needs Frequency, tv_shift, tv_scale and "
           "tv_decimal_places.";
}

// Null when the attribute holds another type: nothing is converted, and callers turn null into a
// bad_type error. The pointer leads into `value` and lives no longer than it.
const std::uint64_t* as_uint(const dbc::AttributeValue& value) {
    return std::get_if<std::uint64_t>(&value);
}

// Assignments carry the message id as the DBC writes it; it has to become a key before it can be
// compared with one.
bool assigned_to(const dbc::AttributeAssignment& a, std::uint32_t key) {
    return dbc::key_of_written_id(a.message_id) == key;
}

// The defaults of the four attributes decoding needs, in the order of required_attributes.
support::Result<std::array<std::uint64_t, 4>> decoding_defaults(const dbc::Database& dbc,
                                                                MissingAttributes missing) {
    std::array<std::uint64_t, 4> defaults{};
    for (std::size_t i = 0; i < required_attributes.size(); ++i) {
        const dbc::AttributeDefault* found = nullptr;
        // The first default of that name counts; later ones of the same name are not looked at.
        for (const dbc::AttributeDefault& d : dbc.attribute_defaults) {
            if (d.name == required_attributes[i]) {
                found = &d;
                break;
            }
        }
        // Only an absent default can be replaced by a built-in one. A default that is present with
        // the wrong type fails below, whatever `missing` says.
        if (found == nullptr) {
            if (missing == MissingAttributes::Fail) return fail(missing_default(required_attributes[i]));
            defaults[i] = built_in_defaults[i];
            continue;
        }
        const std::uint64_t* value = as_uint(found->value);
        if (value == nullptr) return fail(bad_type(required_attributes[i]));
        defaults[i] = *value;
    }
    return defaults;
}

}  // namespace

// Finds the message by key and leaves the rest to the overload below. There are three outcomes: an
// error for a DBC unfit for decoding, an empty optional for a key it does not know, and the
// metadata.
support::Result<std::optional<MessageMetadata>> build_message_metadata(const dbc::Database& dbc,
                                                                       std::uint32_t key,
                                                                       MissingAttributes missing) {
    // Checked for every key, known or not, so a DBC unfit for decoding fails on the first frame.
    const auto defaults = decoding_defaults(dbc, missing);
    if (!defaults) return fail(defaults.error());

    const dbc::Message* message = nullptr;
    // Should two messages share a key, the first in the database is used.
    for (const dbc::Message& m : dbc.messages) {
        if (m.key() == key) {
            message = &m;
            break;
        }
    }
    // Success without a value, so that the caller can tell an unknown key from a DBC that cannot
    // be used.
    if (message == nullptr) return std::optional<MessageMetadata>{};
    auto metadata = build_message_metadata(dbc, *message, key, missing);
    if (!metadata) return fail(metadata.error());
    return std::optional<MessageMetadata>(std::move(*metadata));
}

// `key` becomes only the id of the result. Name, size, signals and attributes come from
// `dbc_message` and are looked up under its own key, so the two keys may differ.
support::Result<MessageMetadata> build_message_metadata(const dbc::Database& dbc,
                                                        const dbc::Message& dbc_message,
                                                        std::uint32_t key,
                                                        MissingAttributes missing) {
    // Worked out here too, because this overload can be called without the one above.
    const auto found_defaults = decoding_defaults(dbc, missing);
    if (!found_defaults) return fail(found_defaults.error());
    const std::array<std::uint64_t, 4>& defaults = *found_defaults;
    const dbc::Message* message = &dbc_message;
    const std::uint32_t own_key = message->key();  // its attributes are assigned under it

    MessageMetadata metadata;
    metadata.name = message->name;
    metadata.id = key;
    metadata.size = message->size;
    // A message without a frame format label gets an empty string, not an error.
    metadata.frame_format =
        dbc::message_enum_label(dbc, "VFrameFormat", own_key).value_or(std::string());
    metadata.signals.reserve(message->signals.size());
    // Gathered once per message, so that the loop over the signals need not scan the whole
    // database's entries each time. The pointers lead into `dbc`, which is not changed meanwhile.
    std::vector<const dbc::ValueDescriptions*> value_descriptions;  // this message's VAL_ entries
    for (const dbc::ValueDescriptions& v : dbc.value_descriptions) {
        if (!v.for_environment_variable && dbc::key_of_written_id(v.message_id) == own_key)
            value_descriptions.push_back(&v);
    }
    for (const dbc::Signal& signal : message->signals) {
        // The default holds unless the signal has an assignment of its own: with a default of 0
        // and an assigned 2, the signal gets 2.
        std::uint64_t decimal_places = defaults[3];
        for (const dbc::AttributeAssignment& a : dbc.attribute_values) {
            // Object kind, message, signal and attribute name must all agree, since signals of
            // different messages may share a name. The first match ends the search.
            if (a.object == dbc::AttributeObject::Signal && assigned_to(a, own_key) &&
                a.signal == signal.name && a.name == "tv_decimal_places") {
                const std::uint64_t* value = as_uint(a.value);
                // One assignment of the wrong type fails the whole message, rather than quietly
                // falling back to the default.
                if (value == nullptr) return fail(bad_type("tv_decimal_places"));
                decimal_places = *value;
                break;
            }
        }
        SignalMetadata s;
        s.signal = signal;
        s.name = signal.name;
        s.unit = signal.unit;
        // Shift and scale come from the database's defaults and are the same for each signal; only
        // the decimal places are looked up per signal.
        s.shift = static_cast<std::uint16_t>(defaults[1]);
        s.scale = static_cast<std::uint16_t>(defaults[2]);
        s.decimal_places = static_cast<std::uint16_t>(decimal_places);
        // The first entry for the signal is copied; a signal without one keeps its list as
        // constructed.
        for (const dbc::ValueDescriptions* v : value_descriptions) {
            if (v->signal == signal.name) {
                s.value_descriptions = v->descriptions;
                break;
            }
        }
        metadata.signals.push_back(std::move(s));
    }

    // Found as the decimal places are: the default first, then the first assignment to this
    // message, which must be an unsigned integer.
    std::uint64_t frequency = defaults[0];
    for (const dbc::AttributeAssignment& a : dbc.attribute_values) {
        if (a.object == dbc::AttributeObject::Message && assigned_to(a, own_key) &&
            a.name == "Frequency") {
            const std::uint64_t* value = as_uint(a.value);
            if (value == nullptr) return fail(bad_type("Frequency"));
            frequency = *value;
            break;
        }
    }
    metadata.frequency = static_cast<std::uint16_t>(frequency);
    return metadata;
}

// Describes a message without a DBC: one 8-bit signal per byte up to `longest`, named "B0", "B1"
// and so on, under the identifier in hex as the message's name. A `longest` of 0 gives a message
// without signals.
MessageMetadata raw_metadata(std::uint32_t identifier, std::optional<std::uint8_t> channel,
                             std::uint64_t longest) {
    MessageMetadata metadata;
    metadata.name = key_in_hex(identifier);
    metadata.id = identifier;
    metadata.size = longest;
    metadata.channel = channel;
    metadata.raw = true;
    metadata.signals.reserve(longest);
    for (std::uint64_t i = 0; i < longest; ++i) {
        SignalMetadata byte;
        byte.name = 'B';
        byte.name += std::to_string(i);
        byte.signal.name = byte.name;
        // Byte i covers the bits from 8 * i on: "B3" starts at bit 24 and ends at bit 31.
        byte.signal.start_bit = 8 * i;
        byte.signal.size = 8;
        // The largest value of 8 bits, 2^8 - 1.
        byte.signal.maximum = 255.0;
        byte.scale = 1;
        metadata.signals.push_back(std::move(byte));
    }
    return metadata;
}

}  // namespace trovo
