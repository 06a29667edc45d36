// Value names: found for exactly the values a series holds, whatever the factor and offset.
#include <trovoplotter/core/testing/model_fixture.hpp>

#include <trovoplotter/core/series/signal.hpp>
#include <trovoplotter/core/series/value_names.hpp>

#include <gtest/gtest.h>

#include <string>

namespace trovoplotter {
namespace {

using testing::add_message;
using testing::payload;

// Two tests cover the name lookup. The first sends each one-byte raw value through a message,
// computes the series and looks up every point in the names that series carries. The second skips
// the series and gives value_names_of a short unsorted list with a repeated value, then probes the
// table at, between and beyond its entries.
constexpr std::uint32_t key = 0x400;

TEST(ValueNames, EveryPointOfASeriesFindsTheNameOfItsRawValue) {
    struct Case {
        double factor, offset;
        dbc::ValueType type;
    } const cases[] = {
        {1, 0, dbc::ValueType::Unsigned},
        {0.1, -40, dbc::ValueType::Unsigned},  // products that are not exact
        {0.3, 0.7, dbc::ValueType::Signed},
        {1e-3, 0, dbc::ValueType::Signed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.factor << ", " << c.offset);
        trovo::DataSet set;
        std::vector<std::pair<double, std::uint64_t>> frames;
        std::vector<dbc::ValueDescription> described;
        for (int raw = 0; raw < 256; ++raw) {
            frames.push_back({raw * 0.01, payload({static_cast<std::uint8_t>(raw)})});
            // The payload holds the bit pattern, while a description holds the number it stands
            // for: byte 200 read as signed is 200 - 256 = -56. The text keeps the byte, so point
            // 200 must find "name 200" for both types.
            const std::int64_t value = c.type == dbc::ValueType::Signed && raw > 127 ? raw - 256 : raw;
            described.push_back({value, "name " + std::to_string(raw)});
        }
        add_message(set, key, {{"State", "", 0, 8, dbc::ByteOrder::LittleEndian, c.type, c.factor, c.offset}}, frames);
        set.metadata[key].name = "Diagnostics";
        set.metadata[key].signals[0].value_descriptions = described;
        const auto series = compute_signal(set, NodeId::signal(key, 0));
        ASSERT_TRUE(series.has_value());
        EXPECT_EQ(series->message, "Diagnostics");
        ASSERT_EQ(series->points.size(), 256u);
        // Frames were added in byte order with rising times, so the position of a point is also
        // its byte. The size check above must stop the test first, or this indexing could run past
        // the end.
        for (std::size_t raw = 0; raw < 256; ++raw) {
            const std::string* name = find_value_name(series->value_names, series->points[raw].value);
            ASSERT_NE(name, nullptr) << raw;
            EXPECT_EQ(*name, "name " + std::to_string(raw));
        }
        // The frame delay has no value names.
        EXPECT_TRUE(compute_delay_signal(set, NodeId::signal(key, 0))->value_names.empty());
    }
}

TEST(ValueNames, SortedByValueFirstNameOfAValueKeptAndOnlyExactValuesNamed) {
    dbc::Signal signal;
    // The value 3 comes twice, with another entry between, so the duplicates become neighbours
    // only through sorting.
    const std::vector<dbc::ValueDescription> raw_names = {{3, "three"}, {1, "one"}, {3, "again three"}, {-2, "minus two"}};
    const std::vector<ValueName> names = value_names_of(signal, raw_names);
    EXPECT_EQ(names, (std::vector<ValueName>{{-2, "minus two"}, {1, "one"}, {3, "three"}}));
    struct Case {
        double value;
        const char* name;  // nullptr: none
    } const cases[] = {{-2, "minus two"}, {1, "one"}, {3, "three"}, {2, nullptr}, {1.0000000001, nullptr}, {4, nullptr}, {-3, nullptr}};
    // 4 lies past the last entry and -3 before the first, which exercises both ends of the search.
    for (const Case& c : cases) {
        const std::string* found = find_value_name(names, c.value);
        if (c.name == nullptr) {
            EXPECT_EQ(found, nullptr) << c.value;
        } else {
            ASSERT_NE(found, nullptr) << c.value;
            EXPECT_EQ(*found, c.name);
        }
    }
    EXPECT_EQ(find_value_name({}, 1.0), nullptr);
}

}  // namespace
}  // namespace trovoplotter
