// The DBC writer: what it writes reads back as the same database, for every file of the shared
// corpus and for a file that uses every section the model keeps; texts keep quotes, backslashes
// and characters beyond ASCII; the file is Windows-1252 where it can be.
#include <dbc/reader.hpp>
#include <dbc/writer.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path corpus_dir = fs::path(TROVO_CORPUS_DIR) / "dbc";

// Reports the first entry of each section that differs, so a failure names what was lost.
template <class T>
void expect_same_entries(const std::vector<T>& written, const std::vector<T>& read,
                         const char* section) {
    ASSERT_EQ(written.size(), read.size()) << section;
    for (std::size_t i = 0; i < written.size(); ++i) {
        ASSERT_TRUE(written[i] == read[i]) << section << " entry " << i;
    }
}

void expect_same_database(const dbc::Database& a, const dbc::Database& b) {
    EXPECT_EQ(a.version, b.version);
    EXPECT_EQ(a.new_symbols, b.new_symbols);
    EXPECT_EQ(a.nodes, b.nodes);
    expect_same_entries(a.value_tables, b.value_tables, "VAL_TABLE_");
    ASSERT_EQ(a.messages.size(), b.messages.size());
    for (std::size_t m = 0; m < a.messages.size(); ++m) {
        const dbc::Message& x = a.messages[m];
        const dbc::Message& y = b.messages[m];
        SCOPED_TRACE("message " + x.name);
        EXPECT_EQ(x.name, y.name);
        EXPECT_EQ(x.id, y.id);
        EXPECT_EQ(x.extended, y.extended);
        EXPECT_EQ(x.size, y.size);
        EXPECT_EQ(x.transmitter, y.transmitter);
        ASSERT_EQ(x.signals.size(), y.signals.size());
        for (std::size_t s = 0; s < x.signals.size(); ++s) {
            const dbc::Signal& p = x.signals[s];
            const dbc::Signal& q = y.signals[s];
            SCOPED_TRACE("signal " + p.name);
            EXPECT_EQ(p.name, q.name);
            EXPECT_TRUE(p.multiplexer == q.multiplexer);
            EXPECT_EQ(p.start_bit, q.start_bit);
            EXPECT_EQ(p.size, q.size);
            EXPECT_EQ(p.byte_order, q.byte_order);
            EXPECT_EQ(p.value_type, q.value_type);
            EXPECT_EQ(p.factor, q.factor);  // exactly: shortest round-trip text
            EXPECT_EQ(p.offset, q.offset);
            EXPECT_EQ(p.minimum, q.minimum);
            EXPECT_EQ(p.maximum, q.maximum);
            EXPECT_EQ(p.unit, q.unit);
            EXPECT_EQ(p.receivers, q.receivers);
            EXPECT_EQ(p.selected_by, q.selected_by);
        }
    }
    expect_same_entries(a.message_transmitters, b.message_transmitters, "BO_TX_BU_");
    expect_same_entries(a.environment_variables, b.environment_variables, "EV_");
    expect_same_entries(a.comments, b.comments, "CM_");
    expect_same_entries(a.attribute_definitions, b.attribute_definitions, "BA_DEF_");
    expect_same_entries(a.attribute_defaults, b.attribute_defaults, "BA_DEF_DEF_");
    expect_same_entries(a.attribute_values, b.attribute_values, "BA_");
    expect_same_entries(a.value_descriptions, b.value_descriptions, "VAL_");
    expect_same_entries(a.signal_value_types, b.signal_value_types, "SIG_VALTYPE_");
    expect_same_entries(a.signal_groups, b.signal_groups, "SIG_GROUP_");
    expect_same_entries(a.extended_multiplexing, b.extended_multiplexing, "SG_MUL_VAL_");
    EXPECT_TRUE(a == b);  // and nothing the checks above forgot
}

// Writes the database, reads the text back as a file's bytes are read, and checks that the
// second writing is the first: the text is stable.
dbc::Database written_and_read(const dbc::Database& db) {
    const std::string text = dbc::write_dbc(db);
    auto read = dbc::parse(dbc::to_utf8(text));
    if (!read) {
        ADD_FAILURE() << read.error() << "\n" << text;
        return {};
    }
    EXPECT_EQ(dbc::write_dbc(*read), text);
    return std::move(*read);
}

TEST(Writer, EveryCorpusFileReadsBackTheSame) {
    if (!fs::is_directory(corpus_dir))
        GTEST_SKIP() << "corpus folder " << corpus_dir << " is absent";
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(corpus_dir)) {
        if (entry.path().extension() == ".dbc") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    ASSERT_EQ(files.size(), 57u);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const auto db = dbc::read_file(file);
        ASSERT_TRUE(db.ok()) << db.error();
        expect_same_database(*db, written_and_read(*db));
    }
}

