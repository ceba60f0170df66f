// The FNV-1a digest of the terrain a synthesis made: the terrain,
// elevation and three scratch layers of every area cell, column by column,
// each layer that does not exist adding one -1.  The synthesis benchmark
// prints it and the terrain tests record it.
#ifndef PELKO_BENCH_TERRAIN_DIGEST_H
#define PELKO_BENCH_TERRAIN_DIGEST_H

#include <cstdint>

#include "headless/digest.h"
#include "world/world.h"

namespace bench {

inline uint64_t terrain_layers_digest()
{
    headless::fnv1a digest;
    digest.add(static_cast<int64_t>(area.width));
    digest.add(static_cast<int64_t>(area.height));
    for (const int16_t *layer : {area.terrain, area.elevations, area.tmp1, area.tmp2, area.tmp3}) {
        if (layer == nullptr) {
            digest.add(static_cast<int64_t>(-1));
            continue;
        }
        for (int x = 0; x < area.width; ++x)
            for (int y = 0; y < area.height; ++y)
                if (in_area(x, y))
                    digest.add(static_cast<int64_t>(layer[cell_index(x, y)]));
    }
    return digest.value;
}

}  // namespace bench

#endif
