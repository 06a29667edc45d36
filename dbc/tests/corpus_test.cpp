// Every real DBC file of the shared corpus must parse; a few values are checked against the text.
#include <dbc/reader.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the reader over a folder of DBC files and checks the results in three ways: against
// statement counts taken from the raw text, against known values of a few files, and for
// consistent links between multiplexed signals. The folder comes from a build-time macro, and the
// tests skip themselves when it is absent. File lists are sorted, so failures appear in the same
// order on every machine.
const fs::path corpus_dir = fs::path(TROVO_CORPUS_DIR) / "dbc";

// With the error_code overload a folder that cannot be opened gives an empty list instead of an
// exception. EveryFileParses therefore asserts that the list is not empty, or it would pass
// without having checked anything.
std::vector<fs::path> corpus_files() {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(corpus_dir, ec)) {
        if (entry.path().extension() == ".dbc") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The pointer leads into db and is valid while db lives and its messages stay in place. The first
// match wins, and null means no such name.
const dbc::Message* find_message(const dbc::Database& db, std::string_view name) {
    for (const auto& message : db.messages) {
        if (message.name == name) return &message;
    }
    return nullptr;
}

const dbc::Signal* find_signal(const dbc::Message& message, std::string_view name) {
    for (const auto& signal : message.signals) {
        if (signal.name == name) return &signal;
    }
    return nullptr;
}

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper it
// would leave the helper while the test ran on.
#define SKIP_WITHOUT_CORPUS()                                                              \
    if (!fs::is_directory(corpus_dir))                                                     \
    GTEST_SKIP() << "corpus folder " << corpus_dir << " is absent; DBC corpus not checked"

TEST(Corpus, EveryFileParses) {
    SKIP_WITHOUT_CORPUS();
    const auto files = corpus_files();
    ASSERT_FALSE(files.empty()) << "no .dbc files in " << corpus_dir;
    for (const auto& file : files) {
        const auto db = dbc::read_file(file);
        if (!db.ok()) {
            // A failure is recorded and the loop goes on, so one run lists all files that do not
            // parse.
            ADD_FAILURE() << db.error();
            continue;
        }
        EXPECT_FALSE(db->messages.empty()) << file;
    }
}

// Counts of statements that start a line, taken from the raw text: a parser that loses its
// place (skips a message, swallows a section) is caught here in every file.
struct LineCounts {
    std::size_t messages = 0, signals = 0, comments = 0, attribute_values = 0, value_descriptions = 0;
};

// Knows nothing of the grammar beyond the first word of a line, which keeps it independent of the
// parser it is compared with.
LineCounts count_lines(const fs::path& path) {
    // Binary mode leaves a carriage return at the end of a line. That does no harm, since just the
    // beginning of the line is compared.
    std::ifstream in(path, std::ios::binary);
    LineCounts counts;
    std::string line;
    while (std::getline(in, line)) {
        // Signals are indented under their message, so leading blanks and tabs are skipped before
        // the comparison.
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        const std::string_view rest = std::string_view(line).substr(first);
        // The words below end in a blank to keep longer keywords out: VAL_ does not match
        // VAL_TABLE_, BA_ does not match BA_DEF_, and BO_ does not match BO_TX_BU_.
        const auto starts = [&](std::string_view word) { return rest.substr(0, word.size()) == word; };
        if (starts("BO_ ")) ++counts.messages;
        if (starts("SG_ ")) ++counts.signals;
        // From here on the keyword must stand in column 1, so an indented line that happens to
        // begin with the same word is not counted.
        if (first == 0 && starts("CM_ ")) ++counts.comments;
        // Both forms share one counter because the database keeps plain and relation values in one
        // list.
        if (first == 0 && (starts("BA_ ") || starts("BA_REL_ "))) ++counts.attribute_values;
        if (first == 0 && starts("VAL_ ")) ++counts.value_descriptions;
    }
    return counts;
}

// Compares totals per file. Signals are summed over all messages, so the check finds a lost signal
// but not one that landed under the wrong message.
TEST(Corpus, StatementCountsMatchTheText) {
    SKIP_WITHOUT_CORPUS();
    for (const auto& file : corpus_files()) {
        const auto db = dbc::read_file(file);
        ASSERT_TRUE(db.ok()) << db.error();
        const LineCounts expected = count_lines(file);
        std::size_t signals = 0;
        for (const auto& message : db->messages) signals += message.signals.size();
        SCOPED_TRACE(file.filename().string());
        EXPECT_EQ(db->messages.size(), expected.messages);
        EXPECT_EQ(signals, expected.signals);
        EXPECT_EQ(db->comments.size(), expected.comments);
        EXPECT_EQ(db->attribute_values.size(), expected.attribute_values);
        EXPECT_EQ(db->value_descriptions.size(), expected.value_descriptions);
    }
}

// Values read off the files by eye.
TEST(Corpus, SpotChecks) {
    SKIP_WITHOUT_CORPUS();
    {
        const auto db = dbc::read_file(corpus_dir / "tesla_can.dbc");
        ASSERT_TRUE(db.ok()) << db.error();
        EXPECT_EQ(db->messages.size(), 44u);
        ASSERT_EQ(db->nodes.size(), 11u);
        EXPECT_EQ(db->nodes.front(), "NEO");
        EXPECT_EQ(db->nodes.back(), "XXX");
        const auto* message = find_message(*db, "DAS_steeringControl");
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->id, 1160u);
        EXPECT_FALSE(message->extended);
        EXPECT_EQ(message->size, 4u);
        EXPECT_EQ(message->transmitter, "NEO");
        const auto* big = find_signal(*message, "DAS_steeringControlChecksum");
        ASSERT_NE(big, nullptr);
        // For a big-endian signal the start bit is its most significant bit. Bit 31 is the top bit
        // of byte 3, so these 8 bits fill the last byte of the 4-byte message.
        EXPECT_EQ(big->start_bit, 31u);
        EXPECT_EQ(big->size, 8u);
        EXPECT_EQ(big->byte_order, dbc::ByteOrder::BigEndian);
        const auto* speed = find_signal(*find_message(*db, "DAS_control"), "DAS_setSpeed");
        ASSERT_NE(speed, nullptr);
        // Exact comparison works because the reader is expected to give the double nearest to the
        // written decimal, and the literal is that same double.
        EXPECT_EQ(speed->factor, 0.1);
        EXPECT_EQ(speed->maximum, 409.4);
        EXPECT_EQ(speed->unit, "kph");
        EXPECT_EQ(speed->receivers, std::vector<std::string>{"NEO"});
    }
    {
        const auto db = dbc::read_file(corpus_dir / "ford_lincoln_base_pt.dbc");
        ASSERT_TRUE(db.ok()) << db.error();
        const auto* message = find_message(*db, "PARSEDPushPCMtoGWM_ECG");
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(message->extended);
        // The file writes the flag as part of the number. id holds the value without it,
        // 464740368, while key() gives the written number back.
        EXPECT_EQ(message->id, 2612224016u - 0x80000000u);
        EXPECT_EQ(message->key(), 2612224016u);
    }
    {
        const auto db = dbc::read_file(corpus_dir / "vw_pq.dbc");
        ASSERT_TRUE(db.ok()) << db.error();
        const auto* temp = find_signal(*find_message(*db, "Motor_3"), "MO3_Offsentemp");
        ASSERT_NE(temp, nullptr);
        // The degree sign lies outside ASCII, so this also checks that the reader delivers it in
        // the encoding of the literal.
        EXPECT_EQ(temp->unit, "\u00B0C");
        EXPECT_EQ(temp->offset, -48.0);
        EXPECT_EQ(temp->factor, 0.75);
        const auto& motor2 = *find_message(*db, "Motor_2");
        EXPECT_EQ(find_signal(motor2, "MO2_Mp_Code")->multiplexer.kind,
                  dbc::Multiplexer::Kind::Multiplexor);
        const auto* code = find_signal(motor2, "MO2_Getr_Code");
        EXPECT_EQ(code->multiplexer.kind, dbc::Multiplexer::Kind::Multiplexed);
        // The indicator's value 2 appears again as the range 2-2 in the selection below, whose
        // leading 0 is the multiplexor's index in the message's signal list.
        EXPECT_EQ(code->multiplexer.switch_value, 2u);
        // Its multiplexor is written "m" and named again by SG_MUL_VAL_.
        EXPECT_EQ(code->selected_by, (dbc::MultiplexSelection{0, {{2, 2}}}));
        EXPECT_EQ(find_signal(motor2, "MO2_Kuehlm_T")->selected_by, std::nullopt);
    }
}

