// Decoding with several databases, bound to channels or not, and identifiers none describes.
#include <libtrovo/decode.hpp>

#include "test_dbc.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace trovo {
namespace {

namespace fs = std::filesystem;
using namespace testing_dbc;

// Each test gets a fresh fixture: dir_ is created with the object, and TearDown removes it with
// the log inside.
class DatabasesTest : public ::testing::Test {
protected:
    fs::path write(const std::string& text) {
        const fs::path path = dir_ / "log.asc";
        // The stream is a temporary that closes at the end of this statement, so the text is in
        // the file before decode opens it. Binary mode keeps the line ends as given.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Without a channel the database is bound to none and applies to every bus. The position in
    // the Databases list is the load order, which decides between databases that describe the same
    // identifier.
    static LoadedDatabase database(std::string name, std::vector<dbc::Message> messages,
                                   std::optional<std::uint8_t> channel = std::nullopt) {
        dbc::Database db;
        db.messages = std::move(messages);
        db.attribute_defaults = decoding_defaults();
        return {std::make_shared<const dbc::Database>(std::move(db)), std::move(name), channel};
    }

    // The process id keeps test programs that run at the same time out of each other's directory.
    fs::path dir_ = [] {
        const fs::path d =
            fs::temp_directory_path() / ("libtrovo_databases_" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
};

// A Vector ASC log of two buses: CAN FD frames of 12 bytes on both, so that filing per channel
// must carry the long payloads along.
constexpr const char* two_buses =
    "date Tue Mar 14 09:12:40.123 pm 2023\n"
    "base hex  timestamps absolute\n"
    "   1.0 1  123  Rx d 2 01 02\n"
    "   1.1 2  123  Rx d 2 03 04\n"
    "   1.2 1  100  Rx d 1 05\n"
    "   1.3 1  300  Rx d 1 06\n"
    "   1.4 2  300  Rx d 2 07 08\n"
    "   1.5 CANFD 2 Rx 300 1 0 9 12 1 2 3 4 5 6 7 8 9 10 11 12\n"
    "   1.6 CANFD 1 Rx 300 1 0 9 12 21 22 23 24 25 26 27 28 29 30 31 32\n"
    "   1.7 2  200  Rx d 1 09\n";

TEST_F(DatabasesTest, BoundDatabasesSplitIdentifiersByChannelAndTheFirstLoadedWins) {
    // Two kinds of overlap: 0x123 is described twice but for different channels, so both
    // descriptions apply, while 0x100 is described twice for every channel, so the order of a.dbc
    // and b.dbc matters.
    const Databases databases = {
        database("powertrain.dbc",
                 {message("Engine", 0x123, false, {signal("Speed")}),
                  message("Gear", 0x200, false, {signal("Selected")})},
                 1),
        database("chassis.dbc", {message("Brakes", 0x123, false, {signal("Pressure")})}, 2),
        database("a.dbc", {message("Lights", 0x100, false, {signal("Left")})}),
        database("b.dbc", {message("Lamps", 0x100, false, {signal("Left")})}),
    };
    const auto decoded = decode(write(two_buses), databases);
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    const DataSet& d = *decoded;

    struct Expected {
        MessageKey key;
        const char* name;
        bool raw;
        const char* database;
        std::size_t frames;
        std::size_t signals;
    };
    // The frame counts add up to the eight frames of the log. For 0x300, bus 1 has the lines at
    // 1.3 and 1.6, and bus 2 those at 1.4 and 1.5; the longest on each has 12 bytes, hence 12
    // signals.
    const Expected expected[] = {
        {message_key(0x123, 1), "Engine", false, "powertrain.dbc", 1, 1},
        {message_key(0x123, 2), "Brakes", false, "chassis.dbc", 1, 1},
        {0x100, "Lights", false, "a.dbc", 1, 1},  // on every channel: no database is bound to it
        // Unknown in a log of two buses: one raw message per bus, bytes up to its longest frame.
        {message_key(0x300, 1), "0x300", true, "", 2, 12},
        {message_key(0x300, 2), "0x300", true, "", 2, 12},
        // Described only for another bus.
        {message_key(0x200, 2), "0x200", true, "", 1, 1},
    };
    // Equal sizes, together with the lookup of each row below, rule out extra entries such as one
    // for Lamps or a 0x300 shared by both buses.
    EXPECT_EQ(d.metadata.size(), std::size(expected));
    EXPECT_EQ(d.frames.size(), std::size(expected));
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        ASSERT_TRUE(d.metadata.contains(e.key));
        const MessageMetadata& m = d.metadata.at(e.key);
        EXPECT_EQ(m.name, e.name);
        EXPECT_EQ(m.raw, e.raw);
        EXPECT_EQ(m.database, e.database);
        EXPECT_EQ(m.channel, channel_of(e.key));
        EXPECT_EQ(m.id, identifier_of(e.key));
        EXPECT_EQ(m.signals.size(), e.signals);
        ASSERT_TRUE(d.frames.contains(e.key));
        EXPECT_EQ(d.frames.at(e.key).size(), e.frames);
        // The key of 0x100 carries no channel, so its frames have none to be checked against.
        if (channel_of(e.key)) {
            for (const CanFrame& f : d.frames.at(e.key)) EXPECT_EQ(f.channel, *channel_of(e.key));
        }
    }
    // Unknown identifiers are kept without a channel: 0x300 appears once although it is filed for
    // two buses, and 0x200 appears although powertrain.dbc describes it for bus 1.
    EXPECT_EQ(d.unknown_ids, (KeySet{0x300, 0x200}));

    // Each bus's long frame kept its own bytes.
    for (const std::uint8_t channel : {std::uint8_t{1}, std::uint8_t{2}}) {
        // The long frame is the later of the two on each bus, so it is the last in its sequence.
        const CanFrame& long_frame = d.frames.at(message_key(0x300, channel)).back();
        std::uint8_t scratch[in_frame_bytes];
        const auto bytes =
            frame_bytes(long_frame, payload_store(d, message_key(0x300, channel)), scratch);
        ASSERT_EQ(bytes.size(), 12u);
        // The log is in base hex, so the data text 21 is 0x21 and the final 12 is 0x12, while the
        // length 12 before the data is decimal. The buses carry different bytes, so a mixed-up
        // payload store would show.
        EXPECT_EQ(bytes[0], channel == 1 ? 0x21 : 0x01);
        EXPECT_EQ(bytes[11], channel == 1 ? 0x32 : 0x12);
    }

    // One note, for 0x100. The two descriptions of 0x123 belong to different channels and do not
    // compete.
    ASSERT_EQ(d.notes.size(), 1u);
    EXPECT_EQ(d.notes[0], "0x100: described by a.dbc and b.dbc; a.dbc, loaded first, is used");
}

TEST_F(DatabasesTest, NoDatabaseDescribesEveryIdentifierByItsBytes) {
    const std::string one_bus =
        "date Tue Mar 14 09:12:40.123 pm 2023\n"
        "base hex  timestamps absolute\n"
        "   1.0 1  123  Rx d 2 01 02\n"
        "   1.1 1  18FEF100x  Rx d 8 01 02 03 04 05 06 07 08\n";
    const auto decoded = decode(write(one_bus), Databases{});
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    const DataSet& d = *decoded;
    // One bus: filed under the identifier alone.
    ASSERT_TRUE(d.metadata.contains(0x123));
    // The x suffix marks an extended identifier, which the key records in its top bit: 0x18FEF100
    // with 0x80000000 set is 0x98FEF100. The raw name below shows that bit too.
    ASSERT_TRUE(d.metadata.contains(0x98FEF100u));
    const MessageMetadata& extended = d.metadata.at(0x98FEF100u);
    EXPECT_TRUE(extended.raw);
    EXPECT_EQ(extended.name, "0x98FEF100");
    ASSERT_EQ(extended.signals.size(), 8u);
    // A raw message has one 8-bit signal per byte, so the eighth starts at bit 7 * 8 = 56.
    EXPECT_EQ(extended.signals[7].signal.start_bit, 56u);
    EXPECT_EQ(extended.signals[7].signal.size, 8u);
    EXPECT_EQ(d.unknown_ids, (KeySet{0x123, 0x98FEF100u}));
    EXPECT_TRUE(d.notes.empty());
}

}  // namespace
}  // namespace trovo
