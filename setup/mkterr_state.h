// The terrain methods' own state, shared between their files only.
#ifndef PELKO_SETUP_MKTERR_STATE_H
#define PELKO_SETUP_MKTERR_STATE_H

#include <chrono>
#include <vector>

// Per terrain type: the raw altitude range of its cells and its elevation
// range, both widened by the merge, the raw span and the type's own
// elevation span.  Made on first use and kept.
extern std::vector<int> type_raw_low, type_raw_high, type_elev_low, type_elev_high;
extern std::vector<int> type_raw_span, type_elev_span;

// Frees the percentile tables of a method that did not finish.
void reset_fractal_terrain();

// Adds the seconds since it was made to one figure of terrain_timing.
class a_stage_clock {
  public:
    explicit a_stage_clock(double &figure)
        : figure_(figure), start_(std::chrono::steady_clock::now())
    {
    }
    ~a_stage_clock()
    {
        figure_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }
    a_stage_clock(const a_stage_clock &) = delete;
    a_stage_clock &operator=(const a_stage_clock &) = delete;

  private:
    double &figure_;
    std::chrono::steady_clock::time_point start_;
};

#endif
