/*
 * Works out from a NowPlaying snapshot which power hold playback needs and where a requested seek
 * lands; the engine is not touched, so the caller must carry out the result.
 */
#include "player/now_playing.h"

namespace orvane::player {

PowerHold power_hold_for(const NowPlaying& now) {
    if (now.status != PlaybackStatus::playing) return PowerHold::none;
    return now.video ? PowerHold::screen : PowerHold::system;
}

SeekTarget seek_target(const NowPlaying& now, const MediaCommand& command) {
    using std::chrono::milliseconds;
    // Starts as "do nothing" (time -1, past_end false), which each refused command returns
    // unchanged.
    SeekTarget target;
    if (!now.can_seek || now.track == 0 || now.length <= milliseconds::zero()) return target;
    switch (command.kind) {
        case MediaCommand::Kind::seek_by: {
            const milliseconds to = now.position + command.time;
            // With a length of 200 s, 10 s on from 195 s sets past_end and leaves the time
            // negative, while landing on exactly 200 s is still a seek.
            if (to > now.length) {
                target.past_end = true;
            } else {
                target.time = to < milliseconds::zero() ? milliseconds::zero() : to;
            }
            break;
        }
        case MediaCommand::Kind::seek_to:
            // A position for another track, or outside this one, is ignored.
            if (command.track == now.track && command.time >= milliseconds::zero() &&
                command.time <= now.length) {
                target.time = command.time;
            }
            break;
        default: break;
    }
    return target;
}

}  // namespace orvane::player
