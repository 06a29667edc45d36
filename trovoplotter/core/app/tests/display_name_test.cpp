/*
 * Runs a table of paths through display_name and dbc_display_name, which agree on plain files and
 * differ on paths ending in a dot entry or at the root.
 */
#include <trovoplotter/core/app/display_name.hpp>

#include <gtest/gtest.h>

#include <string>

namespace trovoplotter {
namespace {

// U+FFFD in UTF-8, expected once for each byte that is not valid UTF-8.
const std::string fffd = "\xEF\xBF\xBD";

TEST(DisplayName, ShowsTheFileNameOrTheWholePath) {
    struct Case {
        std::string path;
        std::string shown;     // in the file list
        std::string dbc_row;   // on the DBC row
    };
    // "/data/logs/" has an empty filename(), so the folder name must stand in.
    const Case cases[] = {
        {"/data/logs/run1.asc", "run1.asc", "run1.asc"},
        {"vehicle.dbc", "vehicle.dbc", "vehicle.dbc"},
        {"/data/logs/", "logs", "logs"},
        {"/data/logs/.", "/data/logs/.", ""},
        {"/data/logs/..", "/data/logs/..", ""},
        {"..", "..", ""},
        {"/", "/", ""},
        {"/data/caf\xE9.asc", "caf" + fffd + ".asc", "caf" + fffd + ".asc"},  // Latin-1 bytes
        {"/bad\xFF/..", "/bad" + fffd + "/..", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(display_name(c.path), c.shown) << c.path;
        EXPECT_EQ(dbc_display_name(c.path), c.dbc_row) << c.path;
    }
}

}  // namespace
}  // namespace trovoplotter
