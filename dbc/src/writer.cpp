// The DBC writer: one function per section, in the order of the DBC format, each statement on a
// line of its own as Vector's tools write it (line-based readers such as canmatrix need that).
#include <dbc/writer.hpp>

#include <support/utf8.hpp>

#include <charconv>
#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

namespace dbc {

namespace {

// Where a DBC statement names a node and the database names none.
constexpr std::string_view no_node = "Vector__XXX";
// The access type of an environment variable that names none.
constexpr std::string_view no_access_type = "DUMMY_NODE_VECTOR0";

// Turns a Database into the text of a DBC file. run() calls the section functions in a fixed
// order; they walk the lists of db_ and append to the one string out_ through small helpers that
// return *this, so a statement reads as one chain of calls. Spacing is shared work: list helpers
// put the blank in front of an item, and statements bring their own closing semicolon and line
// break. The text is built in memory as the database's strings hold it, and write_dbc() decides on
// the byte encoding once it is complete.
class Writer {
public:
    explicit Writer(const Database& db) : db_(db) {}
    std::string run();

private:
    void header();
    void value_tables();
    void messages();
    void signal(const Signal& signal);
    void message_transmitters();
    void environment_variables();
    void comments();
    void attribute_definitions();
    void attribute_defaults();
    void attribute_values();
    void value_descriptions();
    void signal_groups();
    void signal_value_types();
    void extended_multiplexing();

    // Appends the characters as they are, with no quotes and no escapes, so it suits keywords,
    // punctuation and bare names. Free text goes through quoted() instead, since a quote inside it
    // would end the string early.
    Writer& text(std::string_view text) {
        out_ += text;
        return *this;
    }
    Writer& quoted(std::string_view text);
    Writer& number(double value);
    Writer& integer(std::uint64_t value);
    Writer& integer(std::int64_t value);
    Writer& attribute_value(const AttributeValue& value);
    Writer& names(std::span<const std::string> names, std::string_view separator,
                  std::string_view when_none);
    Writer& descriptions(const std::vector<ValueDescription>& descriptions);

    // A reference, not a copy: the database has to outlive the Writer.
    const Database& db_;
    // The whole output so far. attribute_value() also looks back into its tail to inspect the
    // number it has just appended.
    std::string out_;
};

// The order of these calls is the order of the sections in the file. A Writer is good for one run:
// the return moves out_ away, and write_dbc() uses a temporary for that reason.
std::string Writer::run() {
    header();
    value_tables();
    messages();
    message_transmitters();
    environment_variables();
    comments();
    attribute_definitions();
    attribute_defaults();
    attribute_values();
    value_descriptions();
    signal_groups();
    signal_value_types();
    extended_multiplexing();
    // out_ is a member, so a plain return would copy the whole text; the move hands its buffer
    // over.
    return std::move(out_);
}

// Writes a string literal that the reader turns back into the same value. A backslash is doubled
// just where it would otherwise pair with what follows. C:\temp keeps its single backslash, a
// value ending in a backslash gets two so that the closing quote is not taken for an escaped one,
// and a backslash followed by a quote comes out as three backslashes and the quote.
Writer& Writer::quoted(std::string_view value) {
    out_ += '"';
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // The reader resolves \" and \\ only; any other backslash stands for itself.
        if (c == '"') {
            // This backslash goes in front of the character itself, which is appended below for
            // the escaped and the plain case alike.
            out_ += '\\';
        } else if (c == '\\' &&
                   (i + 1 == value.size() || value[i + 1] == '"' || value[i + 1] == '\\')) {
            out_ += '\\';
        }
        out_ += c;
    }
    out_ += '"';
    return *this;
}

Writer& Writer::number(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, result.ptr);
    return *this;
}

// The largest value has 20 digits, which fits the buffer. With this overload and the signed one, a
// 32-bit argument would be ambiguous, which is why messages() widens its identifier with
// std::uint64_t{...} before the call.
Writer& Writer::integer(std::uint64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, result.ptr);
    return *this;
}

