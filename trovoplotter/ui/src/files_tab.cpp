// The "Files" tab.
#include <trovoplotter/ui/files_tab.hpp>

#include <trovoplotter/core/app/display_name.hpp>
#include <trovoplotter/core/app/store_cache.hpp>
#include <trovoplotter/ui/message_colours.hpp>
#include <trovoplotter/ui/popup_keys.hpp>
#include <trovoplotter/ui/window_commands.hpp>

#include <support/utf8.hpp>

#include <imgui.h>

#include <algorithm>
#include <optional>
#include <string>

namespace trovoplotter {
namespace {

// For display only: the conversion is lossy, so the text may not lead back to the file. Requests
// and lookups use the path itself.
std::string path_text(const std::filesystem::path& path) { return support::utf8::to_lossy(path.native()); }

// The full path (and why the file failed) while the pointer is on the last item.
void path_tooltip(const std::filesystem::path& path, const std::string* failure) {
    // Asks about the item submitted just before, so the call must come directly after the item it
    // explains.
    if (!ImGui::IsItemHovered()) return;
    ImGui::BeginTooltip();
    ImGui::PushTextWrapPos(ImGui::GetFontSize() * 40.0f);
    ImGui::TextUnformatted(path_text(path).c_str());
    // A null `failure` means there is none to tell, as for databases.
    if (failure) {
        ImGui::PushStyleColor(ImGuiCol_Text, failure_colour());
        ImGui::TextUnformatted(failure->c_str());
        ImGui::PopStyleColor();
    }
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
}

// Draws one log of the list. Clicks change nothing here: `app` is const, and they are appended to
// `requests` with the index `i`, which refers to asc_files as it is while this frame is drawn.
void show_file_entry(const PlotterApp& app, std::size_t i, std::vector<FileRequest>& requests) {
    const std::filesystem::path& path = app.asc_files[i];
    const auto failed = app.failed_files.find(path.native());
    // Points into the map held by `app`, so it stays good only while failed_files is left
    // unchanged.
    const std::string* failure = failed != app.failed_files.end() ? &failed->second : nullptr;
    // The position keeps ids unique whatever the names are.
    ImGui::PushID(static_cast<int>(i));
    // The name is drawn as plain text over an unlabelled selectable: ImGui would read "##" in
    // a file name as the start of an id.
    const ImVec2 row = ImGui::GetCursorPos();
    if (ImGui::Selectable("##entry", app.selected_file == i)) requests.emplace_back(SelectFile{i});
    path_tooltip(path, failure);
    if (ImGui::BeginPopupContextItem("##entry_menu")) {
        if (ImGui::Selectable("Remove")) requests.emplace_back(RemoveFile{i});
        close_popup_on_escape();
        ImGui::EndPopup();
    }
    // Back to where the selectable began, so that the name lands on top of it instead of on the
    // next line.
    ImGui::SetCursorPos(row);
    const std::string name = display_name(path);
    if (failure) {
        // A mark that stays after the failure's message is dismissed.
        ImGui::PushStyleColor(ImGuiCol_Text, failure_colour());
        // The name goes through "%s" so that a percent sign in it is not read as a format.
        ImGui::Text("! %s", name.c_str());
        ImGui::PopStyleColor();
    } else {
        ImGui::TextUnformatted(name.c_str());
    }
    ImGui::PopID();
}

}  // namespace

std::vector<FileFilter> dbc_file_filters() { return {{"DBC files", {"dbc"}}}; }

std::vector<FileFilter> log_file_filters() {
    return {{"CAN logs (*.asc *.blf *.mf4 *.trc *.log)", {"asc", "blf", "mf4", "trc", "log"}},
            {"All files", {}}};
}

// A dialog that returns no path, as when it is cancelled, adds no request.
void ask_for_dbc(FileDialog& dialog, std::vector<FileRequest>& requests) {
    if (auto path = dialog.open(dbc_file_filters()))
        requests.emplace_back(LoadDbc{std::move(*path)});
}

// Only picks the place; the writing is left to whoever handles the request.
void ask_where_to_save_signals(FileDialog& dialog, std::vector<FileRequest>& requests) {
    if (auto path = dialog.save("DBC files", "dbc", "my_signals.dbc"))
        requests.emplace_back(SaveDefinedSignals{std::move(*path)});
}

// `show` is passed on unchanged in the request; the button of this tab sends false.
void ask_for_log(FileDialog& dialog, std::vector<FileRequest>& requests, bool show) {
    if (auto path = dialog.open(log_file_filters()))
        requests.emplace_back(AddAsc{std::move(*path), show});
}

// One loaded database: its name, the channel it is bound to, J1939, and remove.
void show_database_entry(const PlotterApp& app, std::size_t position,
                         std::vector<FileRequest>& requests) {
    const LoadedDbc& database = app.databases[position];
    // Each entry uses the same labels ("x", "Channel", "J1939"), so the position has to tell their
    // ids apart.
    ImGui::PushID(static_cast<int>(position));
    // The removal is only queued, so `database` can still be used for the rest of the entry.
    if (ImGui::SmallButton("x")) requests.emplace_back(RemoveDbc{position});
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Remove this database");
    ImGui::SameLine();
    ImGui::TextUnformatted(dbc_display_name(database.path).c_str());
    path_tooltip(database.path, nullptr);

    ImGui::Indent();
    // 0 in the field means every channel.
    int channel = database.channel ? *database.channel : 0;
    ImGui::SetNextItemWidth(ImGui::GetFontSize() * 5.0f);
    if (ImGui::InputInt("Channel", &channel, 1, 1)) {
        // The field accepts any integer. Clamping first makes the cast to std::uint8_t lossless:
        // 300 becomes 255, and -1 becomes 0, which is sent as nullopt.
        channel = std::clamp(channel, 0, 255);
        requests.emplace_back(BindDbc{
            position, channel == 0
                          ? std::nullopt
                          : std::optional<std::uint8_t>(static_cast<std::uint8_t>(channel))});
    }
    if (ImGui::IsItemHovered()) {
        ImGui::SetTooltip(
            "The bus channel whose frames this database describes; 0: every channel.\n"
            "Bound to a channel, one identifier on two buses can be two messages.");
    }
    ImGui::SameLine();
    // The checkbox flips this copy; the request carries the new value, and the box keeps it only
    // once the app's own flag has changed.
    bool j1939 = database.read_as_j1939;
    if (ImGui::Checkbox("J1939", &j1939)) requests.emplace_back(ReadAsJ1939{position, j1939});
    if (ImGui::IsItemHovered()) {
        ImGui::SetTooltip(
            "Read as J1939: match every extended message of this DBC by parameter group and "
            "source\n"
            "address, also where the DBC does not mark it J1939PG.");
    }
    ImGui::Unindent();
    ImGui::PopID();
}

namespace {

// The signals the user defined in the frames view: how many, and the button that saves them as a
// database of the user's own.
void show_defined_signals(const PlotterApp& app, FileDialog& dialog,
                          std::vector<FileRequest>& requests) {
    // Dereferenced without a check, so defined_signals must point to an object whenever the tab is
    // drawn.
    const std::size_t count = app.defined_signals->signals.size();
    // Begin and end are called whatever the count is, since ImGui needs them in pairs; the
    // argument alone decides whether the button is greyed.
    ImGui::BeginDisabled(count == 0);
    if (ImGui::Button(window_command(CommandId::SaveSignalsAsDbc).label))
        ask_where_to_save_signals(dialog, requests);
    ImGui::EndDisabled();
    // The count would be cut off in a narrow panel; the tooltip has room for it.
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
        // The flag above lets the greyed button show a tooltip too, so this case can tell how to
        // get signals to save.
        if (count == 0) {
            ImGui::SetTooltip(
                "Signals you define on an identifier's bits in the frames view (F)\n"
                "can be saved here as a DBC file, to load again later.");
        } else {
            // The second argument adds the plural: 1 gives "1 signal", 3 gives "3 signals".
            ImGui::SetTooltip(
                "Writes the %zu signal%s you defined in the frames view as a DBC file,\n"
                "which loads again like any database.",
                count, count == 1 ? "" : "s");
        }
    }
}

// What the store cache of decoded logs holds, the button that empties it and its size limit.
void show_cache(const PlotterApp& app, std::vector<FileRequest>& requests) {
    // Wrapped: the panel is narrow by default.
    ImGui::TextWrapped("%s", cache_usage_text(app).c_str());
    if (ImGui::IsItemHovered()) {
        ImGui::SetTooltip(
            "Decoded logs are kept on disk, so that opening one again reads it at once.\n"
            "The least recently used go when a new one would pass the limit.");
    }
    ImGui::TextUnformatted("Limit");
    ImGui::SameLine();
    // A limit that is not set shows as 0.0.
    double limit = gigabytes(app.store_use.limit_bytes.value_or(0));
    ImGui::SetNextItemWidth(ImGui::GetFontSize() * 4.0f);
    // Steps of 0 leave out the plus and minus buttons. The call returns true at each edit, so the
    // limit follows the typing.
    if (ImGui::InputDouble("GB##cache_limit", &limit, 0.0, 0.0, "%.1f"))
        requests.emplace_back(SetCacheLimit{bytes_of_gigabytes(limit)});
    // Trimming waits until the field is left. Typing 20 passes through 2, and trimming at that
    // moment would drop logs that fit in the limit meant.
    if (ImGui::IsItemDeactivatedAfterEdit()) requests.emplace_back(TrimCache{});
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("The most the cache may hold, in gigabytes (10^9 bytes).");
    if (ImGui::Button("Clear cache")) requests.emplace_back(ClearCache{});
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("Removes every decoded log kept; logs are decoded again when opened.");
}

}  // namespace

