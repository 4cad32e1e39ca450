#include "player/engine/vlc/vlc_api.h"

#include <string_view>

#include "player/engine/engine.h"

namespace orvane::player::vlc {

std::shared_ptr<const VlcApi> VlcApi::load(const std::vector<std::string>& candidates) {
    auto api = std::make_shared<VlcApi>();
    std::string errors;
    for (const auto& name : candidates) {
        try {
            // The engine's header reader runs on a thread that nobody waits
            // for: it says it is done, then leaves the engine's code. Released
            // at once after that, the code could be gone while the thread is
            // still in it, so the library stays until the process ends (a
            // later engine in the same process loads nothing again).
            api->library_ = platform::SharedLibrary(
                name, platform::SharedLibrary::Residency::for_the_process);
            break;
        } catch (const platform::SystemError& e) {
            if (!errors.empty()) errors += "; ";
            errors += e.what();
        }
    }
    if (!api->library_) throw EngineMissing(errors.empty() ? "sin candidatos" : errors);
    // Platform-specific window setters are optional: each build uses only
    // its own, and a library may lack the others.
    const auto optional = [](std::string_view n) {
        return n == "libvlc_media_player_set_hwnd" || n == "libvlc_media_player_set_nsobject" ||
               n == "libvlc_media_player_set_xwindow";
    };
#define ORVANE_VLC_RESOLVE(name)                                                    \
    api->name = reinterpret_cast<decltype(&::name)>(api->library_.symbol(#name));   \
    if (!api->name && !optional(#name)) throw EngineMissing("falta " #name);
    ORVANE_VLC_FUNCTIONS(ORVANE_VLC_RESOLVE)
#undef ORVANE_VLC_RESOLVE
    return api;
}

std::string VlcMedia::meta(libvlc_meta_t field) const {
    if (!get()) return {};
    char* text = api()->libvlc_media_get_meta(get(), field);
    if (!text) return {};
    std::string out(text);
    api()->libvlc_free(text);
    return out;
}

VlcInstance::VlcInstance(const std::vector<std::string>& library_candidates,
                         const std::vector<std::string>& options) {
    api_ = VlcApi::load(library_candidates);
    std::vector<const char*> argv;
    for (const auto& option : options) {
        if (option.starts_with(':')) {
            media_options_.push_back(option);
        } else {
            argv.push_back(option.c_str());
        }
    }
    instance_ = InstanceHandle(api_, api_->libvlc_new(static_cast<int>(argv.size()), argv.data()));
    if (!instance_) {
        const char* msg = api_->libvlc_errmsg();
        throw EngineError(msg && *msg ? msg : "libvlc_new no pudo crear la instancia");
    }
}

}  // namespace orvane::player::vlc