// Every section the model keeps, with the literals that are easy to get wrong: numbers that
// need all their digits or an exponent, attribute values of each kind, quotes and backslashes
// in texts, multiplexing by indicator and by SG_MUL_VAL_, relations, extended identifiers.
constexpr const char* every_section = R"(VERSION "1.0 \"beta\""

NS_ :
	NS_DESC_
	CM_
	BA_DEF_
	SIG_VALTYPE_

BS_: 500 : 1,2

BU_: Engine Gateway Tester

VAL_TABLE_ OnOff 1 "On" 0 "Off" -1 "Unknown \\ error" ;

BO_ 256 Engine: 8 Engine
 SG_ Mode M : 0|4@1+ (1,0) [0|15] "" Gateway,Tester
 SG_ Speed m0 : 8|16@1+ (0.1,-3276.8) [-3276.8|3276.7] "km/h" Gateway
 SG_ Temp m1 : 15|12@0- (0.0625,-40) [-1e+300|1.7976931348623157e+308] "°C" Gateway
 SG_ Page m2M : 32|8@1+ (1,0) [0|255] "" Gateway
 SG_ Deep m3 : 40|8@1+ (3.0000000000000004,5e-324) [0|0] "µs²" Gateway
 SG_ Level : 63|8@0+ (1,0) [0|0] "%" Gateway

BO_ 2566844672 Ccvs: 8 Vector__XXX
 SG_ Ratio : 0|32@1- (1,0) [0|0] "Ω" Vector__XXX
 SG_ Wide : 32|32@1+ (1,0) [0|0] "" Engine

BO_ 3221225472 VECTOR__INDEPENDENT_SIG_MSG: 0 Vector__XXX
 SG_ Orphan : 0|1@1+ (1,0) [0|1] "" Vector__XXX

BO_TX_BU_ 256 : Engine,Gateway;

EV_ Knob: 0 [0|100] "turns" 5 1 DUMMY_NODE_VECTOR8001 Engine,Tester;
EV_ Dial: 1 [-0.5|0.5] "" 0.25 2 DUMMY_NODE_VECTOR0 Vector__XXX;

CM_ "The network, \"quoted\" and C:\\path\\";
CM_ BU_ Engine "A node on \\\\server";
CM_ BO_ 256 "Two lines:
the second one ends in a backslash \\";
CM_ SG_ 256 Speed "Signal \\n stays two characters";
CM_ EV_ Knob "An environment variable";

BA_DEF_ "BusType" STRING ;
BA_DEF_ BU_ "NodeLayer" HEX 0 255;
BA_DEF_ BO_ "GenMsgCycleTime" INT 0 65535;
BA_DEF_ SG_ "GenSigStartValue" FLOAT -1e+300 1e+300;
BA_DEF_ EV_ "EvKind" ENUM "A","B \"quoted\"","C";
BA_DEF_REL_ BU_BO_REL_ "Delay" INT 0 100;
BA_DEF_REL_ BU_SG_REL_ "Timeout" FLOAT 0 1;
BA_DEF_REL_ BU_EV_REL_ "Access" STRING ;
BA_DEF_DEF_ "BusType" "CAN FD";
BA_DEF_DEF_ "NodeLayer" 0;
BA_DEF_DEF_ "GenMsgCycleTime" 100;
BA_DEF_DEF_ "GenSigStartValue" 2.0;
BA_DEF_DEF_ "EvKind" "B \"quoted\"";
BA_DEF_DEF_REL_ "Delay" -0;
BA_DEF_DEF_REL_ "Timeout" 0.5;
BA_ "BusType" "CAN";
BA_ "NodeLayer" BU_ Engine 18446744073709551615;
BA_ "GenMsgCycleTime" BO_ 256 -5;
BA_ "GenSigStartValue" SG_ 256 Speed 1e+20;
BA_ "EvKind" EV_ Knob 2;
BA_REL_ "Delay" BU_BO_REL_ Gateway 256 7;
BA_REL_ "Timeout" BU_SG_REL_ Gateway SG_ 256 Speed 0.1;
BA_REL_ "Access" BU_EV_REL_ Tester Knob "rw";

VAL_ 256 Mode 0 "Speed" 1 "Temp" 2 "Paged" ;
VAL_ 2566844672 Wide -9223372036854775808 "lowest" 9223372036854775807 "highest" ;
VAL_ Knob 0 "zero" 100 "full" ;