// The lowest value takes 20 characters with its minus sign, so 24 are enough here too.
Writer& Writer::integer(std::int64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, result.ptr);
    return *this;
}

// The literal has to show which kind of value it is, because the file stores no type beside it. A
// Uint 5 is written 5, an Int of minus five -5, a Float 5 as 5.0 and a String in quotes.
Writer& Writer::attribute_value(const AttributeValue& value) {
    switch (kind_of(value)) {
        case AttributeValueKind::Uint: return integer(std::get<std::uint64_t>(value));
        case AttributeValueKind::Int: {
            // Only a leading minus makes an Int literal of a whole number.
            const std::int64_t whole = std::get<std::int64_t>(value);
            // integer() would write a zero without a sign, and it would then read back as a Uint.
            return whole == 0 ? text("-0") : integer(whole);
        }
        case AttributeValueKind::Float: {
            // Remembers where this number begins, so that the search below does not find a point
            // or an e in text written earlier.
            const std::size_t start = out_.size();
            number(std::get<double>(value));
            // A whole number needs a fraction to stay a Float literal.
            if (out_.find_first_of(".eE", start) == std::string::npos) out_ += ".0";
            return *this;
        }
        case AttributeValueKind::String: return quoted(std::get<std::string>(value));
    }
    return *this;
}

// Joins the names with the separator between them and none at the ends. An empty list gives
// when_none instead: receivers and access nodes pass a placeholder, while the transmitter list
// passes an empty text.
Writer& Writer::names(std::span<const std::string> list, std::string_view separator,
                      std::string_view when_none) {
    if (list.empty()) return text(when_none);
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) out_ += separator;
        out_ += list[i];
    }
    return *this;
}

// Every pair starts with a blank, so the list can follow a name directly, as in: Gear 0 "Off" 1
// "On". An empty list adds nothing, and callers close the statement with a blank and a semicolon.
Writer& Writer::descriptions(const std::vector<ValueDescription>& list) {
    for (const ValueDescription& d : list) {
        text(" ").integer(d.value).text(" ").quoted(d.text);
    }
    return *this;
}

// These parts are written even for an empty database: the version becomes an empty string literal,
// and NS_, BS_ and BU_ stand without entries.
void Writer::header() {
    text("VERSION ").quoted(db_.version).text("\n\n");
    text("NS_ :\n");
    // Indented: the reader takes a keyword in column 1 for the next section.
    for (const std::string& symbol : db_.new_symbols) text("\t").text(symbol).text("\n");
    text("\nBS_:\n\n");
    text("BU_:");
    // The blank belongs to the node, so an empty list leaves BU_: with nothing trailing.
    for (const std::string& node : db_.nodes) text(" ").text(node);
    text("\n\n");
}

// Like most optional sections, this one adds its separating blank line just when it wrote
// something, so an empty section leaves no trace.
void Writer::value_tables() {
    for (const ValueTable& table : db_.value_tables) {
        text("VAL_TABLE_ ").text(table.name).descriptions(table.descriptions).text(" ;\n");
    }
    if (!db_.value_tables.empty()) text("\n");
}

void Writer::messages() {
    for (const Message& message : db_.messages) {
        // The file has no separate field for an extended identifier; the flag bit inside the
        // number marks it. An extended id 0x0CF004FE is written as 2364540158, which is
        // 0x8CF004FE.
        const std::uint32_t written = message.extended ? (message.id | extended_flag) : message.id;
        text("BO_ ").integer(std::uint64_t{written}).text(" ").text(message.name).text(": ");
        integer(message.size).text(" ");
        text(message.transmitter.empty() ? no_node : std::string_view(message.transmitter));
        text("\n");
        // Signals carry no message name of their own. They belong to the BO_ line above them, so
        // they have to be written before the next message starts.
        for (const Signal& s : message.signals) signal(s);
        text("\n");
    }
}

