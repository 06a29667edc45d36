// The databases the logs are decoded with: loading one (added to those loaded, or loaded again
// when its file is loaded already), removing one, binding one to a channel, reading one as J1939.
// Every change decodes the selected log again; everything decoded before is forgotten.
#pragma once

#include <trovoplotter/core/app/plotter_app.hpp>

#include <libtrovo/databases.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace trovoplotter {

// Loads the DBC at `path` after those loaded (or in place of the one loaded from the same file,
// keeping its channel and J1939 choice); that job calls `repaint` when it ends (none without a
// window). A file that cannot be read or parsed changes nothing but the message line, which then
// says why (file, line and column), as standard error does.
void load_dbc(PlotterApp& app, const std::filesystem::path& path,
              const RepaintHandle& repaint = {});

// Positions outside the list are ignored.
void remove_dbc(PlotterApp& app, std::size_t position, const RepaintHandle& repaint = {});
void bind_dbc(PlotterApp& app, std::size_t position, std::optional<std::uint8_t> channel,
              const RepaintHandle& repaint = {});
void read_as_j1939(PlotterApp& app, std::size_t position, bool on,
                   const RepaintHandle& repaint = {});

// The loaded databases as the decoder takes them, with the window's attribute choice.
trovo::Databases decoder_databases(const PlotterApp& app);

// "vehicle.dbc", or "vehicle.dbc (channel 2)" when bound.
std::string database_display_name(const LoadedDbc& database);

}  // namespace trovoplotter
