// The player in macOS's now-playing centre (Control Centre, the menu bar's
// media controls, the keyboard's media keys and the Touch Bar):
// MPNowPlayingInfoCenter shows what plays, MPRemoteCommandCenter hands the
// user's commands back. Both are the process's own; the window handle is
// not needed.
#import <Foundation/Foundation.h>
#import <MediaPlayer/MediaPlayer.h>

#include <chrono>
#include <utility>
#include <vector>

#include "app/utf8.h"
#include "player/service/desktop_services.h"

namespace orvane::player {

namespace {

class NowPlayingCentre final : public NowPlayingListener {
public:
    explicit NowPlayingCentre(MediaCommandSink commands) : commands_(std::move(commands)) {
        MPRemoteCommandCenter* centre = [MPRemoteCommandCenter sharedCommandCenter];
        using Kind = MediaCommand::Kind;
        listen(centre.playCommand, Kind::play);
        listen(centre.pauseCommand, Kind::pause);
        listen(centre.togglePlayPauseCommand, Kind::play_pause);
        listen(centre.stopCommand, Kind::stop);
        listen(centre.nextTrackCommand, Kind::next);
        listen(centre.previousTrackCommand, Kind::previous);
        MediaCommandSink sink = commands_;
        const std::uint64_t* track = &track_;
        id target = [centre.changePlaybackPositionCommand
            addTargetWithHandler:^MPRemoteCommandHandlerStatus(MPRemoteCommandEvent* event) {
                auto* change = static_cast<MPChangePlaybackPositionCommandEvent*>(event);
                MediaCommand command{Kind::seek_to};
                command.track = *track;
                command.time = std::chrono::milliseconds(
                    static_cast<long long>(change.positionTime * 1000.0));
                sink(command);
                return MPRemoteCommandHandlerStatusSuccess;
            }];
        targets_.emplace_back(centre.changePlaybackPositionCommand, target);
    }

    ~NowPlayingCentre() override {
        for (auto& [command, target] : targets_) [command removeTarget:target];
        MPNowPlayingInfoCenter* info = [MPNowPlayingInfoCenter defaultCenter];
        info.nowPlayingInfo = nil;
        info.playbackState = MPNowPlayingPlaybackStateStopped;
    }

    void publish(const NowPlaying& now) override {
        // Called on the GUI thread, as the command handlers are: the track
        // the position command reads is this thread's.
        track_ = now.track;
        MPRemoteCommandCenter* centre = [MPRemoteCommandCenter sharedCommandCenter];
        centre.nextTrackCommand.enabled = now.can_go_next;
        centre.previousTrackCommand.enabled = now.can_go_previous;
        centre.playCommand.enabled = now.can_play;
        centre.changePlaybackPositionCommand.enabled = now.can_seek;

        MPNowPlayingInfoCenter* info = [MPNowPlayingInfoCenter defaultCenter];
        if (now.track == 0) {
            info.nowPlayingInfo = nil;
            info.playbackState = MPNowPlayingPlaybackStateStopped;
            return;
        }
        const std::string title = orvane::drop_invalid_utf8(now.title);
        NSMutableDictionary* shown = [NSMutableDictionary dictionary];
        shown[MPMediaItemPropertyTitle] = [NSString stringWithUTF8String:title.c_str()];
        shown[MPNowPlayingInfoPropertyMediaType] =
            @(now.video ? MPNowPlayingInfoMediaTypeVideo : MPNowPlayingInfoMediaTypeAudio);
        if (now.length.count() > 0) {
            shown[MPMediaItemPropertyPlaybackDuration] = @(now.length.count() / 1000.0);
        } else {
            shown[MPNowPlayingInfoPropertyIsLiveStream] = @YES;
        }
        shown[MPNowPlayingInfoPropertyElapsedPlaybackTime] = @(now.position.count() / 1000.0);
        shown[MPNowPlayingInfoPropertyPlaybackRate] =
            @(now.status == PlaybackStatus::playing ? 1.0 : 0.0);
        info.nowPlayingInfo = shown;
        info.playbackState = now.status == PlaybackStatus::playing ? MPNowPlayingPlaybackStatePlaying
                             : now.status == PlaybackStatus::paused ? MPNowPlayingPlaybackStatePaused
                                                                    : MPNowPlayingPlaybackStateStopped;
    }

private:
    void listen(MPRemoteCommand* command, MediaCommand::Kind kind) {
        MediaCommandSink sink = commands_;
        id target = [command addTargetWithHandler:^MPRemoteCommandHandlerStatus(MPRemoteCommandEvent*) {
            sink(MediaCommand{kind});
            return MPRemoteCommandHandlerStatusSuccess;
        }];
        targets_.emplace_back(command, target);
    }

    MediaCommandSink commands_;
    std::uint64_t track_ = 0;
    std::vector<std::pair<MPRemoteCommand*, id>> targets_;
};

}  // namespace

std::unique_ptr<NowPlayingListener> start_media_controls(MediaCommandSink commands, PositionSource,
                                                         std::uintptr_t) {
    return std::make_unique<NowPlayingCentre>(std::move(commands));
}

}  // namespace orvane::player
