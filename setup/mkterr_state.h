// The terrain methods' own state, shared between their files only.
#ifndef PELKO_SETUP_MKTERR_STATE_H
#define PELKO_SETUP_MKTERR_STATE_H

#include <chrono>
#include <cstdint>
#include <vector>

// Per terrain type: the raw altitude range of its cells and its elevation
// range, both widened by the merge, the raw span and the type's own
// elevation span.  Made on first use and kept.
extern std::vector<int> type_raw_low, type_raw_high, type_elev_low, type_elev_high;
extern std::vector<int> type_raw_span, type_elev_span;

// One field of a percentile method: density x cells / 10000 blobs of the
// size's radius and the height, the smoothing passes and the percentiles
// of the interior cells into table (field_values entries), each stage
// timed; the progress base moves on by a step after the blobs.
void make_percentile_field(int16_t *layer, int density, int size, int height, int smoothing,
                           int *table);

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
