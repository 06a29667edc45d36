// Session files as JSON (nlohmann-json).
#include <trovoplotter/core/session/session_json.hpp>

#include <trovoplotter/core/session/session_paths.hpp>

#include <libtrovo/message_key.hpp>

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <limits>

namespace trovoplotter {
namespace {

using nlohmann::json;
// Written in insertion order, so that the format key comes first, where a desktop's recogniser of
// file content looks.
using ordered_json = nlohmann::ordered_json;

// Reader::series accepts just these two words, so a new kind needs a change in both places.
const char* kind_text(SeriesKind kind) { return kind == SeriesKind::Delay ? "delay" : "values"; }

// Auto leaves the switch and shares the final return. The words must stay those that
// Reader::series compares with, or saved plots no longer load.
const char* style_text(TraceStyle style) {
    switch (style) {
        case TraceStyle::Steps: return "steps";
        case TraceStyle::Lines: return "lines";
        case TraceStyle::Auto: break;
    }
    return "auto";
}

// Non-finite numbers have no JSON form; such a value is left out, as if it had never been set.
void put_number(ordered_json& object, const char* key, std::optional<double> value) {
    if (value && std::isfinite(*value)) object[key] = *value;
}

// Both ends must be finite or the whole range is left out: Reader::range takes just a pair of
// numbers, so half a range would make the file unreadable. An omitted key reads back as an unset
// range.
void put_range(ordered_json& object, const char* key, const std::optional<ValueRange>& range) {
    if (range && std::isfinite(range->lo) && std::isfinite(range->hi))
        object[key] = ordered_json::array({range->lo, range->hi});
}

// A braced list of pairs that start with a string becomes a JSON object, not an array. The
// identifier goes out as hexadecimal text, because Reader::parse_identifier reads a string and not
// a number.
ordered_json series_json(const LayoutSeries& series) {
    ordered_json out = {
        {"message", series.name.message}, {"identifier", trovo::key_in_hex(series.name.identifier)},
        {"signal", series.name.signal},   {"kind", kind_text(series.name.kind)},
        {"colour", series.colour},        {"style", style_text(series.style)}};
    // An unset channel has no key at all, which the reader takes as unset; channel 0 is a real
    // value and is written.
    if (series.name.channel) out["channel"] = *series.name.channel;
    if (series.name.defined) out["defined"] = true;
    return out;
}

// The keys and the two byte order words are the ones Reader::defined_signal looks up. A key
// renamed here alone would not fail on reading: it would count as absent and give the default.
ordered_json defined_signal_json(const SessionSignal& defined) {
    const dbc::Signal& s = defined.signal;
    ordered_json out = {
        {"identifier", trovo::key_in_hex(defined.identifier)},
        {"name", s.name},
        {"start_bit", s.start_bit},
        {"size", s.size},
        {"byte_order", s.byte_order == dbc::ByteOrder::BigEndian ? "motorola" : "intel"},
        {"signed", s.value_type == dbc::ValueType::Signed},
        {"factor", s.factor},
        {"offset", s.offset},
        {"minimum", s.minimum},
        {"maximum", s.maximum},
        {"unit", s.unit},
        {"frame_length", defined.frame_length}};
    if (defined.channel) out["channel"] = *defined.channel;
    return out;
}

ordered_json session_object(const Session& session, const std::filesystem::path& folder) {
    ordered_json out;
    // Has to be the first key added, since the members are written in the order they were
    // inserted.
    out[session_format_key] = session_format_version;
    // ordered_json keeps its members in a vector, so adding a key to `out` can move the earlier
    // ones and leave this reference dangling. Each such reference is therefore used up before the
    // next key is added. Assigning array() makes an empty list come out as [] and not as null.
    ordered_json& databases = out["databases"] = ordered_json::array();
    for (const SessionDatabase& database : session.databases) {
        ordered_json entry = {{"path", stored_path(database.path, folder)},
                              {"read_as_j1939", database.read_as_j1939}};
        if (database.channel) entry["channel"] = *database.channel;
        databases.push_back(std::move(entry));
    }
    out["default_attributes"] = session.default_attributes;
    ordered_json& defined = out["defined_signals"] = ordered_json::array();
    for (const SessionSignal& signal : session.defined_signals)
        defined.push_back(defined_signal_json(signal));
    ordered_json& logs = out["logs"] = ordered_json::array();
    // Logs are written in order and none is skipped, so that shown_log, a position in this list,
    // still points at the same log after reading.
    for (const std::filesystem::path& log : session.logs) logs.push_back(stored_path(log, folder));
    if (session.shown_log) out["shown_log"] = *session.shown_log;
    ordered_json& plots = out["plots"] = ordered_json::array();
    for (const LayoutPlot& plot : session.plots) {
        ordered_json entry;
        // `series` refers into `entry`, so it must be filled before put_range adds more keys to
        // that entry.
        ordered_json& series = entry["series"] = ordered_json::array();
        for (const LayoutSeries& s : plot.series) series.push_back(series_json(s));
        put_range(entry, "y", plot.y);
        put_range(entry, "y2", plot.y2);
        plots.push_back(std::move(entry));
    }
    ordered_json& view = out["view"] = ordered_json::object();
    put_range(view, "time_range", session.view.time_range);
    put_number(view, "cursor_a", session.view.cursor_a);
    put_number(view, "cursor_b", session.view.cursor_b);
    view["signals_filter"] = session.view.signals_filter;
    // The panel sizes are optional floats, which convert to the optional double that put_number
    // takes; an unset one stays unset.
    put_number(view, "side_panel_width", session.view.side_panel_width);
    put_number(view, "plot_list_height", session.view.plot_list_height);
    return out;
}

// Reading with the place of a wrong value in every failure: "plots[1].series[0].signal".
struct Reader {
    // Empty as long as all values read so far were right. The reading methods return false only
    // once this is set, which lets session_from_json dereference it without a test.
    std::optional<std::string> failure;

