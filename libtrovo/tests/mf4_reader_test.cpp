// The MF4 reader on small files put together block by block: record ids of every size among
// other buses' records, data split over lists of blocks, VLSD entries before or after their
// records across runs, conversions, and damage that must fail naming the block.
#include "mf4/mf4_reader.hpp"
#include "mf4/mf4_conversion.hpp"

#include "collected_reports.hpp"
#include "mf4_builder.hpp"
#include "test_dbc.hpp"
#include "text_fields.hpp"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cmath>
#include <string>
#include <vector>

namespace trovo {
namespace {

using namespace mf4_testing;

// Each test gets a fresh fixture, so reports_ starts empty, but it keeps collecting over several
// decodes within one test.
class Mf4Reader : public ::testing::Test {
protected:
    Mf4Reader() {
        options_.missing_attributes = MissingAttributes::UseBuiltIns;
        options_.reports = &reports_;
    }
    support::Result<DataSet> decode(const std::string& bytes, std::size_t threads = 3) {
        return mf4::decode(bytes, threads, db_, options_);
    }
    // Frames come grouped by key, so they are merged and ordered by time to line up with the order
    // in which a test wrote them. The sort is not stable: tests that index the result give each
    // record its own time.
    static std::vector<CanFrame> all_frames(const DataSet& data) {
        std::vector<CanFrame> out;
        for (const auto& [key, frames] : data.frames)
            out.insert(out.end(), frames.begin(), frames.end());
        std::sort(out.begin(), out.end(),
                  [](const CanFrame& a, const CanFrame& b) { return a.time < b.time; });
        return out;
    }

