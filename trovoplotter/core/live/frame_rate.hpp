// Frames per second of live capture, from the running frame count sampled once per displayed frame.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

namespace trovoplotter {

class FrameRate {
public:
    // `now` in seconds, never decreasing; `frames` the count so far.
    void sample(double now, std::uint64_t frames);

    // Frames per second over about the last second; none until samples span a quarter second.
    std::optional<double> per_second() const;

private:
    struct Sample {
        double time;
        std::uint64_t frames;
    };
    std::deque<Sample> samples_;
};

}  // namespace trovoplotter
