// Paths taken into the playlist's rows: a folder as its scanned media, an
// M3U list as its entries, anything else as one row, all within one
// intake's limits.
#pragma once

#include <string>
#include <vector>

#include "player/intake.h"
#include "player/playlist_rows.h"

namespace orvane::player {

// One path within what is left of `budget`.
void add_to_rows(PlaylistRows& rows, const std::string& path, IntakeBudget& budget);

// Each of `paths`, in order, within one set of limits for them all,
// skipping those at which nothing exists when asked. No failure leaves it:
// each ends the intake with a diagnostic line, and the rows added until
// then stay.
void take_in(PlaylistRows& rows, const std::vector<std::string>& paths, bool skip_missing);

}  // namespace orvane::player
