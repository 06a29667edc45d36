// The native file dialogs: GTK 3's file chooser, run modally inside the frame.
#pragma once

#include <trovoplotter/ui/file_dialog.hpp>

namespace trovoplotter {

class GtkFileDialog : public FileDialog {
public:
    std::optional<std::filesystem::path> open(std::span<const FileFilter> filters) override;
    std::optional<std::filesystem::path> save(std::string_view filter_name, std::string_view extension,
                                              std::string_view suggested_name) override;

    // Cancels the dialog that is open now, if any; callable from any thread (used when the
    // program is asked to end while the frame waits for a dialog).
    static void cancel_from_any_thread();

private:
    // Starts GTK on first use; false when it cannot run on this display.
    bool ready();

    bool started_ = false;
    bool failed_ = false;
};

}  // namespace trovoplotter
