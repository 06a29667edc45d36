// Recursive descent over the sections of a DBC file, one function per section keyword. There is
// no recursion deeper than a statement, and every loop consumes a token, so no input can make the
// parser hang or overflow its stack.
#include "cursor.hpp"
#include "multiplexing.hpp"

#include <dbc/reader.hpp>

#include <charconv>
#include <span>
#include <utility>

namespace dbc {

namespace {

using detail::Cursor;
using detail::ParseError;
using detail::Token;
using detail::TokenKind;

enum class Keyword {
    Unknown, Version, NewSymbols, BitTiming, Nodes, ValueTable, Message, Signal,
    MessageTransmitters, EnvironmentVariable, Comment, AttributeDefinition,
    AttributeDefinitionRelation, AttributeDefault, AttributeDefaultRelation, AttributeValue,
    AttributeValueRelation, ValueDescriptions, SignalValueType, SignalGroup, ExtendedMultiplexing,
    Skipped,  // known, carries nothing the model keeps: read up to its ';'
};

// Words are compared whole, not by prefix, so the order of the rows does not matter and BA_ cannot
// match BA_DEF_.
constexpr std::pair<std::string_view, Keyword> keywords[] = {
    {"VERSION", Keyword::Version},
    {"NS_", Keyword::NewSymbols},
    {"BS_", Keyword::BitTiming},
    {"BU_", Keyword::Nodes},
    {"VAL_TABLE_", Keyword::ValueTable},
    {"BO_", Keyword::Message},
    {"SG_", Keyword::Signal},
    {"BO_TX_BU_", Keyword::MessageTransmitters},
    {"EV_", Keyword::EnvironmentVariable},
    {"CM_", Keyword::Comment},
    {"BA_DEF_", Keyword::AttributeDefinition},
    {"BA_DEF_REL_", Keyword::AttributeDefinitionRelation},
    {"BA_DEF_DEF_", Keyword::AttributeDefault},
    {"BA_DEF_DEF_REL_", Keyword::AttributeDefaultRelation},
    {"BA_", Keyword::AttributeValue},
    {"BA_REL_", Keyword::AttributeValueRelation},
    {"VAL_", Keyword::ValueDescriptions},
    {"SIG_VALTYPE_", Keyword::SignalValueType},
    {"SIG_GROUP_", Keyword::SignalGroup},
    {"SG_MUL_VAL_", Keyword::ExtendedMultiplexing},
    {"ENVVAR_DATA_", Keyword::Skipped},
    {"EV_DATA_", Keyword::Skipped},
    {"SGTYPE_", Keyword::Skipped},
    {"SGTYPE_VAL_", Keyword::Skipped},
    {"BA_DEF_SGTYPE_", Keyword::Skipped},
    {"BA_SGTYPE_", Keyword::Skipped},
    {"SIG_TYPE_REF_", Keyword::Skipped},
    {"SIGTYPE_VALTYPE_", Keyword::Skipped},
    {"CAT_DEF_", Keyword::Skipped},
    {"CAT_", Keyword::Skipped},
    {"FILTER", Keyword::Skipped},
    {"NS_DESC_", Keyword::Skipped},
    {"BU_SG_REL_", Keyword::Skipped},
    {"BU_EV_REL_", Keyword::Skipped},
    {"BU_BO_REL_", Keyword::Skipped},
};

// VERSION and FILTER are the two keywords without a trailing underscore, so they are tested by
// name; any other token lacking one is rejected without scanning the table. The kind is checked
// first because back() needs a non-empty text.
Keyword keyword_of(const Token& token) {
    if (token.kind != TokenKind::Identifier || token.text.back() != '_') {
        return token.is_identifier("VERSION") ? Keyword::Version
               : token.is_identifier("FILTER") ? Keyword::Skipped
                                               : Keyword::Unknown;
    }
    for (const auto& [word, keyword] : keywords) {
        if (word == token.text) return keyword;
    }
    return Keyword::Unknown;
}

// Good for one run() only, since the result is moved out of db_. run() consumes a section's
// keyword and then calls the matching method, which reads the rest of the statement and stores one
// finished entry. Errors leave as exceptions, so a half-read entry is never stored, and parse()
// turns them into a failed Result.
class Parser {
public:
    explicit Parser(std::string_view text) : in_(text) {}
    Database run();

private:
    void version();
    void new_symbols();
    void bit_timing();
    void nodes();
    void value_table();
    void message();
    Signal signal();
    void message_transmitters();
    void environment_variable();
    void comment();
    void attribute_definition(bool relation);
    void attribute_default(bool relation);
    void attribute_value();
    void attribute_value_relation();
    void value_descriptions();
    void signal_value_type();
    void signal_group();
    void extended_multiplexing();
    void skip_statement();
    std::vector<ValueDescription> descriptions_until_semicolon(std::string_view where);
    void end_statement(std::string_view what);
    bool at_statement_end();