    // Keeps the first failure and ignores later ones, so reading may go on a little after a wrong
    // value without losing the message that matters. The result is always false, so that callers
    // can return it directly.
    bool fail(const std::string& where, const char* expected) {
        if (!failure) {
            std::string text = where;
            text += ": expected ";
            text += expected;
            failure = std::move(text);
        }
        return false;
    }

    // The member `key` of `object`, or null when it is absent.
    static const json* member(const json& object, const char* key) {
        // An explicit null counts as absent, so {"channel": null} means the same as no channel
        // key.
        const auto found = object.find(key);
        return found == object.end() || found->is_null() ? nullptr : &*found;
    }

    // The top level has an empty `where`, which gives "logs" and not ".logs"; inside the view the
    // result is "view.cursor_a".
    static std::string place(const std::string& where, const char* key) {
        return where.empty() ? std::string(key) : where + "." + key;
    }
    // Combined with the overload for keys, index 0 of the series in "plots[1]" becomes
    // "plots[1].series[0]".
    static std::string place(const std::string& where, std::size_t index) {
        std::string text = where;
        text += '[';
        text += std::to_string(index);
        text += ']';
        return text;
    }

    // An absent key is a success that leaves `out` untouched, so whatever the caller put there
    // first is the default. The other readers of single values follow the same rule; a caller that
    // requires a value must check for it afterwards.
    bool string(const json& object, const std::string& where, const char* key, std::string& out) {
        const json* value = member(object, key);
        if (!value) return true;
        if (!value->is_string()) return fail(place(where, key), "a string");
        out = value->get<std::string>();
        return true;
    }
    bool boolean(const json& object, const std::string& where, const char* key, bool& out) {
        const json* value = member(object, key);
        if (!value) return true;
        if (!value->is_boolean()) return fail(place(where, key), "true or false");
        out = value->get<bool>();
        return true;
    }
    template <class T>
    bool number(const json& object, const std::string& where, const char* key,
                std::optional<T>& out) {
        const json* value = member(object, key);
        if (!value) return true;
        // Whole numbers pass as well, so a cursor may be written as 5 or 5.0.
        if (!value->is_number()) return fail(place(where, key), "a number");
        const double number = value->get<double>();
        if (!std::isfinite(number)) return fail(place(where, key), "a finite number");
        out = static_cast<T>(number);
        return true;
    }
    template <class T>
    bool whole(const json& object, const std::string& where, const char* key, std::optional<T>& out,
               std::uint64_t most) {
        const json* value = member(object, key);
        if (!value) return true;
        // Negative numbers and ones written with a fraction, such as 3.0, are not unsigned in the
        // parser's terms and are refused. The limit is tested before the cast, so `most` must fit
        // in T: with 255 for an 8-bit channel, 256 is an error and does not wrap to 0.
        if (!value->is_number_unsigned() || value->get<std::uint64_t>() > most) {
            std::string expected = "a whole number from 0 to ";
            expected += std::to_string(most);
            // fail copies the text before it returns, so the pointer into the local string is not
            // kept.
            return fail(place(where, key), expected.c_str());
        }
        out = static_cast<T>(value->get<std::uint64_t>());
        return true;
    }
    bool range(const json& object, const std::string& where, const char* key,
               std::optional<ValueRange>& out) {
        const json* value = member(object, key);
        if (!value) return true;
        if (!value->is_array() || value->size() != 2 || !(*value)[0].is_number() ||
            !(*value)[1].is_number())
            return fail(place(where, key), "two numbers [low, high]");
        const ValueRange read{(*value)[0].get<double>(), (*value)[1].get<double>()};
        // Written as a negated comparison so that a pair which does not compare as ordered fails
        // too; equal ends, such as [2, 2], are also refused.
        if (!(read.lo < read.hi)) return fail(place(where, key), "a low number below the high one");
        out = read;
        return true;
    }
    // Null means either that the key is absent, which is fine, or that its value is no list, which
    // sets `failure`. Callers have to look at `failure` to tell the two apart.
    const json* array(const json& object, const std::string& where, const char* key) {
        const json* value = member(object, key);
        if (value && !value->is_array()) {
            fail(place(where, key), "a list");
            return nullptr;
        }
        return value;
    }

