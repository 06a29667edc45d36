// Conversion blocks: type, count of values, then the values as doubles after the two range fields.
#include "mf4_conversion.hpp"

#include <algorithm>
#include <cmath>

namespace trovo::mf4 {

namespace {

// Reads a conversion block once into a kind and a list of doubles, so that converting a raw value
// later takes only a switch and a little arithmetic. read checks the count of values against both
// the block's size and the needs of its type; apply indexes the values on the strength of those
// checks and makes none of its own. A new kind therefore needs its count check in read as well as
// its branch in apply.
constexpr std::uint8_t cc_identity = 0, cc_linear = 1, cc_rational = 2, cc_interpolated = 4,
                       cc_nearest = 5, cc_ranges = 6;
constexpr std::size_t values_at =
    24;  // type, precision, flags, ref count, value count, range min/max

}  // namespace

Conversion Conversion::linear(double offset, double factor) {
    Conversion c;
    c.kind_ = Kind::Linear;
    c.values_ = {offset, factor};
    return c;
}

support::Result<Conversion> Conversion::read(const File& file, std::uint64_t offset) {
    Conversion c;
    if (offset == 0) return c;
    auto b = file.block(offset, "CC");
    if (!b) return support::fail(b.error());
    const auto type = b->value<std::uint8_t>(0);
    const auto count = b->value<std::uint16_t>(6);
    // The loop below reads the values without further checks and depends on this test. The count
    // has 16 bits, so the sum cannot overflow.
    if (values_at + std::size_t{count} * 8 > b->data.size()) {
        return support::fail(where("CC", offset) + " claims " + std::to_string(count) +
                             " values, more than it holds");
    }
    c.values_.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        c.values_[i] = field<double>(b->data.data() + values_at + 8 * i);
    // n is the least count a type can work with; pairs also demands an even one, since the tables
    // store key and value in turn.
    const auto needs = [&](std::size_t n, bool pairs) -> std::optional<std::string> {
        if (count < n || (pairs && count % 2 != 0)) {
            return where("CC", offset) + " of type " + std::to_string(type) + " has " +
                   std::to_string(count) + " values, too few for its type";
        }
        return std::nullopt;
    };
    std::optional<std::string> bad;
    switch (type) {
        case cc_identity: c.kind_ = Kind::Identity; break;
        case cc_linear:
            bad = needs(2, false);
            c.kind_ = Kind::Linear;
            // Offset 0 and factor 1 change nothing, so identity() holds for such a block too.
            if (!bad && c.values_[0] == 0.0 && c.values_[1] == 1.0) c.kind_ = Kind::Identity;
            break;
        case cc_rational:
            bad = needs(6, false);
            c.kind_ = Kind::Rational;
            break;
        case cc_interpolated:
        case cc_nearest:
            bad = needs(2, true);
            c.kind_ = type == cc_interpolated ? Kind::Interpolated : Kind::Nearest;
            break;
        case cc_ranges:
            bad = needs(1, false);
            // Whole triples and one default make 1, 4, 7 and so on. With 7 values apply finds n =
            // 2 ranges and the default at index 6.
            if (!bad && count % 3 != 1)
                bad = where("CC", offset) + " of value ranges has " + std::to_string(count) +
                      " values";
            c.kind_ = Kind::Ranges;
            break;
        default:
            // Text results and formulas give nothing a frame field could use: keep the raw value.
            c.kind_ = Kind::Identity;
            c.values_.clear();
            break;
    }
    if (bad) return support::fail(*bad);
    return c;
}

double Conversion::apply(double x) const {
    const std::vector<double>& v = values_;
    switch (kind_) {
        case Kind::Identity: return x;
        case Kind::Linear: return v[0] + v[1] * x;
        case Kind::Rational: {
            const double denominator = v[3] * x * x + v[4] * x + v[5];
            // A zero denominator gives 0 instead of an infinity or NaN.
            return denominator == 0.0 ? 0.0 : (v[0] * x * x + v[1] * x + v[2]) / denominator;
        }
        case Kind::Interpolated:
        case Kind::Nearest: {
            // Pairs of key and value, keys ascending: outside them the first or last value holds.
            const std::size_t n = v.size() / 2;
            if (x <= v[0]) return v[1];
            if (x >= v[2 * (n - 1)]) return v[2 * n - 1];
            // Finds the first key not below x, so that x lies between keys i - 1 and i. With the
            // pairs (0, 10) and (10, 20), x = 4 gives 10 + 10 * 4 / 10 = 14 interpolated and 10 as
            // nearest; x = 5 is a tie, which goes to the lower key.
            std::size_t i = 1;
            while (i < n && v[2 * i] < x) ++i;
            const double k0 = v[2 * (i - 1)], k1 = v[2 * i];
            if (x == k1) return v[2 * i + 1];
            if (kind_ == Kind::Interpolated)
                return v[2 * i - 1] + (v[2 * i + 1] - v[2 * i - 1]) * (x - k0) / (k1 - k0);
            return x - k0 <= k1 - x ? v[2 * i - 1] : v[2 * i + 1];
        }
        case Kind::Ranges: {
            // Triples of lower bound, upper bound and value, then the default value.
            const std::size_t n = v.size() / 3;
            for (std::size_t i = 0; i < n; ++i) {
                // Both bounds belong to the range and the first match wins, so a value on a shared
                // bound takes the earlier range.
                if (x >= v[3 * i] && x <= v[3 * i + 1]) return v[3 * i + 2];
            }
            return v.back();
        }
    }
    return x;
}

}  // namespace trovo::mf4