// Draws the tab from top to bottom: databases, attribute defaults, defined signals, cache, logs.
// Whatever the user does is appended to `requests` in that order, and `app` stays as it is
// throughout, so the loops can rely on their sizes and positions.
void show_files_tab(const PlotterApp& app, FileDialog& dialog, std::vector<FileRequest>& requests) {
    if (ImGui::Button("Load DBC")) ask_for_dbc(dialog, requests);
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip(
            "Adds a database to those loaded; the first loaded wins where two describe one "
            "identifier.");
    ImGui::SameLine();
    if (app.databases.empty()) {
        // Short enough for a narrow panel; the tooltip says what it means.
        ImGui::TextDisabled("(none)");
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("Without a database every identifier shows its data bytes.");
    }
    // Drawn in list order, with the index serving as the position in the requests of each entry.
    for (std::size_t i = 0; i < app.databases.size(); ++i) show_database_entry(app, i, requests);

    // The enum is shown as a tick: ticked means UseBuiltIns, and the request carries the new state
    // as a bool.
    bool default_attributes = app.missing_attributes == trovo::MissingAttributes::UseBuiltIns;
    if (ImGui::Checkbox("Default attributes", &default_attributes)) {
        requests.emplace_back(UseDefaultAttributes{default_attributes});
    }
    if (ImGui::IsItemHovered()) {
        ImGui::SetTooltip(
            "Decode with built-in defaults for the attributes the DBC lacks:\n"
            "Frequency 0, tv_shift 0, tv_scale 1, tv_decimal_places 0.");
    }

    show_defined_signals(app, dialog, requests);

    ImGui::Separator();
    show_cache(app, requests);
    ImGui::Separator();

    if (ImGui::Button("Add ASC")) ask_for_log(dialog, requests, false);
    ImGui::SameLine();
    const std::string count = std::to_string(app.asc_files.size()) + " file(s)";
    ImGui::TextUnformatted(count.c_str());

    // A size of 0 by 0 takes all the space left, so the list has to come last. It scrolls on its
    // own, which keeps the controls above in view, and as a window of its own it keeps the indices
    // used as ids here apart from those of the databases.
    ImGui::BeginChild("file_list", ImVec2(0.0f, 0.0f));
    for (std::size_t i = 0; i < app.asc_files.size(); ++i) show_file_entry(app, i, requests);
    ImGui::EndChild();
}

}  // namespace trovoplotter