// Writes one indented line under its message, for example: SG_ Speed m2 : 7|16@0+ (0.01,0) [0|0]
// "km/h" Vector__XXX.
void Writer::signal(const Signal& s) {
    text(" SG_ ").text(s.name);
    // The indicator sits between the name and the colon: nothing for a plain signal, M for a
    // multiplexor, m2 for a signal present at switch value 2, and m2M for one that is both.
    switch (s.multiplexer.kind) {
        case Multiplexer::Kind::None: break;
        case Multiplexer::Kind::Multiplexor: text(" M"); break;
        case Multiplexer::Kind::Multiplexed: text(" m").integer(s.multiplexer.switch_value); break;
        case Multiplexer::Kind::MultiplexedMultiplexor:
            text(" m").integer(s.multiplexer.switch_value).text("M");
            break;
    }
    text(" : ").integer(s.start_bit).text("|").integer(s.size).text("@");
    // In the format 1 stands for little-endian and 0 for big-endian. The sign follows without a
    // blank, so a signed little-endian signal has @1-.
    text(s.byte_order == ByteOrder::LittleEndian ? "1" : "0");
    text(s.value_type == ValueType::Signed ? "-" : "+");
    // No blank after the comma: canmatrix reads a multiplexed signal's "(factor,offset)" only so.
    text(" (").number(s.factor).text(",").number(s.offset).text(")");
    text(" [").number(s.minimum).text("|").number(s.maximum).text("] ");
    quoted(s.unit).text(" ").names(s.receivers, ",", no_node).text("\n");
}

void Writer::message_transmitters() {
    // message_id is written as stored. Unlike messages(), this and the later sections add no flag,
    // so for an extended message the field must already hold the number with the flag in it.
    for (const MessageTransmitters& entry : db_.message_transmitters) {
        text("BO_TX_BU_ ").integer(std::uint64_t{entry.message_id}).text(" : ");
        names(entry.transmitters, ",", "").text(";\n");
    }
    if (!db_.message_transmitters.empty()) text("\n");
}

// The fields are told apart by position alone, so their order is fixed: type, range, unit, initial
// value, id, access type, access nodes. An empty access type or node list therefore gets a
// placeholder instead of being left out.
void Writer::environment_variables() {
    for (const EnvironmentVariable& v : db_.environment_variables) {
        text("EV_ ").text(v.name).text(": ").integer(v.type).text(" [").number(v.minimum);
        text("|").number(v.maximum).text("] ").quoted(v.unit).text(" ").number(v.initial_value);
        text(" ").integer(v.id).text(" ");
        text(v.access_type.empty() ? no_access_type : std::string_view(v.access_type)).text(" ");
        names(v.access_nodes, ",", no_node).text(";\n");
    }
    if (!db_.environment_variables.empty()) text("\n");
}

void Writer::comments() {
    for (const Comment& c : db_.comments) {
        text("CM_ ");
        // The keyword and the key tell what the comment belongs to. A comment on the network has
        // neither, so its text follows CM_ directly.
        switch (c.target) {
            case Comment::Target::Network: break;
            case Comment::Target::Node: text("BU_ ").text(c.node).text(" "); break;
            case Comment::Target::Message:
                text("BO_ ").integer(std::uint64_t{c.message_id}).text(" ");
                break;
            case Comment::Target::Signal:
                text("SG_ ")
                    .integer(std::uint64_t{c.message_id})
                    .text(" ")
                    .text(c.signal)
                    .text(" ");
                break;
            case Comment::Target::EnvironmentVariable:
                text("EV_ ").text(c.environment_variable).text(" ");
                break;
        }
        // A line break inside the text is copied unchanged, so one comment can span several lines
        // of the file.
        quoted(c.text).text(";\n");
    }
    if (!db_.comments.empty()) text("\n");
}

