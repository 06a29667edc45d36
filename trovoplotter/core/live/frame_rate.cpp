// A window of samples about one second long.
#include <trovoplotter/core/live/frame_rate.hpp>

namespace trovoplotter {
namespace {

constexpr double window_seconds = 1.0;
constexpr double least_span = 0.25;

}  // namespace

void FrameRate::sample(double now, std::uint64_t frames) {
    if (!samples_.empty() && frames < samples_.back().frames) samples_.clear();  // a new count began
    samples_.push_back({now, frames});
    // Keep one sample at least a window old, so the rate always spans a whole window once it can.
    while (samples_.size() > 2 && now - samples_[1].time >= window_seconds) samples_.pop_front();
}

std::optional<double> FrameRate::per_second() const {
    if (samples_.size() < 2) return std::nullopt;
    const Sample& first = samples_.front();
    const Sample& last = samples_.back();
    const double span = last.time - first.time;
    if (span < least_span) return std::nullopt;
    return static_cast<double>(last.frames - first.frames) / span;
}

}  // namespace trovoplotter