    bool parse_identifier(const std::string& identifier, const std::string& where,
                          std::uint32_t& out) {
        const std::uint32_t extended = 0x80000000u;
        std::uint32_t parsed = 0;
        // from_chars does not accept a "0x" prefix in base 16, so it is stepped over here. The
        // prefix is optional, but a capital "0X" is not recognised.
        const char* begin = identifier.data() + (identifier.starts_with("0x") ? 2 : 0);
        const char* end = identifier.data() + identifier.size();
        const auto [stop, error] = std::from_chars(begin, end, parsed, 16);
        // The digits must fill the whole string, so "0x1A0" gives 416 and "0x1A0z" fails. An empty
        // string fails too, which makes the identifier a required key. With bit 31 masked off, the
        // rest may use 29 bits: 0x80000100 is the extended identifier 0x100, while 0x20000000 is
        // refused.
        if (error != std::errc{} || stop != end || begin == end ||
            (parsed & ~extended) > 0x1FFFFFFFu)
            return fail(place(where, "identifier"), "an identifier in hexadecimal (\"0x1A0\")");
        out = parsed;
        return true;
    }

    bool defined_signal(const json& object, const std::string& where, SessionSignal& out) {
        if (!object.is_object()) return fail(where, "an object");
        // Values set here stand when their keys are absent: Intel byte order, and unsigned.
        std::string identifier, order = "intel";
        bool is_signed = false;
        dbc::Signal& s = out.signal;
        std::optional<std::uint64_t> start, size, length;
        std::optional<double> factor, offset, minimum, maximum;
        // The chain stops at the first failure, and its order matters: the identifier's text must
        // be read before parse_identifier uses it.
        if (!string(object, where, "identifier", identifier) ||
            !parse_identifier(identifier, where, out.identifier) ||
            !string(object, where, "name", s.name) ||
            !whole(object, where, "start_bit", start, 511) ||
            !whole(object, where, "size", size, 64) ||
            !string(object, where, "byte_order", order) ||
            !boolean(object, where, "signed", is_signed) ||
            !number(object, where, "factor", factor) || !number(object, where, "offset", offset) ||
            !number(object, where, "minimum", minimum) ||
            !number(object, where, "maximum", maximum) || !string(object, where, "unit", s.unit) ||
            !whole(object, where, "frame_length", length, 64) ||
            !whole(object, where, "channel", out.channel, 255))
            return false;
        if (order != "intel" && order != "motorola")
            return fail(place(where, "byte_order"), "\"intel\" or \"motorola\"");
        s.byte_order =
            order == "motorola" ? dbc::ByteOrder::BigEndian : dbc::ByteOrder::LittleEndian;
        s.value_type = is_signed ? dbc::ValueType::Signed : dbc::ValueType::Unsigned;
        // Factor 1 and offset 0 leave the raw value as it is, so a signal without a scale shows
        // its plain number. The other absent numbers become 0.
        s.start_bit = start.value_or(0);
        s.size = size.value_or(0);
        s.factor = factor.value_or(1.0);
        s.offset = offset.value_or(0.0);
        s.minimum = minimum.value_or(0.0);
        s.maximum = maximum.value_or(0.0);
        out.frame_length = length.value_or(0);
        return true;
    }

