/*
 * Checks how build_message_metadata turns a parsed DBC and a message key into metadata. Its result
 * has three outcomes: an error, success without a value when no message fits the key, and success
 * with the metadata, so the tests ask for ok, then for a value, before they look inside. They work
 * on their own copy from small_database and change its messages, attributes or value descriptions
 * first. Several of them reach the attribute defaults by position: Frequency, tv_shift, tv_scale
 * and tv_decimal_places, in that order.
 */
#include <libtrovo/message_metadata.hpp>

#include "test_dbc.hpp"

#include <gtest/gtest.h>

namespace trovo {
namespace {

using namespace testing_dbc;

// No attribute is set for a single message or signal here, so frequency, shift, scale and decimal
// places are those of the defaults, the same for both signals.
TEST(MessageMetadata, CopiesSignalsAndDefaults) {
    const dbc::Database db = small_database();
    const auto result = build_message_metadata(db, 291);
    ASSERT_TRUE(result.ok()) << result.error();
    ASSERT_TRUE(result->has_value());
    const MessageMetadata& m = **result;
    EXPECT_EQ(m.id, 291u);
    EXPECT_EQ(m.frequency, 100);
    ASSERT_EQ(m.signals.size(), 2u);
    EXPECT_EQ(m.signals[0].name, "Speed");
    EXPECT_EQ(m.signals[0].unit, "km/h");
    EXPECT_EQ(m.signals[0].signal.name, "Speed");
    EXPECT_EQ(m.signals[1].name, "Temp");
    for (const SignalMetadata& s : m.signals) {
        EXPECT_EQ(s.shift, 1);
        EXPECT_EQ(s.scale, 2);
        EXPECT_EQ(s.decimal_places, 2);
    }
}

TEST(MessageMetadata, KeyMatching) {
    dbc::Database db = small_database();
    // The same number as the standard message already there, but extended. Only bit 31 of the key
    // tells the two apart: 291 is 0x123 and the extended one is 0x80000123.
    db.messages.push_back(message("Ext291", 291, true, {}));
    struct Case {
        std::uint32_t key;
        const char* expected;  // message found by its first signal's name, or "" for none
    };
    const Case cases[] = {
        {291, "Speed"},                  // standard id equals the key
        {0x1234, ""},                    // extended message needs bit 31 in the key
        {0x80001234u, "Door"},
        {0x80000000u | 291u, "<empty>"},  // the extended 291, which has no signals
        {292, ""},
    };
    for (const Case& c : cases) {
        const auto result = build_message_metadata(db, c.key);
        ASSERT_TRUE(result.ok()) << result.error();
        // A message without signals and no message at all must not look alike, so the first gets a
        // text of its own.
        const std::string found = !result->has_value()               ? ""
                                  : (*result)->signals.empty()        ? "<empty>"
                                                                      : (*result)->signals[0].name;
        EXPECT_EQ(found, c.expected) << "key " << c.key;
    }
}

TEST(MessageMetadata, FirstOfTwoMessagesWithTheSameId) {
    dbc::Database db = small_database();
    // Appended behind the first message with this id, so the order in the database decides and the
    // signal "Other" must not appear.
    db.messages.push_back(message("Engine2", 291, false, {signal("Other")}));
    const auto result = build_message_metadata(db, 291);
    ASSERT_TRUE(result.ok() && result->has_value());
    EXPECT_EQ((*result)->signals[0].name, "Speed");
}

TEST(MessageMetadata, AttributeValuesThatApply) {
    dbc::Database db = small_database();
    // Values for a message or signal override the defaults only if name, id and signal fit. The
    // table mixes such entries with ones that must have no effect, so each expectation below also
    // shows what was ignored.
    db.attribute_values = {
        signal_value("tv_decimal_places", 291, "Speed", std::uint64_t{3}),
        signal_value("tv_decimal_places", 291, "Speed", std::uint64_t{9}),  // only the first counts
        signal_value("tv_decimal_places", 999, "Temp", std::uint64_t{7}),   // another message
        signal_value("tv_shift", 291, "Temp", std::uint64_t{40}),           // never per signal
        signal_value("tv_scale", 291, "Temp", std::uint64_t{40}),
        message_value("Frequency", 291, std::uint64_t{70000}),              // truncated to 16 bits
        message_value("Frequency", 0x80001234u, std::uint64_t{10}),         // written with bit 31
    };
    db.attribute_defaults[1].value = std::uint64_t{65536 + 5};  // tv_shift, truncated

    const auto engine = build_message_metadata(db, 291);
    ASSERT_TRUE(engine.ok() && engine->has_value());
    // 70000 does not fit in 16 bits: 70000 - 65536 = 4464. In the same way the shift default 65541
    // becomes 5 below.
    EXPECT_EQ((*engine)->frequency, 4464);
    EXPECT_EQ((*engine)->signals[0].decimal_places, 3);
    // Still the default, because the value 7 for a signal of this name belongs to message 999.
    EXPECT_EQ((*engine)->signals[1].decimal_places, 2);
    EXPECT_EQ((*engine)->signals[1].shift, 5);
    EXPECT_EQ((*engine)->signals[1].scale, 2);

    const auto body = build_message_metadata(db, 0x80001234u);
    ASSERT_TRUE(body.ok() && body->has_value());
    EXPECT_EQ((*body)->frequency, 10);
}

TEST(MessageMetadata, NameAndTheValueNamesOfEachSignal) {
    dbc::Database db = small_database();
    // Has a signal of the same name as the standard message 291, so descriptions matched by signal
    // name and the low bits of the id would end up at the wrong message.
    db.messages.push_back(message("Ext291", 291, true, {signal("Speed")}));
    const auto described = [](std::uint32_t id, const char* signal_name, std::vector<dbc::ValueDescription> d) {
        dbc::ValueDescriptions v;
        v.message_id = id;
        v.signal = signal_name;
        v.descriptions = std::move(d);
        return v;
    };
    // An entry for an environment variable that shares its name with a signal. It is put first in
    // the list, so it would win if only names were compared.
    dbc::ValueDescriptions of_variable;
    of_variable.for_environment_variable = true;
    of_variable.environment_variable = "Temp";
    of_variable.descriptions = {{9, "variable"}};
    db.value_descriptions = {
        of_variable,
        described(0x80000000u | 291u, "Speed", {{5, "extended"}}),  // the extended 291
        described(291, "Temp", {{0, "Cold"}, {1, "Warm"}}),
        described(291, "Temp", {{0, "second entry"}}),  // only the first counts
    };
    const auto engine = build_message_metadata(db, 291);
    ASSERT_TRUE(engine.ok() && engine->has_value());
    EXPECT_EQ((*engine)->name, "Engine");
    // The only descriptions for "Speed" belong to the extended message and must not leak into the
    // standard one.
    EXPECT_TRUE((*engine)->signals[0].value_descriptions.empty());
    ASSERT_EQ((*engine)->signals[1].value_descriptions.size(), 2u);
    EXPECT_EQ((*engine)->signals[1].value_descriptions[1].value, 1);
    EXPECT_EQ((*engine)->signals[1].value_descriptions[1].text, "Warm");

    const auto extended = build_message_metadata(db, 0x80000000u | 291u);
    ASSERT_TRUE(extended.ok() && extended->has_value());
    EXPECT_EQ((*extended)->name, "Ext291");
    ASSERT_EQ((*extended)->signals[0].value_descriptions.size(), 1u);
    EXPECT_EQ((*extended)->signals[0].value_descriptions[0].text, "extended");
}

TEST(MessageMetadata, Failures) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*change)(dbc::Database&);
        std::uint32_t key;
        const char* message;
    };
    // Key 777 is used where a broken default must be reported although no message has that key:
    // the defaults are checked before the message is looked up. A signed 2 or the text "3" is
    // refused as well, since the stored type counts and not whether the value could be converted.
    const Case cases[] = {
        {"Frequency default signed", [](dbc::Database& db) { db.attribute_defaults[0].value = std::int64_t{-1}; },
         777, "Bad Frequency value type, expected Uint."},
        {"tv_shift default float", [](dbc::Database& db) { db.attribute_defaults[1].value = 1.5; },
         777, "Bad tv_shift value type, expected Uint."},
        {"tv_scale default string", [](dbc::Database& db) { db.attribute_defaults[2].value = std::string("x"); },
         291, "Bad tv_scale value type, expected Uint."},
        {"tv_decimal_places default signed",
         [](dbc::Database& db) { db.attribute_defaults[3].value = std::int64_t{2}; }, 291,
         "Bad tv_decimal_places value type, expected Uint."},
        {"own Frequency float",
         [](dbc::Database& db) { db.attribute_values.push_back(message_value("Frequency", 291, 2.5)); }, 291,
         "Bad Frequency value type, expected Uint."},
        {"own tv_decimal_places string",
         [](dbc::Database& db) {
             db.attribute_values.push_back(signal_value("tv_decimal_places", 291, "Temp", std::string("3")));
         },
         291, "Bad tv_decimal_places value type, expected Uint."},
        {"missing tv_scale default",
         [](dbc::Database& db) { db.attribute_defaults.erase(db.attribute_defaults.begin() + 2); }, 777,
         "The DBC has no default value for attribute \"tv_scale\" (BA_DEF_DEF_); decoding needs "
         "Frequency, tv_shift, tv_scale and tv_decimal_places."},
        {"default names are exact",
         [](dbc::Database& db) { db.attribute_defaults[0].name = "frequency"; }, 291,
         "The DBC has no default value for attribute \"Frequency\" (BA_DEF_DEF_); decoding needs "
         "Frequency, tv_shift, tv_scale and tv_decimal_places."},
    };
    for (const Case& c : cases) {
        // A new database for each case, so that one broken attribute does not hide the next.
        dbc::Database db = small_database();
        c.change(db);
        const auto result = build_message_metadata(db, c.key);
        ASSERT_FALSE(result.ok()) << c.what;
        EXPECT_EQ(result.error(), c.message) << c.what;
    }
}

