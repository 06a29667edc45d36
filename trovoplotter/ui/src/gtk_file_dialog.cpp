// GTK 3 file chooser, to open or to save. GTK is started on first use only, so a session that never opens a dialog
// never touches it.
#include <trovoplotter/ui/gtk_file_dialog.hpp>

#include <trovoplotter/core/app/report.hpp>

#include <gtk/gtk.h>

#include <cctype>
#include <span>
#include <string>

namespace trovoplotter {
namespace {

// GTK 3 patterns are case-sensitive: "dbc" becomes "*.[dD][bB][cC]".
std::string any_case_pattern(std::string_view extension) {
    std::string pattern = "*.";
    for (const char c : extension) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalpha(u)) {
            pattern += '[';
            pattern += static_cast<char>(std::tolower(u));
            pattern += static_cast<char>(std::toupper(u));
            pattern += ']';
        } else {
            pattern += c;
        }
    }
    return pattern;
}

// The dialog being run, touched only on the user interface thread.
GtkWidget* open_dialog = nullptr;

gboolean cancel_open_dialog(gpointer) {
    if (open_dialog) gtk_dialog_response(GTK_DIALOG(open_dialog), GTK_RESPONSE_CANCEL);
    return G_SOURCE_REMOVE;
}

// Lets GTK finish unmapping the dialog; otherwise it stays on screen until the next GTK call.
void drain_gtk_events() {
    while (gtk_events_pending()) gtk_main_iteration();
}

// Runs one chooser to its end: the path picked, or none when cancelled. The first filter is
// chosen at first; a filter without extensions shows every file.
std::optional<std::filesystem::path> run_chooser(GtkFileChooserAction action, std::span<const FileFilter> filters,
                                                 std::string_view suggested_name) {
    const bool save = action == GTK_FILE_CHOOSER_ACTION_SAVE;
    GtkWidget* dialog = gtk_file_chooser_dialog_new(nullptr, nullptr, action, "_Cancel", GTK_RESPONSE_CANCEL,
                                                    save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    for (const FileFilter& wanted : filters) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, wanted.name.c_str());
        for (const std::string& extension : wanted.extensions) {
            gtk_file_filter_add_pattern(filter, any_case_pattern(extension).c_str());
        }
        if (wanted.extensions.empty()) gtk_file_filter_add_pattern(filter, "*");
        gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), filter);  // the chooser owns the filter
    }
    if (save) {
        gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog), TRUE);
        gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), std::string(suggested_name).c_str());
    }

    std::optional<std::filesystem::path> chosen;
    open_dialog = dialog;
    const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
    open_dialog = nullptr;
    if (response == GTK_RESPONSE_ACCEPT) {
        // The file name in the file system's own bytes, not converted to UTF-8.
        if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
            chosen = std::filesystem::path(name);
            g_free(name);
        }
    }
    gtk_widget_destroy(dialog);
    drain_gtk_events();
    return chosen;
}

}  // namespace

bool GtkFileDialog::ready() {
    if (!started_) {
        started_ = true;
        failed_ = !gtk_init_check(nullptr, nullptr);
        if (failed_) report("Cannot show a file dialog: GTK could not be started on this display.");
    }
    return !failed_;
}

std::optional<std::filesystem::path> GtkFileDialog::open(std::span<const FileFilter> filters) {
    if (!ready()) return std::nullopt;
    return run_chooser(GTK_FILE_CHOOSER_ACTION_OPEN, filters, {});
}

std::optional<std::filesystem::path> GtkFileDialog::save(std::string_view filter_name, std::string_view extension,
                                                         std::string_view suggested_name) {
    if (!ready()) return std::nullopt;
    const FileFilter filter{std::string(filter_name), {std::string(extension)}};
    return run_chooser(GTK_FILE_CHOOSER_ACTION_SAVE, std::span(&filter, 1), suggested_name);
}

void GtkFileDialog::cancel_from_any_thread() {
    // g_idle_add is thread-safe; the callback runs in the dialog's own main loop.
    g_idle_add(cancel_open_dialog, nullptr);
}

}  // namespace trovoplotter
