// The window's store cache of decoded logs: the limit it starts with, what it holds now (counted
// every few seconds, as listing the folder every frame would cost too much), clearing it and
// trimming it to a new limit.
#pragma once

#include <trovoplotter/core/app/plotter_app.hpp>

#include <chrono>
#include <cstdint>
#include <string>

namespace trovoplotter {

// How long a count of the cache folder is shown before it is taken again: the window cannot see
// another process (or its own decode job, after the log is shown) write a store.
inline constexpr std::chrono::seconds cache_recount_interval{3};

// The limit of the first start: the default rule for the cache folder's disk now.
std::uint64_t first_cache_limit();

// Counts the cache folder's stores when the last count is older than cache_recount_interval or
// there is none; with the cache off, forgets the count.
void count_cache(PlotterApp& app, std::chrono::steady_clock::time_point now);

// Removes every store (a write under way stays) and says in the message line how many went and
// how much space they took.
void clear_cache(PlotterApp& app);

// The limit the user chose, for the stores written from now on.
void set_cache_limit(PlotterApp& app, std::uint64_t bytes);

// Removes the least recently used stores until the cache fits its limit, saying so when any went.
void trim_cache(PlotterApp& app);

// "Cache: 3 logs, 1.2 GB of 12.3 GB", or why there is no count.
std::string cache_usage_text(const PlotterApp& app);

// The limit in decimal gigabytes, as the Files tab edits it, and back (a negative number is 0).
double gigabytes(std::uint64_t bytes);
std::uint64_t bytes_of_gigabytes(double gigabytes);

}  // namespace trovoplotter