    dbc::Database db_ = testing_dbc::small_database();
    testing_reports::CollectedReports reports_;
    DecodeOptions options_;
};

std::string deflated(const std::string& data) {
    // compressBound gives the largest size the output can need. compress2 then replaces length
    // with the size really used, and the string is cut to it.
    uLongf length = compressBound(static_cast<uLong>(data.size()));
    std::string out(length, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &length,
              reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()), 6);
    out.resize(length);
    return out;
}

// Fields of a DZ block: the type of the block that was compressed, the method, a parameter, then
// the original size at byte 8 and the stored size at byte 16, followed by the stream. The sizes
// come from the strings passed in, so a false claim has to be patched in afterwards.
std::string dz_fields(std::uint8_t zip, const std::string& original, const std::string& stored) {
    std::string d = "DT";
    put<std::uint8_t>(d, zip);
    put<std::uint8_t>(d, 0);
    put<std::uint32_t>(d, 0);
    put<std::uint64_t>(d, original.size());
    put<std::uint64_t>(d, stored.size());
    return d + stored;
}

// Unsorted records of 1, 2, 4 and 8-byte ids: the CAN group's frames, the other bus's records
// (same length, then longer) skipped by their length.
TEST_F(Mf4Reader, UnsortedRecordIdsOfEverySizeAmongOtherBuses) {
    for (const std::uint8_t id_size :
         {std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{4}, std::uint8_t{8}}) {
        SCOPED_TRACE(static_cast<int>(id_size));
        Mf4Builder b;
        // The LIN group has record id 9 and 30-byte records against 22 for CAN, so the walk must
        // use each group's own length to find the next id.
        const std::uint64_t other =
            b.channel_group(0, b.channel("LIN_Frame.ID", 0, 0, 0, 0, 8, 6), 9, 30);
        const std::uint64_t id = id_size == 1 ? 0x34 : 0x1234;  // a large one looked up apart
        const std::uint64_t can = b.can_group(other, id);
        std::string records;
        for (std::uint32_t i = 0; i < 50; ++i) {
            // Times are 1 ms apart. Identifiers cycle through 0x100 to 0x102 while the extended
            // flag alternates, so six different keys appear.
            records += record_id(id, id_size) +
                       can_record(1'000'000ull * i, 0x100 + i % 3, i % 2 == 1, 8, 7);
            // The filler equals the one-byte CAN id 0x34, so a walk that lands inside this record
            // would find false CAN records instead of stopping.
            records += record_id(9, id_size) +
                       std::string(30, static_cast<char>(0x34));  // looks like an id
        }
        b.first_data_group(b.data_group(0, can, b.add("DT", {}, records), id_size));
        const auto data = decode(b.bytes);
        ASSERT_TRUE(data.ok()) << data.error();
        const auto frames = all_frames(*data);
        ASSERT_EQ(frames.size(), 50u);
        for (std::uint32_t i = 0; i < 50; ++i) {
            EXPECT_NEAR(frames[i].time, 0.25 + 0.001 * i,
                        1e-9);  // the header's quarter second on top
            // The key also carries the extended flag, so 0x100 as a standard and as an extended
            // identifier stay apart.
            EXPECT_EQ(frames[i].id, message_key(0x100 + i % 3, i % 2 == 1));
            EXPECT_EQ(frames[i].dlc, 8);
            // The first payload byte sits in the lowest byte of data.
            EXPECT_EQ(frames[i].data & 0xFF, 7u);
        }
        // The start time keeps whole seconds, 1,600,000,000 since 1970; the quarter second is
        // found in the frame times instead.
        EXPECT_EQ(to_iso8601(data->start_time), "2020-09-13T12:26:40");
        EXPECT_TRUE(reports_.lines.empty());
    }
}

// The same records in every arrangement of data blocks, records cut across block ends.
TEST_F(Mf4Reader, DataInListsOfBlocksReadsAsOneStream) {
    std::string records;
    // The first data byte is the record's index modulo 256, which shows a lost, doubled or shifted
    // record at once.
    for (std::uint32_t i = 0; i < 3000; ++i)
        records += can_record(10'000ull * i, 0x200, false, 4, static_cast<std::uint8_t>(i));
    // Both cuts fall inside a record. The first, at byte 159, leaves 5 bytes of record 7, in the
    // middle of its time; the second, at byte 44013, splits record 2000 between DLC and
    // DataLength.
    const std::size_t cut1 = 7 * can_record_size + 5, cut2 = 2000 * can_record_size + 13;
    const std::string a = records.substr(0, cut1), m = records.substr(cut1, cut2 - cut1),
                      z = records.substr(cut2);
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing; each adds
        // its blocks and returns the offset that the data group links to.
        std::uint64_t (*data)(Mf4Builder&, const std::string&, const std::string&,
                              const std::string&);
    };
    const Case cases[] = {
        {"one DT", [](Mf4Builder& b, const std::string& x, const std::string& y,
                      const std::string& w) { return b.add("DT", {}, x + y + w); }},
        {"a DL of three DT",
         [](Mf4Builder& b, const std::string& x, const std::string& y, const std::string& w) {
             const std::uint64_t d1 = b.add("DT", {}, x), d2 = b.add("DT", {}, y),
                                 d3 = b.add("DT", {}, w);
             // The DL fields hold flags, then the block count from byte 4, then one offset per
             // block: here 0, 159 and 44013, where each part starts in the joined stream.
             std::string f(8, '\0');
             f[4] = 3;
             put<std::uint64_t>(f, 0);
             put<std::uint64_t>(f, x.size());
             put<std::uint64_t>(f, x.size() + y.size());
             // The first link is the next list, 0 for none; the data blocks follow in stream
             // order.
             return b.add("DL", {0, d1, d2, d3}, f);
         }},
        {"HL to a chain of DL, DT and DZ",
         [](Mf4Builder& b, const std::string& x, const std::string& y, const std::string& w) {
             // The last part is added first, because its list must exist before the list that
             // links to it. File order is therefore not stream order, and a reader has to follow
             // the links.
             const std::uint64_t d3 = b.add("DZ", {}, dz_fields(0, w, deflated(w)));
             std::string one(8, '\0');
             one[4] = 1;
             put<std::uint64_t>(one, 0);
             const std::uint64_t second = b.add("DL", {0, d3}, one);
             const std::uint64_t d1 = b.add("DT", {}, x),
                                 d2 = b.add("DZ", {}, dz_fields(0, y, deflated(y)));
             std::string two(8, '\0');
             two[4] = 2;
             put<std::uint64_t>(two, 0);
             put<std::uint64_t>(two, x.size());
             // Following this list gives x and y, then its next link leads to the list that holds
             // w.
             const std::uint64_t first = b.add("DL", {second, d1, d2}, two);
             return b.add("HL", {first}, std::string(8, '\0'));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mf4Builder b;
        const std::uint64_t cg = b.can_group(0, 0);
        // Id size 0 means records follow each other with no id between them.
        b.first_data_group(b.data_group(0, cg, c.data(b, a, m, z), 0));
        const auto data = decode(b.bytes);
        ASSERT_TRUE(data.ok()) << data.error();
        const auto frames = all_frames(*data);
        ASSERT_EQ(frames.size(), 3000u);
        for (std::uint32_t i = 0; i < 3000; ++i) {
            ASSERT_EQ(frames[i].data & 0xFF, i & 0xFF) << i;
            ASSERT_NEAR(frames[i].time, 0.25 + 1e-5 * i, 1e-9) << i;
        }
    }
}

// Data bytes in a VLSD group, its entry right before or right after each record, so many that
// every worker's run starts in the middle of the data and must pair them up alone.
TEST_F(Mf4Reader, VlsdEntriesBeforeOrAfterTheirRecordsAcrossRuns) {
    for (const bool entries_first : {true, false}) {
        SCOPED_TRACE(entries_first ? "entries first" : "records first");
        Mf4Builder b;
        // Flag 1 marks the VLSD group: record id 2, no channels and no set record length, since
        // each entry carries its own.
        const std::uint64_t vlsd = b.channel_group(0, 0, 2, 0, 1);
        // Type 1 makes this a variable-length channel whose data link names the VLSD group. The 8
        // bytes at offset 14 of the record then hold a position in that group's data rather than
        // the payload itself.
        std::uint64_t c = b.channel("CAN_DataFrame.DataBytes", 1, 0, 10, 0, 14, 64, 0, 0, vlsd);
        c = b.channel("CAN_DataFrame.DLC", 0, 0, 0, 0, 12, 4, c);
        c = b.channel("CAN_DataFrame.ID", 0, 0, 0, 0, 8, 29, c);
        c = b.channel("t", 2, 1, 0, 0, 0, 64, c, b.linear(0, 1e-9));
        const std::uint64_t can = b.channel_group(vlsd, c, 1, can_record_size, 2);
        std::string records;
        std::uint64_t offset = 0;
        const std::uint32_t count = 60000;  // about 2.4 MB: several runs
        for (std::uint32_t i = 0; i < count; ++i) {
            // Lengths run from 1 to 8, so entries differ in size and positions can't be worked out
            // from an index alone.
            const std::uint8_t length = static_cast<std::uint8_t>(1 + i % 8);
            std::string record;
            put<std::uint64_t>(record, 1000ull * i);
            put<std::uint32_t>(record, 0x300 + i % 5);
            put<std::uint8_t>(record, length);
            // The DataLength byte stays 0; this group has no channel that reads it.
            put<std::uint8_t>(record, 0);
            put<std::uint64_t>(record, offset);
            std::string entry = record_id(2, 1);
            put<std::uint32_t>(entry, length);
            for (std::uint8_t k = 0; k < length; ++k) entry += static_cast<char>(i + k);
            // Positions count the 4-byte length and the payload but not the record id. Lengths 1,
            // 2 and 3 start at 0, 5 and 11.
            offset += 4 + length;
            // The two orders put the entry on either side of its record, so a run boundary can
            // part a pair both ways.
            records +=
                entries_first ? entry + record_id(1, 1) + record : record_id(1, 1) + record + entry;
        }
        b.first_data_group(b.data_group(0, can, b.add("DT", {}, records), 1));
        // Runs cut the data at other places, before an entry or a record.
        for (const std::size_t threads :
             {std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{8}}) {
            SCOPED_TRACE(threads);
            const auto data = decode(b.bytes, threads);
            ASSERT_TRUE(data.ok()) << data.error();
            // The message is evaluated only when the check fails, so front() is called on a list
            // that has a line.
            EXPECT_TRUE(reports_.lines.empty()) << reports_.lines.front();
            const auto frames = all_frames(*data);
            ASSERT_EQ(frames.size(), count);
            for (std::uint32_t i = 0; i < count; ++i) {
                // Length, first byte and identifier repeat with periods 8, 256 and 5, so a payload
                // paired with a neighbouring record shows up here.
                ASSERT_EQ(frames[i].dlc, 1 + i % 8) << i;
                ASSERT_EQ(frames[i].data & 0xFF, i & 0xFF) << i;
                ASSERT_EQ(frames[i].id, 0x300 + i % 5) << i;
            }
        }
    }
}

// A record id of no group stops the walk: the frames before it stay, with a note.
TEST_F(Mf4Reader, RecordOfNoGroupKeepsTheFramesBefore) {
    Mf4Builder b;
    const std::uint64_t can = b.can_group(0, 1);
    std::string records;
    // Each record takes 1 id byte and 22 bytes of data, so ten of them end at byte 230, the
    // position the note must name.
    for (std::uint32_t i = 0; i < 10; ++i)
        records += record_id(1, 1) + can_record(i, 0x10, false, 1, 1);
    // No group has id 77. The bytes after it equal the CAN group's id 1, so a reader that carried
    // on from the next byte would count an extra frame.
    records += record_id(77, 1) + std::string(40, '\x01');
    b.first_data_group(b.data_group(0, can, b.add("DT", {}, records), 1));
    const auto data = decode(b.bytes);
    ASSERT_TRUE(data.ok()) << data.error();
    EXPECT_EQ(all_frames(*data).size(), 10u);
    ASSERT_EQ(reports_.lines.size(), 1u);
    EXPECT_NE(reports_.lines[0].find("a record of no channel group at byte 230"), std::string::npos)
        << reports_.lines[0];
    // The same line must reach both the caller's collector and the data set's own notes.
    EXPECT_EQ(data->notes, reports_.lines);
}

TEST_F(Mf4Reader, DamageFailsNamingTheBlock) {
    struct Case {
        const char* what;
        // Each case builds its file in a function, so a case needs no state from the others.
        std::string (*file)();
        const char* message;
    };
    const Case cases[] = {
        {"a data list that lists itself",
         [] {
             Mf4Builder b;
             std::string f(8, '\0');
             f[4] = 1;
             put<std::uint64_t>(f, 0);
             const std::uint64_t list = b.add("DL", {0, 0}, f);
             // Link 1 is the list's first data block. It can point at the list itself only once
             // the list's offset is known, hence the patch.
             b.set_link(list, 1, list);
             b.first_data_group(b.data_group(0, b.can_group(0, 0), list, 0));
             return b.bytes;
         },
         "linked to twice"},
        {"a Zstandard block of MDF 4.3",
         [] {
             Mf4Builder b;
             // The stored bytes are no real stream; the error has to come from the method number.
             const std::uint64_t dz =
                 b.add("DZ", {}, dz_fields(2, std::string(22, 'x'), std::string(10, 'y')));
             b.first_data_group(b.data_group(0, b.can_group(0, 0), dz, 0));
             return b.bytes;
         },
         "is compressed with Zstandard (method 2)"},
        {"a deflated block that claims a gigabyte",
         [] {
             Mf4Builder b;
             std::string fields = dz_fields(0, "", deflated(std::string(22, 'x')));
             const std::uint64_t huge = 1ull << 32;
             // Byte 8 of the fields is the original size. It now claims 2^32 bytes while the
             // stream really inflates to 22, and the message must quote the claim.
             std::memcpy(fields.data() + 8, &huge, 8);
             const std::uint64_t dz = b.add("DZ", {}, fields);
             b.first_data_group(b.data_group(0, b.can_group(0, 0), dz, 0));
             return b.bytes;
         },
         "claims to inflate to 4294967296 bytes"},
        {"a channel group of frames without time",
         [] {
             Mf4Builder b;
             // A lone identifier channel with no time master. The data link is 0, so the error
             // must come from the channels, without any record being read.
             const std::uint64_t cg =
                 b.channel_group(0, b.channel("CAN_DataFrame.ID", 0, 0, 0, 0, 8, 29), 0, 22);
             b.first_data_group(b.data_group(0, cg, 0, 0));
             return b.bytes;
         },
         "logs CAN frames without a time channel"},
        {"a channel beyond its record",
         [] {
             Mf4Builder b;
             // 29 bits from byte 20 end at bit 189, so they need 24 bytes of a 22-byte record. The
             // group has no time channel either, so this case also relies on the layout being
             // checked before the missing time.
             const std::uint64_t cg =
                 b.channel_group(0, b.channel("CAN_DataFrame.ID", 0, 0, 0, 0, 20, 29), 0, 22);
             b.first_data_group(b.data_group(0, cg, 0, 0));
             return b.bytes;
         },
         "lies beyond its record's 22 bytes"},
        {"a channel chain that loops",
         [] {
             Mf4Builder b;
             const std::uint64_t first = b.channel("t", 2, 1, 0, 0, 0, 64);
             // Link 0 of a channel is the next one in the chain, so this channel follows itself.
             b.set_link(first, 0, first);
             b.first_data_group(b.data_group(0, b.channel_group(0, first, 0, 22), 0, 0));
             return b.bytes;
         },
         "linked to twice: the file's links form a loop"},
        {"MDF 3",
         [] {
             Mf4Builder b;
             // Bytes 28 and 29 hold the version number, low byte first: 30 + 256 = 286, below the
             // 400s of MDF 4. The rest of the file stays valid, so the version alone must cause
             // the refusal.
             b.bytes[28] = static_cast<char>(30);
             b.bytes[29] = 1;
             return b.bytes;
         },
         "only MDF 4 is read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto data = decode(c.file());
        ASSERT_FALSE(data.ok());
        // Matching a part of the message leaves its other wording, such as a block's position,
        // free to change.
        EXPECT_NE(data.error().find(c.message), std::string::npos) << data.error();
    }
}

// Values are listed as the CC block stores them: key and value pairs for types 4 and 5, and for
// type 6 triples of lower limit, upper limit and result with the default at the end. Worked by
// hand, the rational case at x = 2 is (4 + 1) / 4 = 1.25, and type 5 at 14 picks key 15 over key
// 9, giving 64.
TEST(Mf4Conversion, NumbersOfEveryNumericType) {
    struct Case {
        const char* what;
        std::uint8_t type;
        std::vector<double> values;
        double raw, physical;
    };
    const Case cases[] = {
        {"linear", 1, {9, 0.5}, 4, 11},
        {"rational: (x^2 + 1) / (2x)", 2, {1, 0, 1, 0, 2, 0}, 2, 1.25},
        {"table with interpolation, between keys", 4, {0, 0, 10, 100}, 2.5, 25},
        {"table with interpolation, below the first key", 4, {0, 5, 10, 100}, -3, 5},
        {"table without interpolation, a key", 5, {8, 8, 9, 12, 15, 64}, 9, 12},
        {"table without interpolation, nearer the upper key", 5, {8, 8, 9, 12, 15, 64}, 14, 64},
        {"table without interpolation, above the last key", 5, {8, 8, 9, 12}, 30, 12},
        {"value ranges, inside one", 6, {0, 9, 1, 10, 19, 2, -1}, 12, 2},
        {"value ranges, the default", 6, {0, 9, 1, 10, 19, 2, -1}, 40, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mf4_testing::Mf4Builder b;
        std::string d;
        put<std::uint8_t>(d, c.type);
        put<std::uint8_t>(d, 0);
        put<std::uint16_t>(d, 0);
        put<std::uint16_t>(d, 0);
        // The value count tells the reader how many doubles follow, so it is taken from the list
        // itself.
        put<std::uint16_t>(d, static_cast<std::uint16_t>(c.values.size()));
        d.append(16, '\0');
        for (double v : c.values) put(d, v);
        const std::uint64_t at = b.add("CC", {0, 0, 0, 0}, d);
        // The File is a temporary and gone before apply runs, so the conversion must not depend on
        // that object once it has been read.
        const auto conversion = mf4::Conversion::read(mf4::File(b.bytes), at);
        ASSERT_TRUE(conversion.ok()) << conversion.error();
        EXPECT_DOUBLE_EQ(conversion->apply(c.raw), c.physical);
    }
}

}  // namespace
}  // namespace trovo