// The trailing blank is part of the keyword. For the network both keyword and blank are absent,
// which lets callers append the result without a test.
std::string_view object_keyword(AttributeObject object) {
    switch (object) {
        case AttributeObject::Network: return "";
        case AttributeObject::Node: return "BU_ ";
        case AttributeObject::Message: return "BO_ ";
        case AttributeObject::Signal: return "SG_ ";
        case AttributeObject::EnvironmentVariable: return "EV_ ";
        case AttributeObject::NodeMessage: return "BU_BO_REL_ ";
        case AttributeObject::NodeSignal: return "BU_SG_REL_ ";
        case AttributeObject::NodeEnvironmentVariable: return "BU_EV_REL_ ";
    }
    return "";
}

// Relation attributes connect a node with a message, signal or environment variable. They use
// statements of their own with _REL_ in the name, so definitions and values both choose their
// keyword by this test.
bool is_relation(AttributeObject object) {
    return object == AttributeObject::NodeMessage || object == AttributeObject::NodeSignal ||
           object == AttributeObject::NodeEnvironmentVariable;
}

// Here the object keyword comes before the attribute's name, as in: BA_DEF_ BO_ "Cycle" INT 0
// 1000; whereas attribute_values() writes the name first. This section and the next end without a
// blank line, because attribute_values() adds one for all three.
void Writer::attribute_definitions() {
    for (const AttributeDefinition& d : db_.attribute_definitions) {
        text(is_relation(d.object) ? "BA_DEF_REL_ " : "BA_DEF_ ").text(object_keyword(d.object));
        quoted(d.name).text(" ");
        using Type = AttributeDefinition::Type;
        switch (d.type) {
            case Type::Int: text("INT "); break;
            case Type::Hex: text("HEX "); break;
            case Type::Float: text("FLOAT "); break;
            // STRING has no trailing blank since nothing but the semicolon follows; the other
            // types are followed by a range or by labels.
            case Type::String: text("STRING"); break;
            case Type::Enum: text("ENUM "); break;
        }
        if (d.type == Type::Int || d.type == Type::Hex || d.type == Type::Float) {
            // The bounds of a HEX attribute are written in decimal like the others, so a range up
            // to 0xFF reads: HEX 0 255.
            number(d.minimum).text(" ").number(d.maximum);
        } else if (d.type == Type::Enum) {
            for (std::size_t i = 0; i < d.enum_values.size(); ++i) {
                // The order of the labels must be kept, since an attribute value may refer to a
                // label by its position.
                if (i > 0) text(",");
                quoted(d.enum_values[i]);
            }
        }
        text(";\n");
    }
}

void Writer::attribute_defaults() {
    for (const AttributeDefault& d : db_.attribute_defaults) {
        // A default carries no object kind, so the choice of the relation keyword rests on its own
        // flag instead of is_relation().
        text(d.relation ? "BA_DEF_DEF_REL_ " : "BA_DEF_DEF_ ").quoted(d.name).text(" ");
        attribute_value(d.value).text(";\n");
    }
}

void Writer::attribute_values() {
    for (const AttributeAssignment& a : db_.attribute_values) {
        text(is_relation(a.object) ? "BA_REL_ " : "BA_ ").quoted(a.name).text(" ");
        // The object follows the name here. The key written by the switch must match this keyword
        // in kind and order, or the value would attach to another object.
        text(object_keyword(a.object));
        switch (a.object) {
            case AttributeObject::Network: break;
            case AttributeObject::Node: text(a.node).text(" "); break;
            case AttributeObject::Message: integer(std::uint64_t{a.message_id}).text(" "); break;
            case AttributeObject::Signal:
                integer(std::uint64_t{a.message_id}).text(" ").text(a.signal).text(" ");
                break;
            case AttributeObject::EnvironmentVariable:
                text(a.environment_variable).text(" ");
                break;
            case AttributeObject::NodeMessage:
                text(a.node).text(" ").integer(std::uint64_t{a.message_id}).text(" ");
                break;
            case AttributeObject::NodeSignal:
                // A node-signal relation repeats SG_ between the node and the message id; the two
                // other relations put their key straight after the node.
                text(a.node).text(" SG_ ").integer(std::uint64_t{a.message_id}).text(" ");
                text(a.signal).text(" ");
                break;
            case AttributeObject::NodeEnvironmentVariable:
                text(a.node).text(" ").text(a.environment_variable).text(" ");
                break;
        }
        attribute_value(a.value).text(";\n");
    }
    // One blank line closes definitions, defaults and values together, even when just one of the
    // three lists has entries.
    const bool any = !db_.attribute_definitions.empty() || !db_.attribute_defaults.empty() ||
                     !db_.attribute_values.empty();
    if (any) text("\n");
}