// Every multiplexed signal of the corpus finds its multiplexor, and the chains end at a signal
// that is itself always present.
TEST(Corpus, MultiplexedSignalsKnowTheirMultiplexor) {
    SKIP_WITHOUT_CORPUS();
    for (const auto& file : corpus_files()) {
        const auto db = dbc::read_file(file);
        ASSERT_TRUE(db.ok()) << db.error();
        for (const auto& message : db->messages) {
            for (const auto& signal : message.signals) {
                SCOPED_TRACE(file.filename().string() + ": " + message.name + "." + signal.name);
                const bool multiplexed = signal.multiplexer.kind == dbc::Multiplexer::Kind::Multiplexed ||
                                         signal.multiplexer.kind == dbc::Multiplexer::Kind::MultiplexedMultiplexor;
                // selected_by must be set for exactly the two multiplexed kinds. A pure
                // multiplexor and a plain signal have none.
                ASSERT_EQ(signal.selected_by.has_value(), multiplexed);
                if (!multiplexed) continue;
                // at() throws on an index outside the list, so a bad link fails the test instead
                // of reading past the end.
                const auto& multiplexor = message.signals.at(signal.selected_by->multiplexor);
                EXPECT_NE(multiplexor.multiplexer.kind, dbc::Multiplexer::Kind::None);
                // The indicator's own value has to lie in the selecting ranges, also where
                // SG_MUL_VAL_ entries supplied them.
                EXPECT_TRUE(signal.selected_by->selects(signal.multiplexer.switch_value));
                const dbc::Signal* top = &multiplexor;
                // A chain without a loop visits a signal at most once, so it ends within as many
                // steps as there are signals. The limit stops a looping chain, whose last signal
                // still has a selection and fails the check after the loop.
                for (std::size_t steps = 0; top->selected_by && steps < message.signals.size(); ++steps) {
                    top = &message.signals.at(top->selected_by->multiplexor);
                }
                EXPECT_FALSE(top->selected_by);
            }
        }
    }
}

}  // namespace