TEST(MessageMetadata, BuiltInsStandInForMissingDefaultsOnlyWhenAskedFor) {
    dbc::Database db = small_database();
    db.attribute_defaults.clear();
    // Without the third argument a missing default is an error, so built-ins have to be asked for.
    EXPECT_FALSE(build_message_metadata(db, 291).ok());
    const auto built = build_message_metadata(db, 291, MissingAttributes::UseBuiltIns);
    ASSERT_TRUE(built.ok() && built->has_value()) << (built.ok() ? "" : built.error());
    // The built-ins are neutral: frequency 0, shift 0, scale 1 and no decimal places.
    EXPECT_EQ((*built)->frequency, 0);
    EXPECT_EQ((*built)->signals.at(0).shift, 0);
    EXPECT_EQ((*built)->signals.at(0).scale, 1);
    EXPECT_EQ((*built)->signals.at(0).decimal_places, 0);

    // A default that is there keeps its value; one of the wrong type still fails.
    db.attribute_defaults.push_back({"tv_scale", std::uint64_t{7}, false});
    // Now tv_scale is there and the other three are missing, so a default from the file and
    // built-ins are used side by side.
    const auto kept = build_message_metadata(db, 291, MissingAttributes::UseBuiltIns);
    ASSERT_TRUE(kept.ok() && kept->has_value());
    EXPECT_EQ((*kept)->signals.at(0).scale, 7);
    // A built-in replaces only what is absent. This default exists with the wrong type, so it
    // fails just as it would without built-ins.
    db.attribute_defaults.push_back({"Frequency", 2.5, false});
    const auto mistyped = build_message_metadata(db, 291, MissingAttributes::UseBuiltIns);
    ASSERT_FALSE(mistyped.ok());
    EXPECT_EQ(mistyped.error(), "Bad Frequency value type, expected Uint.");
}

// A second default of the same name is not looked at, so its wrong type does no harm behind a good
// one. Put in front, it is the one that counts, and even 1.0 fails because it is a floating-point
// value.
TEST(MessageMetadata, FirstDefaultOfANameIsTheOneChecked) {
    dbc::Database db = small_database();
    db.attribute_defaults.push_back({"Frequency", std::string("late"), false});
    EXPECT_TRUE(build_message_metadata(db, 291).ok());
    db.attribute_defaults.insert(db.attribute_defaults.begin(), {"Frequency", 1.0, false});
    EXPECT_FALSE(build_message_metadata(db, 291).ok());
}

}  // namespace
}  // namespace trovo