    bool series(const json& object, const std::string& where, LayoutSeries& out) {
        if (!object.is_object()) return fail(where, "an object");
        SeriesName& name = out.name;
        // Absent kind and style pass the comparisons below as "values" and "auto"; a word that is
        // present but unknown is an error and does not fall back to these.
        std::string identifier, kind = "values", style = "auto";
        if (!string(object, where, "message", name.message) ||
            !string(object, where, "identifier", identifier) ||
            !string(object, where, "signal", name.signal) || !string(object, where, "kind", kind) ||
            !string(object, where, "style", style))
            return false;
        if (!parse_identifier(identifier, where, name.identifier)) return false;
        if (!boolean(object, where, "defined", name.defined)) return false;
        std::optional<std::uint8_t> channel;
        if (!whole(object, where, "channel", channel, 255)) return false;
        name.channel = channel;
        if (kind == "values")
            name.kind = SeriesKind::Values;
        else if (kind == "delay")
            name.kind = SeriesKind::Delay;
        else
            return fail(place(where, "kind"), "\"values\" or \"delay\"");
        if (style == "auto")
            out.style = TraceStyle::Auto;
        else if (style == "steps")
            out.style = TraceStyle::Steps;
        else if (style == "lines")
            out.style = TraceStyle::Lines;
        else
            return fail(place(where, "style"), "\"auto\", \"steps\" or \"lines\"");
        std::optional<std::size_t> colour;
        if (!whole(object, where, "colour", colour, 1u << 16)) return false;
        out.colour = colour.value_or(0);
        return true;
    }

    bool plot(const json& object, const std::string& where, LayoutPlot& out) {
        if (!object.is_object()) return fail(where, "an object");
        const json* series = array(object, where, "series");
        // A null `series` may be a missing list or a wrong value; just the latter ends the plot
        // here. A plot without the key is kept, with no series.
        if (failure) return false;
        if (series) {
            for (std::size_t i = 0; i < series->size(); ++i) {
                // The local list hides the method of the same name, hence this->. Each element is
                // filled in place after being added, so a failure leaves a partial one behind, in
                // a session that session_from_json then drops.
                if (!this->series((*series)[i], place(place(where, "series"), i),
                                  out.series.emplace_back()))
                    return false;
            }
        }
        return range(object, where, "y", out.y) && range(object, where, "y2", out.y2);
    }

    bool view(const json& object, SessionView& out) {
        const std::string where = "view";
        if (!object.is_object()) return fail(where, "an object");
        return range(object, where, "time_range", out.time_range) &&
               number(object, where, "cursor_a", out.cursor_a) &&
               number(object, where, "cursor_b", out.cursor_b) &&
               string(object, where, "signals_filter", out.signals_filter) &&
               number(object, where, "side_panel_width", out.side_panel_width) &&
               number(object, where, "plot_list_height", out.plot_list_height);
    }

