// Loading a DBC database into the record: all or nothing.
#pragma once

#include <trovoplotter/core/app/plotter_app.hpp>

#include <filesystem>

namespace trovoplotter {

// Loads the DBC at `path`, forgets everything decoded with the previous one and decodes the
// selected file again; that job calls `repaint` when it ends (none without a window). A file that
// cannot be read or parsed changes nothing but the message line, which then says why (file, line
// and column), as standard error does.
void load_dbc(PlotterApp& app, const std::filesystem::path& path,
              const RepaintHandle& repaint = {});

}  // namespace trovoplotter