void Writer::value_descriptions() {
    for (const ValueDescriptions& v : db_.value_descriptions) {
        text("VAL_ ");
        // No keyword separates the two forms. An environment variable is given by its name alone,
        // a signal by message id and name, so the number after VAL_ shows which one it is.
        if (v.for_environment_variable) {
            text(v.environment_variable);
        } else {
            integer(std::uint64_t{v.message_id}).text(" ").text(v.signal);
        }
        descriptions(v.descriptions).text(" ;\n");
    }
    if (!db_.value_descriptions.empty()) text("\n");
}

// The repetition count stands before the colon and the members after it, each with a leading
// blank, as in: SIG_GROUP_ 100 Wheels 1 : Left Right;
void Writer::signal_groups() {
    for (const SignalGroup& g : db_.signal_groups) {
        text("SIG_GROUP_ ").integer(std::uint64_t{g.message_id}).text(" ").text(g.name).text(" ");
        integer(g.repetitions).text(" :");
        for (const std::string& member : g.signals) text(" ").text(member);
        text(";\n");
    }
    if (!db_.signal_groups.empty()) text("\n");
}

void Writer::signal_value_types() {
    for (const SignalExtendedValueType& t : db_.signal_value_types) {
        text("SIG_VALTYPE_ ").integer(std::uint64_t{t.message_id}).text(" ").text(t.signal);
        text(" : ").integer(t.type).text(";\n");
    }
    if (!db_.signal_value_types.empty()) text("\n");
}

// Names the switch that selects a signal and the raw values for which it does so, as in:
// SG_MUL_VAL_ 100 Leaf Sub 2-2, 4-6;
void Writer::extended_multiplexing() {
    for (const ExtendedMultiplexing& m : db_.extended_multiplexing) {
        text("SG_MUL_VAL_ ").integer(std::uint64_t{m.message_id}).text(" ").text(m.signal);
        text(" ").text(m.switch_name);
        for (std::size_t i = 0; i < m.ranges.size(); ++i) {
            // A blank leads to the first range and a comma joins the others. A single value is
            // written with both bounds, so 2 becomes 2-2.
            text(i == 0 ? " " : ", ").integer(m.ranges[i].low).text("-").integer(m.ranges[i].high);
        }
        text(";\n");
    }
    if (!db_.extended_multiplexing.empty()) text("\n");
}

}  // namespace

std::string write_dbc(const Database& db) {
    std::string text = Writer(db).run();
    // Windows-1252 unless a character has no byte there, or its bytes would read as UTF-8 (the
    // reader keeps valid UTF-8 as it is).
    std::optional<std::string> narrow = to_windows_1252(text);
    // For plain ASCII the two texts are equal and the choice makes no difference. A lone é becomes
    // the byte E9, which is not valid UTF-8, so the narrow form is returned. The two characters Ã©
    // would become C3 A9, which reads back as é, so that text stays UTF-8.
    if (narrow && (*narrow == text || !support::utf8::is_valid(*narrow))) return std::move(*narrow);
    return text;
}

}  // namespace dbc