    // Lists of the wrong type are noticed late, at the tests of `failure`, because array returns
    // null for them as for absent ones. With "logs": 5, the shown_log check may fail as well, but
    // the message stays "logs: expected a list", the first one recorded.
    bool session(const json& root, const std::filesystem::path& folder, Session& out) {
        if (const json* databases = array(root, "", "databases")) {
            for (std::size_t i = 0; i < databases->size(); ++i) {
                const json& entry = (*databases)[i];
                const std::string where = place("databases", i);
                if (!entry.is_object()) return fail(where, "an object");
                std::string path;
                SessionDatabase& database = out.databases.emplace_back();
                if (!string(entry, where, "path", path) ||
                    !whole(entry, where, "channel", database.channel, 255) ||
                    !boolean(entry, where, "read_as_j1939", database.read_as_j1939))
                    return false;
                // Catches a missing path as well as an empty one, since string() leaves `path`
                // empty when the key is absent.
                if (path.empty()) return fail(place(where, "path"), "a file name");
                database.path = resolved_path(path, folder);
            }
        }
        if (!boolean(root, "", "default_attributes", out.default_attributes)) return false;
        if (const json* defined = array(root, "", "defined_signals")) {
            for (std::size_t i = 0; i < defined->size(); ++i) {
                if (!defined_signal((*defined)[i], place("defined_signals", i),
                                    out.defined_signals.emplace_back()))
                    return false;
            }
        }
        // Covers both lists above: a "databases" or "defined_signals" that is not a list has not
        // returned yet.
        if (failure) return false;
        if (const json* logs = array(root, "", "logs")) {
            for (std::size_t i = 0; i < logs->size(); ++i) {
                const json& entry = (*logs)[i];
                if (!entry.is_string() || entry.get<std::string>().empty())
                    return fail(place("logs", i), "a file name");
                out.logs.push_back(resolved_path(entry.get<std::string>(), folder));
            }
        }
        if (!whole(root, "", "shown_log", out.shown_log, std::numeric_limits<std::uint32_t>::max()))
            return false;
        // Needs the logs to have been read already. With two logs, positions 0 and 1 pass and 2 is
        // refused, so a shown_log that was read can index the list.
        if (out.shown_log && *out.shown_log >= out.logs.size())
            return fail("shown_log", "the position of a listed log");
        if (const json* plots = array(root, "", "plots")) {
            for (std::size_t i = 0; i < plots->size(); ++i) {
                if (!plot((*plots)[i], place("plots", i), out.plots.emplace_back())) return false;
            }
        }
        if (failure) return false;
        if (const json* view = member(root, "view")) return this->view(*view, out.view);
        return true;
    }
};

}  // namespace

support::Result<std::string> session_to_json(const Session& session,
                                             const std::filesystem::path& folder) {
    try {
        // dump throws on a string that is not valid UTF-8, and the handler turns that into a
        // failure. The 2 is the indent of each level.
        return session_object(session, folder).dump(2) + "\n";
    } catch (const json::exception&) {
        return support::fail("a file name or text in it is not valid UTF-8");
    }
}

support::Result<Session> session_from_json(std::string_view text,
                                           const std::filesystem::path& folder) {
    json root;
    try {
        root = json::parse(text);
    } catch (const json::parse_error& error) {
        // "[json.exception.parse_error.101] parse error at line 3, ...": the part after the tag.
        std::string what = error.what();
        if (const auto tag_end = what.find("] "); tag_end != std::string::npos)
            what.erase(0, tag_end + 2);
        std::string text_out = "it is not a session file (";
        text_out += what;
        text_out += ')';
        return support::fail(std::move(text_out));
    }
    const auto version = root.is_object() ? root.find(session_format_key) : root.end();
    // The version is dealt with before anything else is read, so a file of a newer format is
    // reported as such, and not as having some wrong value that the newer format allows.
    if (!root.is_object() || version == root.end())
        return support::fail(std::string("it is not a session file (no \"") + session_format_key +
                             "\" key)");
    // The type test comes first, because get would throw on a string. This refuses 0, -1, 1.0 and
    // "1".
    if (!version->is_number_unsigned() || version->get<std::uint64_t>() < 1)
        return support::fail(std::string("its format version (\"") + session_format_key +
                             "\") is not a whole number from 1 on");
    if (version->get<std::uint64_t>() > static_cast<std::uint64_t>(session_format_version)) {
        std::string text_out = "it was saved by a newer version of trovoplotter (session format ";
        text_out += std::to_string(version->get<std::uint64_t>());
        text_out += "; this version reads up to ";
        text_out += std::to_string(session_format_version);
        text_out += ")";
        return support::fail(std::move(text_out));
    }
    Reader reader;
    Session session;
    if (!reader.session(root, folder, session)) return support::fail(*reader.failure);
    return session;
}

}  // namespace trovoplotter
