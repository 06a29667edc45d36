// Value names by physical value.
#include <trovoplotter/core/series/value_names.hpp>

#include <algorithm>

namespace trovoplotter {

// Builds a table of names sorted by physical value and searches it by halving. The search depends
// on the order the builder leaves, and it compares doubles exactly, so both sides must come from
// the same arithmetic.
std::vector<ValueName> value_names_of(const dbc::Signal& signal, std::span<const dbc::ValueDescription> raw_names) {
    std::vector<ValueName> names;
    names.reserve(raw_names.size());
    for (const dbc::ValueDescription& d : raw_names) {
        // The same two rounded steps as the signal's points, so that equal raw values meet.
        const double scaled = static_cast<double>(d.value) * signal.factor;
        names.push_back({scaled + signal.offset, d.text});
    }
    // Stability keeps equal values in their listed order, and std::unique then keeps the first of
    // each run.
    std::stable_sort(names.begin(), names.end(), [](const ValueName& a, const ValueName& b) { return a.value < b.value; });
    names.erase(std::unique(names.begin(), names.end(), [](const ValueName& a, const ValueName& b) { return a.value == b.value; }),
                names.end());
    return names;
}

const std::string* find_value_name(std::span<const ValueName> names, double value) {
    const auto found = std::lower_bound(names.begin(), names.end(), value,
                                        [](const ValueName& n, double v) { return n.value < v; });
    // Searching 2 among 1 and 3 stops at 3, which the comparison rejects.
    if (found == names.end() || found->value != value) return nullptr;
    return &found->name;
}

}  // namespace trovoplotter
