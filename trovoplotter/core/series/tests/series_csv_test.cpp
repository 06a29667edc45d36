// The CSV of series: quoting, the names of value and delay series, and the lines written.
#include <trovoplotter/core/series/series_csv.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace trovoplotter {
namespace {

TEST(SeriesCsv, FieldsAreQuotedOnlyWhenNeeded) {
    struct Case {
        const char* text;
        const char* field;
    } const cases[] = {
        {"Engine.Rpm:dt", "Engine.Rpm:dt"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
    };
    for (const Case& c : cases) EXPECT_EQ(csv_field(c.text), c.field) << c.text;
}

TEST(SeriesCsv, SeriesAreNamedAsTrovoExportNamesThem) {
    const NodeId node = NodeId::signal(0x123, 4);
    SignalSeries values;
    values.name = "Speed";
    values.message = "VehicleSpeed";
    values.key = SeriesKey::values_of(node);
    SignalSeries delay = values;
    delay.name = "Speed \u0394t";
    delay.key = SeriesKey::delay_of(node);
    EXPECT_EQ(csv_series_name(values), "VehicleSpeed.Speed");
    EXPECT_EQ(csv_series_name(delay), "VehicleSpeed.Speed:dt");
}

std::string written(const std::vector<CsvSeries>& series) {
    std::FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    if (!file) return {};
    EXPECT_TRUE(write_series_csv(file, series));
    std::rewind(file);
    std::string text;
    char buffer[256];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    std::fclose(file);
    return text;
}

TEST(SeriesCsv, OneLinePerPointSeriesAfterSeriesWithShortestNumbers) {
    const std::vector<SeriesPoint> a = {{0.1, -30}, {0.3, 0.1 + 0.2}};
    const std::vector<SeriesPoint> b = {{1e-7, 1e300}};
    EXPECT_EQ(written({{"A.x", a}, {"\"B,y\"", b}, {"C.z", {}}}),
              "signal,time,value\n"
              "A.x,0.1,-30\n"
              "A.x,0.3,0.30000000000000004\n"
              "\"B,y\",1e-07,1e+300\n");
    EXPECT_EQ(written({}), "signal,time,value\n");
}

TEST(SeriesCsv, AFailedWriteIsReported) {
    std::FILE* full = std::fopen("/dev/full", "w");
    if (!full) GTEST_SKIP() << "no /dev/full";
    const std::vector<SeriesPoint> points = {{0.1, 1}};
    EXPECT_FALSE(write_series_csv(full, std::vector<CsvSeries>{{"A.x", points}}));
    std::fclose(full);
}

}  // namespace
}  // namespace trovoplotter
