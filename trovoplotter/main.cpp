// Start-up: read the command line, open the window, build the record, act on the arguments and
// hand everything to the window's frame loop.
#include <trovoplotter/core/app/command_line.hpp>
#include <trovoplotter/core/app/plotter_app.hpp>
#include <trovoplotter/core/app/report.hpp>
#include <trovoplotter/core/app/store_cache.hpp>
#include <trovoplotter/core/live/can_live.hpp>
#include <trovoplotter/core/session/session_startup.hpp>
#include <trovoplotter/ui/app_window.hpp>
#include <trovoplotter/ui/gtk_file_dialog.hpp>
#include <trovoplotter/ui/session_view.hpp>
#include <trovoplotter/ui/termination_signals.hpp>

#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    using namespace trovoplotter;

    const std::vector<std::string_view> arguments(argv, argv + argc);
    const auto line = parse_command_line(arguments);
    if (!line) {
        report("trovoplotter: " + line.error());
        std::cerr << usage_text();
        return 2;
    }
    if (line->help) {
        std::cout << usage_text();
        return 0;
    }
    if (line->version) {
        std::cout << "trovoplotter " << TROVO_VERSION << '\n';
        return 0;
    }

    // Before any thread exists, so that every thread inherits the blocked signals. A dialog that
    // is open holds the frame loop, so it is cancelled too.
    watch_termination_signals([] {
        GtkFileDialog::cancel_from_any_thread();
        AppWindow::wake();
    });

    auto window = AppWindow::open();
    if (!window) return 1;

    auto app = std::make_unique<PlotterApp>();
    // A log opened before is read from its decoded store in the cache folder, which is kept
    // within the limit set at the first start (and changed by the user since).
    app->store_use = {!line->no_cache,
                      window->remembered_cache_limit().value_or(first_cache_limit())};
    // The choice made in the window last time; --default-attributes turns it on for this run.
    if (window->remembered_default_attributes()) app->missing_attributes = trovo::MissingAttributes::UseBuiltIns;
    // Before the command line's files load, which go first in the list.
    app->recent_files = window->remembered_recent_files();
    const RepaintHandle repaint = window->repaint_handle();
    const auto open_live = [&repaint](const std::string& interface) {
        return spawn_reader(interface, repaint);
    };
    if (const auto session_view = apply_startup(*app, *line, repaint, open_live))
        restore_view(window->view(), *session_view, *app);

    GtkFileDialog dialog;
    window->run(*app, dialog);
    // The record goes first, closing its channels; running jobs and the live reader are not
    // waited for.
    app.reset();
    window.reset();
    return 0;
}