SIG_GROUP_ 256 Group1 1 : Mode Speed;

SIG_VALTYPE_ 2566844672 Ratio : 1;

SG_MUL_VAL_ 256 Deep Page 3-3, 5-9;
SG_MUL_VAL_ 256 Page Mode 2-2;
)";

TEST(Writer, EverySectionReadsBackTheSame) {
    const auto db = dbc::parse(every_section);
    ASSERT_TRUE(db.ok()) << db.error();
    // The pieces that could go missing without a difference showing.
    ASSERT_EQ(db->environment_variables.size(), 2u);
    ASSERT_EQ(db->signal_groups.size(), 1u);
    ASSERT_EQ(db->attribute_values.size(), 8u);
    ASSERT_TRUE(db->messages[0].signals[4].selected_by.has_value());
    EXPECT_EQ(db->messages[0].signals[4].selected_by->values.size(), 2u);
    EXPECT_EQ(db->comments[0].text, "The network, \"quoted\" and C:\\path\\");
    EXPECT_EQ(db->comments[1].text, "A node on \\\\server");
    EXPECT_EQ(db->comments[3].text, "Signal \\n stays two characters");
    expect_same_database(*db, written_and_read(*db));
}

// A database as a program builds it, not as the reader leaves it.
dbc::Database built() {
    dbc::Database db;
    dbc::Message message;
    message.name = "Made";
    message.id = 0x123;
    message.size = 8;
    dbc::Signal signal;
    signal.name = "Value";
    signal.size = 8;
    signal.factor = 0.1;
    signal.unit = "°C";
    message.signals.push_back(signal);
    db.messages.push_back(message);
    return db;
}

TEST(Writer, NoNodeIsWrittenAsTheDbcPlaceholder) {
    const std::string text = dbc::write_dbc(built());
    EXPECT_NE(text.find("BO_ 291 Made: 8 Vector__XXX\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" SG_ Value : 0|8@1+ (0.1,0) [0|0] \"\xB0"
                        "C\" Vector__XXX\n"),
              std::string::npos)
        << text;
    const auto read = dbc::parse(dbc::to_utf8(text));
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->messages.at(0).transmitter, "Vector__XXX");
    EXPECT_EQ(read->messages.at(0).signals.at(0).receivers,
              std::vector<std::string>{"Vector__XXX"});
}

TEST(Writer, TextIsWindows1252WhereItCanBe) {
    dbc::Database db = built();
    // ° and € have bytes in Windows-1252 (B0 and 80): the file holds those.
    db.messages[0].signals[0].unit = "°C €";
    std::string text = dbc::write_dbc(db);
    EXPECT_NE(text.find("\"\xB0"
                        "C \x80\""),
              std::string::npos);
    EXPECT_EQ(dbc::parse(dbc::to_utf8(text))->messages[0].signals[0].unit, "°C €");

    // Ω has none: the whole file is UTF-8.
    db.comments.push_back({dbc::Comment::Target::Network, "", 0, "", "", "Ω"});
    text = dbc::write_dbc(db);
    EXPECT_NE(text.find("\"°C €\""), std::string::npos);
    auto read = dbc::parse(dbc::to_utf8(text));
    EXPECT_EQ(read->messages[0].signals[0].unit, "°C €");
    EXPECT_EQ(read->comments[0].text, "Ω");

    // "Ã©" in Windows-1252 is C3 A9, which reads as UTF-8 "é": UTF-8 keeps it apart.
    db.comments[0].text = "Ã©";
    text = dbc::write_dbc(db);
    read = dbc::parse(dbc::to_utf8(text));
    EXPECT_EQ(read->comments[0].text, "Ã©");
    EXPECT_EQ(read->messages[0].signals[0].unit, "°C €");
}

TEST(Writer, Windows1252IsTheWayBackOfToUtf8) {
    std::string every_byte;
    for (int b = 1; b < 256; ++b) {
        // The five bytes Windows-1252 leaves undefined read as U+FFFD, which has no way back.
        if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) continue;
        every_byte += static_cast<char>(b);
    }
    const std::string utf8 = dbc::to_utf8(every_byte);
    EXPECT_EQ(dbc::to_windows_1252(utf8), every_byte);
    EXPECT_EQ(dbc::to_windows_1252("\xEF\xBF\xBD"), std::nullopt);  // U+FFFD
    EXPECT_EQ(dbc::to_windows_1252("\xC2\x81"), std::nullopt);      // U+0081
    EXPECT_EQ(dbc::to_windows_1252("\xFF"), std::nullopt);          // not UTF-8
}

}  // namespace