    // A keyword counts only as the first token on its line. Without that condition, a node or
    // signal whose name happens to spell a keyword would cut a list short in the middle of a line.
    bool starts_statement(const Token& token) const {
        return token.first_on_line && keyword_of(token) != Keyword::Unknown;
    }

    // Stands on the first token not yet consumed. References taken from current() follow the
    // cursor, so code that needs a token after advancing has to copy it first.
    Cursor in_;
    // Filled in file order. The section methods do not check that the messages, signals or nodes
    // they name exist, so sections may refer to things defined later or nowhere.
    Database db_;
};

Database Parser::run() {
    if (in_.current().kind == TokenKind::End) {
        in_.fail_at(in_.current(), "empty file: expected VERSION, NS_, BU_ or BO_");
    }
    bool first = true;
    while (in_.current().kind != TokenKind::End) {
        // A copy, because the keyword is consumed before the switch and the SG_ case still needs
        // its position for the error.
        const Token token = in_.current();
        // While first is still set, a ';' goes on to the Unknown branch and fails, so a text that
        // merely opens with a semicolon is not taken for a DBC file.
        if (token.is_punct(';') && !first) {  // a stray terminator harms nobody
            in_.advance();
            continue;
        }
        const Keyword keyword = keyword_of(token);
        if (keyword == Keyword::Unknown) {
            // Sections added by newer tools are skipped, but only once the text has shown itself
            // to be a DBC file: an ASC log or other text must not pass for an empty database.
            if (first || token.kind != TokenKind::Identifier) {
                in_.fail("a DBC keyword such as VERSION, NS_, BU_, BO_ or CM_", "");
            }
            // The unknown word has to be consumed here, then skip_statement() drops the remainder
            // up to a ';' or the next known keyword at the start of a line.
            in_.advance();
            skip_statement();
            continue;
        }
        first = false;
        in_.advance();
        switch (keyword) {
            case Keyword::Version: version(); break;
            case Keyword::NewSymbols: new_symbols(); break;
            case Keyword::BitTiming: bit_timing(); break;
            case Keyword::Nodes: nodes(); break;
            case Keyword::ValueTable: value_table(); break;
            case Keyword::Message: message(); break;
            case Keyword::Signal:
                // message() consumes the SG_ lines that follow a BO_ header, so one arriving here
                // has no message to belong to. The case has no break and relies on fail_at() not
                // returning.
                in_.fail_at(token, "signal definition (SG_) outside a message (BO_)");
            case Keyword::MessageTransmitters: message_transmitters(); break;
            case Keyword::EnvironmentVariable: environment_variable(); break;
            case Keyword::Comment: comment(); break;
            case Keyword::AttributeDefinition: attribute_definition(false); break;
            case Keyword::AttributeDefinitionRelation: attribute_definition(true); break;
            case Keyword::AttributeDefault: attribute_default(false); break;
            case Keyword::AttributeDefaultRelation: attribute_default(true); break;
            case Keyword::AttributeValue: attribute_value(); break;
            case Keyword::AttributeValueRelation: attribute_value_relation(); break;
            case Keyword::ValueDescriptions: value_descriptions(); break;
            case Keyword::SignalValueType: signal_value_type(); break;
            case Keyword::SignalGroup: signal_group(); break;
            case Keyword::ExtendedMultiplexing: extended_multiplexing(); break;
            case Keyword::Skipped: skip_statement(); break;
            case Keyword::Unknown: break;
        }
    }
    // Has to wait for the end of the text: SG_MUL_VAL_ statements may come after the messages they
    // refer to, and selections are stored as indexes into signal lists that must be complete by
    // then.
    detail::resolve_multiplexing(db_);
    // The explicit move is needed because db_ is a member, which a return statement would
    // otherwise copy.
    return std::move(db_);
}

// For statements with a fixed shape. Lists that loop on at_statement_end() have already consumed
// their terminator and must not call this as well, or it would ask for a second one.
void Parser::end_statement(std::string_view what) {
    if (at_statement_end()) return;
    in_.fail("';'", std::string("at the end of ") + std::string(what));
}

// Not a pure test: a ';' is consumed when found, while a following keyword or the end of the text
// is left in place for run(). Call it again after it has returned true through a ';' and it judges
// the next statement instead.
bool Parser::at_statement_end() {
    if (in_.accept_punct(';')) return true;
    // Some editors forget the ';' of the last statement of the file, or before a new line that
    // starts with a keyword.
    return in_.current().kind == TokenKind::End || starts_statement(in_.current());
}

// Leaves the cursor either just past the ';' or on the keyword that opens the next statement, so
// run() can carry on in both cases. Nothing in between is checked or kept.
void Parser::skip_statement() {
    while (true) {
        const Token token = in_.current();
        if (token.kind == TokenKind::End || starts_statement(token)) return;
        // An unterminated string swallowed the rest of the text: there is nothing to resume at.
        if (token.kind == TokenKind::Invalid && token.text == "\"") in_.fail("", "");
        in_.advance();
        // Tests the copy taken before advancing, so the ';' itself has been consumed by the time
        // the method returns.
        if (token.is_punct(';')) return;
    }
}

// A repeated VERSION replaces the earlier string, whereas the other stored sections append to
// their lists.
void Parser::version() { db_.version = in_.expect_string("after VERSION"); }

void Parser::new_symbols() {
    in_.expect_punct(':', "after NS_");
    // The symbols are indented, one per line; the next section starts in column 1.
    while (in_.current().kind == TokenKind::Identifier &&
           !(in_.current().at_line_start && keyword_of(in_.current()) != Keyword::Unknown)) {
        // The listed symbols are often section keywords themselves, such as CM_ or BA_DEF_. That
        // is why the loop tests at_line_start rather than calling starts_statement(), which would
        // end the list at the first indented keyword.
        db_.new_symbols.emplace_back(in_.current().text);
        in_.advance();
    }
}

void Parser::bit_timing() {
    in_.expect_punct(':', "after BS_");
    // The baud rate is optional and has to stand on the same line as BS_. The numbers are read to
    // check the syntax and are not stored: "BS_: 500 : 1,2" passes through all three expect_uint()
    // calls, and a bare "BS_:" through none.
    if (in_.current().kind == TokenKind::Uint && !in_.current().first_on_line) {
        in_.expect_uint("as the baud rate");
        if (in_.accept_punct(':')) {
            in_.expect_uint("as BTR1");
            in_.expect_punct(',', "between BTR1 and BTR2");
            in_.expect_uint("as BTR2");
        }
    }
}

// BU_ has no ';' of its own, so the list ends at the first token that cannot be a node name or at
// a keyword opening a line. Names may continue on further lines, and a "BU_:" with nothing after
// it gives no nodes.
void Parser::nodes() {
    in_.expect_punct(':', "after BU_");
    while (true) {
        const Token& token = in_.current();
        if (token.is_punct(',') && !token.first_on_line) {
            in_.advance();
            continue;
        }
        if (token.kind != TokenKind::Identifier || starts_statement(token)) return;
        // The name is copied before advance(), since token refers to the cursor's current token
        // and changes with it.
        db_.nodes.emplace_back(token.text);
        in_.advance();
    }
}

// Reads pairs of number and quoted text, keeping file order and duplicates. The terminator is
// consumed by the loop condition, so callers store the result without calling end_statement(). A
// statement with no pairs yields an empty list.
std::vector<ValueDescription> Parser::descriptions_until_semicolon(std::string_view where) {
    std::vector<ValueDescription> descriptions;
    while (!at_statement_end()) {
        ValueDescription description;
        // Checked ahead of expect_integer() so that the error can mention ';' as the other thing
        // allowed here.
        if (!in_.current().is_number()) {
            in_.fail("a value or ';'", where);
        }
        description.value = in_.expect_integer(where);
        description.text = in_.expect_string("as the description of a value");
        descriptions.push_back(std::move(description));
    }
    return descriptions;
}

void Parser::value_table() {
    ValueTable table;
    table.name = in_.expect_identifier("as the value table name");
    table.descriptions = descriptions_until_semicolon("in value table");
    db_.value_tables.push_back(std::move(table));
}

void Parser::message() {
    Message message;
    // The written number carries both the identifier and, in the extended_flag bit, the frame
    // format; the two are split here. Other sections keep their message_id as written, flag
    // included, so it must go through key_of_written_id() before it is compared with
    // Message::key().
    const std::uint32_t written = in_.expect_message_id("as the message identifier after BO_");
    message.extended = (written & extended_flag) != 0;
    message.id = written & ~extended_flag;
    message.name = in_.expect_identifier("as the message name");
    in_.expect_punct(':', "after the message name");
    message.size = in_.expect_uint("as the message size");
    message.transmitter = in_.expect_identifier("as the transmitting node");
    // A message has no ';' either: it goes on for as long as the next token is SG_, and whatever
    // else comes next is left to run().
    while (in_.current().is_identifier("SG_")) {
        in_.advance();
        message.signals.push_back(signal());
    }
    db_.messages.push_back(std::move(message));
}

// Starts after SG_ has been consumed. All parts up to the unit are mandatory and come in a fixed
// order; only the multiplexer indicator and the receivers may be missing.
Signal Parser::signal() {
    Signal signal;
    signal.name = in_.expect_identifier("as the signal name after SG_");
    // An identifier between the name and the ':' can only be the indicator, so one that does not
    // fit the three forms is an error rather than something to skip.
    if (in_.current().kind == TokenKind::Identifier) {
        // "M", "mN" or "mNM".
        const Token indicator = in_.current();
        const std::string_view text = indicator.text;
        auto& mux = signal.multiplexer;
        // A lone "m" (next to m0, m1...) is a misspelt "M" in files seen in the wild.
        if (text == "M" || text == "m") {
            mux.kind = Multiplexer::Kind::Multiplexor;
        } else {
            // Starts at 1 to step over the leading 'm' and stops at the first non-digit. For
            // "m12M" it ends at 3, one short of the length 4, and the character left there is 'M',
            // so the value is 12 and the kind MultiplexedMultiplexor. For "m12" it ends at the
            // length 3 and the kind is Multiplexed.
            std::size_t digits_end = 1;
            while (digits_end < text.size() && text[digits_end] >= '0' && text[digits_end] <= '9') {
                ++digits_end;
            }
            const bool digits = digits_end > 1 && digits_end <= 20;
            const bool valid = text[0] == 'm' && digits &&
                               (digits_end == text.size() ||
                                (digits_end + 1 == text.size() && text[digits_end] == 'M'));
            std::uint64_t value = 0;
            bool fits = valid;
            for (std::size_t i = 1; valid && i < digits_end; ++i) {
                const std::uint64_t digit = static_cast<std::uint64_t>(text[i] - '0');
                if (value > (UINT64_MAX - digit) / 10) fits = false;
                value = value * 10 + digit;
            }
            if (!fits) in_.fail("':' or a multiplexer indicator (M, mN or mNM)", "after the signal name");
            mux.switch_value = value;
            mux.kind = digits_end == text.size() ? Multiplexer::Kind::Multiplexed
                                                 : Multiplexer::Kind::MultiplexedMultiplexor;
        }
        in_.advance();
    }
    in_.expect_punct(':', "after the signal name");
    signal.start_bit = in_.expect_uint("as the start bit");
    in_.expect_punct('|', "after the start bit");
    signal.size = in_.expect_uint("as the signal size");
    in_.expect_punct('@', "after the signal size");
    // Copied so that the error below can point at the digit after expect_uint() has moved past it.
    const Token order = in_.current();
    const std::uint64_t order_digit = in_.expect_uint("as the byte order (0 or 1)");
    if (order_digit > 1) in_.fail_at(order, "expected byte order 0 or 1, found " + std::string(order.text));
    // The digit 1 means little-endian and 0 big-endian, which is easy to read the wrong way round.
    signal.byte_order = order_digit == 1 ? ByteOrder::LittleEndian : ByteOrder::BigEndian;
    if (in_.accept_punct('+')) {
        signal.value_type = ValueType::Unsigned;
    } else if (in_.accept_punct('-')) {
        signal.value_type = ValueType::Signed;
    } else {
        in_.fail("'+' or '-'", "after the byte order");
    }
    in_.expect_punct('(', "before the factor");
    signal.factor = in_.expect_number("as the factor");
    in_.expect_punct(',', "after the factor");
    signal.offset = in_.expect_number("as the offset");
    in_.expect_punct(')', "after the offset");
    in_.expect_punct('[', "before the minimum");
    signal.minimum = in_.expect_number("as the minimum");
    in_.expect_punct('|', "after the minimum");
    signal.maximum = in_.expect_number("as the maximum");
    in_.expect_punct(']', "after the maximum");
    signal.unit = in_.expect_string("as the unit");
    // Receivers are the rest of the line, separated by commas or blanks.
    while (!in_.current().first_on_line) {
        // Only the line break or a token that is neither comma nor name ends the receivers. A name
        // that spells a keyword is still taken as a receiver, and the SG_ of the next signal stays
        // unread for message().
        if (in_.accept_punct(',')) continue;
        if (in_.current().kind != TokenKind::Identifier) break;
        signal.receivers.emplace_back(in_.current().text);
        in_.advance();
    }
    return signal;
}

void Parser::message_transmitters() {
    MessageTransmitters entry;
    entry.message_id = in_.expect_message_id("after BO_TX_BU_");
    in_.expect_punct(':', "after the message identifier");
    while (!at_statement_end()) {
        // Commas are skipped wherever they occur, so "A,B" and "A B" both give two names. The
        // access nodes and signal group lists below work the same way.
        if (in_.accept_punct(',')) continue;
        entry.transmitters.emplace_back(in_.expect_identifier("as a transmitter or ';'"));
    }
    db_.message_transmitters.push_back(std::move(entry));
}

void Parser::environment_variable() {
    EnvironmentVariable variable;
    variable.name = in_.expect_identifier("as the environment variable name after EV_");
    in_.expect_punct(':', "after the environment variable name");
    variable.type = in_.expect_uint("as the environment variable type");
    in_.expect_punct('[', "before the minimum");
    variable.minimum = in_.expect_number("as the minimum");
    in_.expect_punct('|', "after the minimum");
    variable.maximum = in_.expect_number("as the maximum");
    in_.expect_punct(']', "after the maximum");
    variable.unit = in_.expect_string("as the unit");
    variable.initial_value = in_.expect_number("as the initial value");
    variable.id = in_.expect_uint("as the environment variable identifier");
    variable.access_type = in_.expect_identifier("as the access type");
    // The loop condition also consumes the terminator, so no end_statement() follows.
    while (!at_statement_end()) {
        if (in_.accept_punct(',')) continue;
        variable.access_nodes.emplace_back(in_.expect_identifier("as an access node or ';'"));
    }
    db_.environment_variables.push_back(std::move(variable));
}

void Parser::comment() {
    Comment comment;
    // Refers to the current token, so each branch tests it before advancing and does not look at
    // it afterwards.
    const Token& token = in_.current();
    if (token.is_identifier("BU_")) {
        in_.advance();
        comment.target = Comment::Target::Node;
        comment.node = in_.expect_identifier("as the node name");
    } else if (token.is_identifier("BO_")) {
        in_.advance();
        comment.target = Comment::Target::Message;
        comment.message_id = in_.expect_message_id("as the message identifier");
    } else if (token.is_identifier("SG_")) {
        in_.advance();
        comment.target = Comment::Target::Signal;
        comment.message_id = in_.expect_message_id("as the message identifier");
        comment.signal = in_.expect_identifier("as the signal name");
    } else if (token.is_identifier("EV_")) {
        in_.advance();
        comment.target = Comment::Target::EnvironmentVariable;
        comment.environment_variable = in_.expect_identifier("as the environment variable name");
    } else if (token.kind != TokenKind::String) {
        in_.fail("a quoted string, BU_, BO_, SG_ or EV_", "after CM_");
    }
    comment.text = in_.expect_string("as the comment text");
    end_statement("the comment");
    db_.comments.push_back(std::move(comment));
}

// Handles BA_DEF_ and BA_DEF_REL_, which differ only in the object words they accept. A quoted
// name straight after the keyword leaves definition.object at its default.
void Parser::attribute_definition(bool relation) {
    AttributeDefinition definition;
    definition.relation = relation;
    const Token& token = in_.current();
    if (token.kind != TokenKind::String) {
        using Choice = std::pair<std::string_view, AttributeObject>;
        static constexpr Choice plain[] = {
            {"BU_", AttributeObject::Node}, {"BO_", AttributeObject::Message},
            {"SG_", AttributeObject::Signal}, {"EV_", AttributeObject::EnvironmentVariable}};
        static constexpr Choice related[] = {
            {"BU_BO_REL_", AttributeObject::NodeMessage}, {"BU_SG_REL_", AttributeObject::NodeSignal},
            {"BU_EV_REL_", AttributeObject::NodeEnvironmentVariable}};
        // The two tables have different lengths, 4 and 3, hence different array types; the span
        // gives the loop one type for both.
        const std::span<const Choice> choices = relation ? std::span<const Choice>(related)
                                                         : std::span<const Choice>(plain);
        bool found = false;
        for (const auto& [word, object] : choices) {
            if (token.is_identifier(word)) {
                definition.object = object;
                found = true;
            }
        }
        if (!found) {
            in_.fail(relation ? "BU_BO_REL_, BU_SG_REL_ or BU_EV_REL_"
                              : "the attribute name or BU_, BO_, SG_, EV_",
                     relation ? "after BA_DEF_REL_" : "after BA_DEF_");
        }
        in_.advance();
    }
    definition.name = in_.expect_string("as the attribute name");
    // Kept for the error at the end of the chain, when the cursor is already past the type name.
    const Token type = in_.current();
    const std::string_view type_name = in_.expect_identifier("as the attribute type");
    if (type_name == "INT" || type_name == "HEX" || type_name == "FLOAT") {
        definition.type = type_name == "INT"   ? AttributeDefinition::Type::Int
                          : type_name == "HEX" ? AttributeDefinition::Type::Hex
                                               : AttributeDefinition::Type::Float;
        // Both bounds are required for INT, HEX and FLOAT; STRING and ENUM take none.
        definition.minimum = in_.expect_number("as the attribute minimum");
        definition.maximum = in_.expect_number("as the attribute maximum");
    } else if (type_name == "STRING") {
        definition.type = AttributeDefinition::Type::String;
    } else if (type_name == "ENUM") {
        definition.type = AttributeDefinition::Type::Enum;
        // Stops at the first token that is neither string nor comma and leaves the terminator for
        // end_statement(), which then reports anything unexpected. An ENUM without values is
        // accepted.
        while (in_.current().kind == TokenKind::String || in_.current().is_punct(',')) {
            if (in_.accept_punct(',')) continue;
            definition.enum_values.push_back(in_.expect_string("as an enumeration value"));
        }
    } else {
        in_.fail_at(type, "expected attribute type INT, HEX, FLOAT, STRING or ENUM, found '" +
                              std::string(type_name) + "'");
    }
    end_statement("the attribute definition");
    db_.attribute_definitions.push_back(std::move(definition));
}

void Parser::attribute_default(bool relation) {
    AttributeDefault entry;
    entry.relation = relation;
    entry.name = in_.expect_string("as the attribute name");
    // Not compared with the attribute's definition, so a default can be read before its definition
    // or without one.
    entry.value = in_.expect_attribute_value("as the default value");
    end_statement("the attribute default");
    db_.attribute_defaults.push_back(std::move(entry));
}

// The attribute name comes first, then an optional object, then the value. When no object keyword
// follows the name, entry.object keeps its default and the value is read at once.
void Parser::attribute_value() {
    AttributeAssignment entry;
    entry.name = in_.expect_string("as the attribute name after BA_");
    const Token& token = in_.current();
    if (token.is_identifier("BU_")) {
        in_.advance();
        entry.object = AttributeObject::Node;
        entry.node = in_.expect_identifier("as the node name");
    } else if (token.is_identifier("BO_")) {
        in_.advance();
        entry.object = AttributeObject::Message;
        entry.message_id = in_.expect_message_id("as the message identifier");
    } else if (token.is_identifier("SG_")) {
        in_.advance();
        entry.object = AttributeObject::Signal;
        entry.message_id = in_.expect_message_id("as the message identifier");
        entry.signal = in_.expect_identifier("as the signal name");
    } else if (token.is_identifier("EV_")) {
        in_.advance();
        entry.object = AttributeObject::EnvironmentVariable;
        entry.environment_variable = in_.expect_identifier("as the environment variable name");
    }
    entry.value = in_.expect_attribute_value("as the attribute value");
    end_statement("the attribute value");
    db_.attribute_values.push_back(std::move(entry));
}

void Parser::attribute_value_relation() {
    AttributeAssignment entry;
    entry.name = in_.expect_string("as the attribute name after BA_REL_");
    const Token relation = in_.current();
    // The kind is read first but judged only after the node name, because all three kinds have the
    // node in the same place. The saved token lets an unknown kind be reported at its own
    // position.
    const std::string_view kind = in_.expect_identifier("as the relation kind");
    entry.node = in_.expect_identifier("as the node name");
    if (kind == "BU_SG_REL_") {
        entry.object = AttributeObject::NodeSignal;
        // Only the signal form repeats an object keyword after the node: "BU_SG_REL_ Node SG_ 100
        // Speed". The other two go straight on to their identifier.
        if (!in_.current().is_identifier("SG_")) in_.fail("SG_", "after the node name");
        in_.advance();
        entry.message_id = in_.expect_message_id("as the message identifier");
        entry.signal = in_.expect_identifier("as the signal name");
    } else if (kind == "BU_EV_REL_") {
        entry.object = AttributeObject::NodeEnvironmentVariable;
        entry.environment_variable = in_.expect_identifier("as the environment variable name");
    } else if (kind == "BU_BO_REL_") {
        entry.object = AttributeObject::NodeMessage;
        entry.message_id = in_.expect_message_id("as the message identifier");
    } else {
        in_.fail_at(relation, "expected BU_SG_REL_, BU_EV_REL_ or BU_BO_REL_, found '" +
                                  std::string(kind) + "'");
    }
    entry.value = in_.expect_attribute_value("as the attribute value");
    end_statement("the attribute value");
    // Shares the list with attribute_value(); entry.object tells relation values from plain ones.
    db_.attribute_values.push_back(std::move(entry));
}

void Parser::value_descriptions() {
    ValueDescriptions entry;
    // The two forms of VAL_ have no keyword to tell them apart. A name means an environment
    // variable, while a message form opens with its numeric identifier.
    if (in_.current().kind == TokenKind::Identifier) {
        entry.for_environment_variable = true;
        // The context is empty because the kind was just tested, so this call cannot fail.
        entry.environment_variable = in_.expect_identifier("");
    } else {
        entry.message_id = in_.expect_message_id("or environment variable name after VAL_");
        entry.signal = in_.expect_identifier("as the signal name");
    }
    entry.descriptions = descriptions_until_semicolon("in value descriptions");
    db_.value_descriptions.push_back(std::move(entry));
}

void Parser::signal_value_type() {
    SignalExtendedValueType entry;
    entry.message_id = in_.expect_message_id("after SIG_VALTYPE_");
    entry.signal = in_.expect_identifier("as the signal name");
    // The colon is optional: the result is ignored, and "100 Speed : 1" reads the same as "100
    // Speed 1".
    in_.accept_punct(':');
    entry.type = in_.expect_uint("as the signal value type (0, 1 or 2)");
    end_statement("the signal value type");
    db_.signal_value_types.push_back(std::move(entry));
}

void Parser::signal_group() {
    SignalGroup group;
    group.message_id = in_.expect_message_id("after SIG_GROUP_");
    group.name = in_.expect_identifier("as the signal group name");
    group.repetitions = in_.expect_uint("as the repetitions");
    in_.expect_punct(':', "after the repetitions");
    while (!at_statement_end()) {
        if (in_.accept_punct(',')) continue;
        group.signals.emplace_back(in_.expect_identifier("as a signal name or ';'"));
    }
    db_.signal_groups.push_back(std::move(group));
}

// Stores one entry per statement and leaves matching to resolve_multiplexing(), which also merges
// several entries for the same signal and switch.
void Parser::extended_multiplexing() {
    ExtendedMultiplexing entry;
    entry.message_id = in_.expect_message_id("after SG_MUL_VAL_");
    entry.signal = in_.expect_identifier("as the signal name");
    entry.switch_name = in_.expect_identifier("as the multiplexor switch name");
    while (!at_statement_end()) {
        // The comma is demanded from the second range on, so "1-1, 4-6" gives {1, 1} and {4, 6}.
        // Unlike in the name lists, a missing comma is an error.
        if (!entry.ranges.empty()) in_.expect_punct(',', "between value ranges");
        const std::uint64_t low = in_.expect_uint("as the low end of a value range");
        std::uint64_t high = 0;
        // "3-5" reads as 3 and -5: the minus of the second number is the range's dash.
        const Token& dash = in_.current();
        if (dash.kind == TokenKind::Int && !dash.first_on_line) {
            const Token bound = dash;
            // Drops the minus, since from_chars() accepts no sign for an unsigned type. For "3-5"
            // low is 3, the token is "-5" and the digits left are "5", giving {3, 5}. With a blank
            // after the dash, as in "3 - 5", the other branch reads dash and number separately.
            const std::string_view digits = bound.text.substr(1);
            if (std::from_chars(digits.data(), digits.data() + digits.size(), high).ec != std::errc{}) {
                in_.fail_at(bound, "value range end '" + std::string(digits) + "' does not fit in 64 bits");
            }
            in_.advance();
        } else {
            in_.expect_punct('-', "in a value range");
            high = in_.expect_uint("as the high end of a value range");
        }
        entry.ranges.push_back(RawRange{low, high});
    }
    db_.extended_multiplexing.push_back(std::move(entry));
}

}  // namespace

// The boundary between exceptions and results: a ParseError becomes a failed Result with its
// message, and exceptions of other types, such as a failed allocation, pass through to the caller.
support::Result<Database> parse(std::string_view text) {
    try {
        return Parser(text).run();
    } catch (const ParseError& error) {
        return support::fail(error.what());
    }
}

}  // namespace dbc
