#include <trovoplotter/core/app/command_line.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trovoplotter {
namespace {

support::Result<CommandLine> parse(std::vector<std::string_view> arguments) {
    arguments.insert(arguments.begin(), "trovoplotter");
    return parse_command_line(arguments);
}

TEST(CommandLine, PositionalArgumentsAndInterfaceInAnyOrder) {
    struct Case {
        std::vector<std::string_view> arguments;
        std::vector<std::string> positional;
        std::optional<std::string> interface;
    };
    const Case cases[] = {
        {{}, {}, std::nullopt},
        {{"a.dbc", "b.asc", "c.asc"}, {"a.dbc", "b.asc", "c.asc"}, std::nullopt},
        {{"-c", "vcan0", "a.dbc", "b.asc"}, {"a.dbc", "b.asc"}, "vcan0"},
        {{"a.dbc", "--can", "can1"}, {"a.dbc"}, "can1"},
        // The word after the option is the interface even when it looks like an option.
        {{"-c", "--can", "a.dbc"}, {"a.dbc"}, "--can"},
        {{"--can", "-x"}, {}, "-x"},
        // The last option wins; one in last place clears the name.
        {{"-c", "can0", "--can", "can1"}, {}, "can1"},
        {{"a.dbc", "-c"}, {"a.dbc"}, std::nullopt},
        {{"-c", "vcan0", "a.dbc", "-c"}, {"a.dbc"}, std::nullopt},
        // After "--" every word is a file name, even one that looks like an option.
        {{"--", "-c", "--help"}, {"-c", "--help"}, std::nullopt},
        {{"-c", "can0", "--", "--", "a.dbc"}, {"--", "a.dbc"}, "can0"},
        {{"--default-attributes", "a.dbc"}, {"a.dbc"}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto line = parse(c.arguments);
        ASSERT_TRUE(line.ok());
        EXPECT_EQ(line->positional, c.positional);
        EXPECT_EQ(line->interface, c.interface);
        EXPECT_FALSE(line->help);
        EXPECT_FALSE(line->version);
    }
}

TEST(CommandLine, WordThatLooksLikeAnOptionButIsNoneIsAUsageError) {
    // A mistyped option is never taken for a file name.
    const std::vector<std::vector<std::string_view>> cases = {
        {"--version2", "x.dbc", "y.asc"}, {"a.dbc", "-x"}, {"-"}, {"-C", "can0"}, {"a.dbc", "--default-attribute"},
    };
    for (const auto& arguments : cases) {
        const auto line = parse(arguments);
        ASSERT_FALSE(line.ok()) << arguments.front();
        EXPECT_NE(line.error().find("unknown option '"), std::string::npos) << line.error();
    }
    EXPECT_NE(parse({"a.dbc", "--version2"}).error().find("'--version2'"), std::string::npos);
}

TEST(CommandLine, DecodeChoiceFlags) {
    EXPECT_FALSE(parse({"a.dbc"})->default_attributes);
    EXPECT_TRUE(parse({"a.dbc", "b.asc", "--default-attributes"})->default_attributes);
    EXPECT_FALSE(parse({"--", "--default-attributes"})->default_attributes);
    EXPECT_FALSE(parse({"a.dbc"})->j1939);
    EXPECT_TRUE(parse({"--j1939", "a.dbc", "b.asc"})->j1939);
    EXPECT_FALSE(parse({"--", "--j1939"})->j1939);
    EXPECT_FALSE(parse({"a.dbc"})->no_cache);
    EXPECT_TRUE(parse({"b.asc", "--no-cache"})->no_cache);
}

TEST(CommandLine, HelpAndVersionFlags) {
    EXPECT_TRUE(parse({"-h"})->help);
    EXPECT_TRUE(parse({"a.dbc", "--help"})->help);
    EXPECT_TRUE(parse({"--version"})->version);
    // As an interface name they are just names.
    const auto line = parse({"-c", "--help"});
    EXPECT_FALSE(line->help);
    EXPECT_EQ(line->interface, "--help");
}

TEST(CommandLine, ArgumentThatIsNotUtf8IsRejectedWithItsPosition) {
    const auto line = parse({"a.dbc", "b\xFF.asc"});
    ASSERT_FALSE(line.ok());
    EXPECT_NE(line.error().find("argument 2"), std::string::npos) << line.error();
    EXPECT_NE(line.error().find("not valid UTF-8"), std::string::npos) << line.error();
    // Even as an interface name, and even after an option that would take it.
    EXPECT_FALSE(parse({"-c", "\xC3"}).ok());
    // The program name is not checked.
    const std::vector<std::string_view> odd_program = {"\xFF", "a.dbc"};
    EXPECT_TRUE(parse_command_line(odd_program).ok());
}

}  // namespace
}  // namespace trovoplotter
