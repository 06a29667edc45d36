// The program's window: GLFW with OpenGL 3.3 core and Dear ImGui. It draws a frame only on
// input, when a repaint was requested or while background work runs, so an idle window costs no
// processor time.
#pragma once

#include <trovoplotter/core/app/plotter_app.hpp>
#include <trovoplotter/ui/file_dialog.hpp>
#include <trovoplotter/ui/view_state.hpp>

#include <cstdint>
#include <memory>
#include <optional>

namespace trovoplotter {

class AppWindow {
public:
    // Opens the window titled "trovoplotter" with ImGui's memory from earlier runs. On failure
    // (no display, no OpenGL 3.3) prints the reason on stderr and returns null.
    static std::unique_ptr<AppWindow> open();
    ~AppWindow();
    AppWindow(const AppWindow&) = delete;
    AppWindow& operator=(const AppWindow&) = delete;

    // Whether the user chose default attributes in an earlier run.
    bool remembered_default_attributes() const;
    // The files opened lately in earlier runs; the window keeps the record's list from then on.
    const RecentFiles& remembered_recent_files() const;
    // The store cache's limit kept since the first start; none before it.
    std::optional<std::uint64_t> remembered_cache_limit() const;

    // What the window shows beside the record, for start-up to restore a session's part into.
    ViewState& view();

    // Asks for one more frame; callable from any thread, also after the window has closed.
    static void wake();
    RepaintHandle repaint_handle() const { return [] { wake(); }; }

    // Runs frames until the window is closed (its close button, Ctrl+Q, File > Quit) or a
    // termination signal arrives.
    void run(PlotterApp& app, FileDialog& dialog);

private:
    AppWindow() = default;
    // Returns whether queued input is still waiting for the next frame.
    bool draw_frame(PlotterApp& app, FileDialog& dialog);

    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace trovoplotter
