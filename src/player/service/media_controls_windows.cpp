// The player in Windows' own media controls (SystemMediaTransportControls,
// reached for a desktop window through ISystemMediaTransportControlsInterop):
// the volume flyout, the lock screen and the keyboard's media keys in other
// programs show its title and drive it. MinGW's headers do not declare these
// interfaces, so the few used are declared here from their ABI; the runtime
// (combase.dll) is opened at run time, so the program still starts on a
// system without it and simply goes without the controls.
// Before <windows.h>, which it includes after <winsock2.h>.
#include "platform/windows_text.h"

#include <inspectable.h>
#include <winstring.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <utility>

#include "app/diagnostics.h"
#include "app/utf8.h"
#include "player/service/desktop_services.h"

namespace orvane::player {

namespace {

// ---- the Windows.Media interfaces used, in their ABI's order -------------

// Windows.Media.MediaPlaybackStatus, MediaPlaybackType and
// SystemMediaTransportControlsButton.
enum : INT32 { STATUS_CLOSED = 0, STATUS_STOPPED = 2, STATUS_PLAYING = 3, STATUS_PAUSED = 4 };
enum : INT32 { TYPE_MUSIC = 1 };
// These are the numbers get_Button() writes. The gaps belong to buttons this program does not act
// on, and Invoke() drops them in its default case.
enum : INT32 {
    BUTTON_PLAY = 0,
    BUTTON_PAUSE = 1,
    BUTTON_STOP = 2,
    BUTTON_NEXT = 6,
    BUTTON_PREVIOUS = 7,
};

// The order of the methods is the contract: each call goes through a fixed slot of the object's
// table. IInspectable takes slots 0 to 5, so get_Title is slot 6 and put_Artist slot 11. Removing
// or moving a method, even one that is not called here, would send the later ones to the wrong
// function.
struct IMusicDisplayProperties : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Title(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Title(HSTRING value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AlbumArtist(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AlbumArtist(HSTRING value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Artist(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Artist(HSTRING value) = 0;
};

struct ISystemMediaTransportControlsDisplayUpdater : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Type(INT32* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Type(INT32 value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AppMediaId(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AppMediaId(HSTRING value) = 0;
    // Types not declared here are passed as plain IUnknown pointers. A pointer has the same size
    // whatever it points at, so the slot keeps its shape.
    virtual HRESULT STDMETHODCALLTYPE get_Thumbnail(IUnknown** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Thumbnail(IUnknown* value) = 0;
    // Slot 12: the six of IInspectable, then the six methods above. It hands out a reference that
    // the caller must release.
    virtual HRESULT STDMETHODCALLTYPE get_MusicProperties(IMusicDisplayProperties** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_VideoProperties(IUnknown** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ImageProperties(IUnknown** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE CopyFromFileAsync(INT32 type, IUnknown* file,
                                                        IUnknown** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE ClearAll() = 0;
    virtual HRESULT STDMETHODCALLTYPE Update() = 0;
};

struct ISystemMediaTransportControlsButtonPressedEventArgs : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Button(INT32* value) = 0;
};

// Declared ahead because the handler's Invoke() names the controls and the controls'
// add_ButtonPressed() names the handler.
struct ISystemMediaTransportControls;

// TypedEventHandler<SystemMediaTransportControls,
// SystemMediaTransportControlsButtonPressedEventArgs>.
struct IButtonPressedHandler : IUnknown {
    // Delegates derive from IUnknown and not from IInspectable, so this is slot 3, right after
    // Release().
    virtual HRESULT STDMETHODCALLTYPE Invoke(ISystemMediaTransportControls* sender,
                                             ISystemMediaTransportControlsButtonPressedEventArgs* args) = 0;
};

struct ISystemMediaTransportControls : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_PlaybackStatus(INT32* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_PlaybackStatus(INT32 value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DisplayUpdater(
        ISystemMediaTransportControlsDisplayUpdater** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SoundLevel(INT32* value) = 0;
    // The one-byte boolean of the ABI, not the four-byte BOOL: with BOOL* the getters would fill
    // only part of the caller's variable.
    virtual HRESULT STDMETHODCALLTYPE get_IsEnabled(boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsEnabled(boolean value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsPlayEnabled(boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsPlayEnabled(boolean value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsStopEnabled(boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsStopEnabled(boolean value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsPauseEnabled(boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsPauseEnabled(boolean value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsRecordEnabled(boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsRecordEnabled(boolean value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsFastForwardEnabled(boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsFastForwardEnabled(boolean value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsRewindEnabled(boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsRewindEnabled(boolean value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsPreviousEnabled(boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsPreviousEnabled(boolean value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsNextEnabled(boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsNextEnabled(boolean value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsChannelUpEnabled(boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsChannelUpEnabled(boolean value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsChannelDownEnabled(boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsChannelDownEnabled(boolean value) = 0;
    // The token names this registration and is what remove_ButtonPressed() needs later. It is a
    // 64-bit value in the ABI, passed here as a bare INT64.
    virtual HRESULT STDMETHODCALLTYPE add_ButtonPressed(IButtonPressedHandler* handler,
                                                        INT64* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_ButtonPressed(INT64 token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_PropertyChanged(IUnknown* handler, INT64* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_PropertyChanged(INT64 token) = 0;
};

struct ISystemMediaTransportControlsInterop : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE GetForWindow(HWND window, REFIID riid, void** controls) = 0;
};

// Interfaces are asked for by these values alone, so each must match its declaration above: a
// wrong one gives a failed call, or a pointer whose table does not fit the struct.
constexpr IID IID_CONTROLS = {0x99fa3ff4, 0x1742, 0x42a6, {0x90, 0x2e, 0x08, 0x7d, 0x41, 0xf9, 0x65, 0xec}};
constexpr IID IID_INTEROP = {0xddb0472d, 0xc911, 0x4a1f, {0x86, 0xd9, 0xdc, 0x3d, 0x71, 0xa9, 0x5f, 0x5a}};
constexpr IID IID_BUTTON_HANDLER = {0x0557e996, 0x7b23, 0x5bae, {0xaa, 0x81, 0xea, 0x0d, 0x67, 0x11, 0x43, 0xa4}};
constexpr IID IID_AGILE = {0x94ea2b94, 0xe9cc, 0x49e0, {0xc0, 0xff, 0xee, 0x64, 0xca, 0x8f, 0x5b, 0x90}};
constexpr IID IID_UNKNOWN = {0x00000000, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// ---- the runtime, opened at run time --------------------------------------

using GetFactory = HRESULT(WINAPI*)(HSTRING, REFIID, void**);
using CreateString = HRESULT(WINAPI*)(LPCWSTR, UINT32, HSTRING*);
using DeleteString = HRESULT(WINAPI*)(HSTRING);

// Owns the loaded library and the three functions found in it. The pointers hold only while the
// module is loaded, so whatever uses them has to be gone before this object is.
struct Runtime {
    HMODULE module = nullptr;
    GetFactory get_factory = nullptr;
    CreateString create_string = nullptr;
    DeleteString delete_string = nullptr;

    Runtime() {
        module = ::LoadLibraryW(L"combase.dll");
        if (!module) return;
        // The step through void* keeps GCC from warning about a cast between unlike function
        // types. A name that is not found leaves its pointer null, which usable() reports.
        get_factory = reinterpret_cast<GetFactory>(
            reinterpret_cast<void*>(::GetProcAddress(module, "RoGetActivationFactory")));
        create_string = reinterpret_cast<CreateString>(
            reinterpret_cast<void*>(::GetProcAddress(module, "WindowsCreateString")));
        delete_string = reinterpret_cast<DeleteString>(
            reinterpret_cast<void*>(::GetProcAddress(module, "WindowsDeleteString")));
    }
    ~Runtime() {
        if (module) ::FreeLibrary(module);
    }
    // A copy would free the same module a second time.
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // All three or nothing: a string that could be made but not deleted, or no factory, is treated
    // like a missing library.
    bool usable() const { return get_factory && create_string && delete_string; }
};

// One runtime string, for as long as a call needs it.
class RtString {
public:
    RtString(const Runtime& runtime, const std::wstring& text) : runtime_(runtime) {
        // The length is passed explicitly, in UTF-16 units. A failure leaves the value null, which
        // the runtime also uses for the empty string, so a caller can tell failure apart only when
        // its text was not empty.
        if (FAILED(runtime_.create_string(text.c_str(), static_cast<UINT32>(text.size()), &value_))) {
            value_ = nullptr;
        }
    }
    ~RtString() {
        if (value_) runtime_.delete_string(value_);
    }
    RtString(const RtString&) = delete;
    RtString& operator=(const RtString&) = delete;
    HSTRING get() const { return value_; }

private:
    // Held by reference for the delete call in the destructor, so the Runtime must outlive the
    // string.
    const Runtime& runtime_;
    HSTRING value_ = nullptr;
};

// Owns one COM reference and releases it on destruction. It never calls AddRef(): it is meant for
// pointers that arrive through an out parameter with a reference already counted for the caller.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() { reset(); }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    T* operator->() const { return ptr_; }
    T* get() const { return ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    // Lets go of the old pointer first, since the callee overwrites the address without looking at
    // it and the old reference would be lost.
    T** put() {
        reset();
        return &ptr_;
    }
    void** put_void() { return reinterpret_cast<void**>(put()); }
    void reset() {
        if (ptr_) ptr_->Release();
        ptr_ = nullptr;
    }

private:
    T* ptr_ = nullptr;
};

std::string hresult_text(HRESULT hr) {
    // "0x", eight digits and the closing zero take 11 of the 16 characters. E_OUTOFMEMORY, for
    // example, gives "0x8007000E".
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

// The handler of the controls' buttons. Called on one of the system's
// threads: it only hands the command on.
class ButtonHandler final : public IButtonPressedHandler {
public:
    explicit ButtonHandler(MediaCommandSink commands) : commands_(std::move(commands)) {}

    // Answers for the delegate itself, for IUnknown and for the agile marker, which has no methods
    // and tells COM that the object may be called from any thread without a proxy. All three share
    // one pointer, and each success counts a reference the caller must release.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        if (IsEqualIID(riid, IID_BUTTON_HANDLER) || IsEqualIID(riid, IID_UNKNOWN) ||
            IsEqualIID(riid, IID_AGILE)) {
            *object = static_cast<IButtonPressedHandler*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because the object, and references_ with it, may be gone by
        // the return.
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE Invoke(ISystemMediaTransportControls*,
                                     ISystemMediaTransportControlsButtonPressedEventArgs* args) override {
        // No case matches -1, so a value that was never written cannot pass for BUTTON_PLAY, which
        // is 0.
        INT32 button = -1;
        if (!args || FAILED(args->get_Button(&button))) return S_OK;
        using Kind = MediaCommand::Kind;
        switch (button) {
            case BUTTON_PLAY: commands_(MediaCommand{Kind::play}); break;
            case BUTTON_PAUSE: commands_(MediaCommand{Kind::pause}); break;
            case BUTTON_STOP: commands_(MediaCommand{Kind::stop}); break;
            case BUTTON_NEXT: commands_(MediaCommand{Kind::next}); break;
            case BUTTON_PREVIOUS: commands_(MediaCommand{Kind::previous}); break;
            default: break;
        }
        // Unknown buttons and unreadable arguments report success too: there is nothing the sender
        // could do about them.
        return S_OK;
    }

private:
    // Private, so the object can live only on the heap and end only through Release().
    ~ButtonHandler() = default;

    MediaCommandSink commands_;
    // Starts at 1, the reference of whoever creates it. Atomic because references may be taken and
    // dropped on different threads.
    std::atomic<ULONG> references_{1};
};

// Links one window to the system's controls. Either controls_ and display_ are both set or both
// are null, and a null controls_ makes publish() and the destructor do nothing. Construction
// therefore has no failure to report to its caller.
class TransportControls final : public NowPlayingListener {
public:
    TransportControls(MediaCommandSink commands, HWND window) {
        if (!runtime_.usable()) return;  // no runtime (before Windows 8): no controls
        const RtString name(runtime_, L"Windows.Media.SystemMediaTransportControls");
        ComPtr<ISystemMediaTransportControlsInterop> interop;
        // The name is not empty, so a null string here can only mean that creating it failed.
        HRESULT hr = name.get() ? runtime_.get_factory(name.get(), IID_INTEROP, interop.put_void())
                                : E_OUTOFMEMORY;
        // Each step runs only if the one before succeeded, so hr still holds the first failure
        // when it is logged below.
        if (SUCCEEDED(hr)) hr = interop->GetForWindow(window, IID_CONTROLS, controls_.put_void());
        if (SUCCEEDED(hr)) hr = controls_->get_DisplayUpdater(display_.put());
        if (FAILED(hr)) {
            // Windows without them (a server without its media features,
            // or Wine): the window goes on without.
            orvane::diagnostic("Controles multimedia de Windows no disponibles: " + hresult_text(hr));
            // GetForWindow() may have succeeded before the display updater failed. Dropping both
            // keeps the rule that a set controls_ implies a set display_.
            controls_.reset();
            display_.reset();
            return;
        }
        auto* handler = new ButtonHandler(std::move(commands));
        // Zero stands for "not registered", and the destructor then skips the removal.
        if (FAILED(controls_->add_ButtonPressed(handler, &token_))) token_ = 0;
        // Gives up the creator's reference. A successful registration holds its own and keeps the
        // handler alive; after a failed one this call deletes it.
        handler->Release();
        // Stop does not depend on what is playing, so it is enabled once here. The other buttons
        // follow the state given to publish().
        controls_->put_IsEnabled(TRUE);
        controls_->put_IsStopEnabled(TRUE);
        display_->put_Type(TYPE_MUSIC);
    }

    ~TransportControls() override {
        if (!controls_) return;
        // The handler goes first, while controls_ is still valid: members are released only after
        // this body ends.
        if (token_ != 0) controls_->remove_ButtonPressed(token_);
        display_->ClearAll();
        // Changes to the display, clearing included, show only after Update().
        display_->Update();
        controls_->put_PlaybackStatus(STATUS_CLOSED);
        controls_->put_IsEnabled(FALSE);
    }

    void publish(const NowPlaying& now) override {
        if (!controls_) return;
        // Compares just the fields used below, so repeated reports of the same state cost no calls
        // to the system. The first report always passes, even if it equals a default NowPlaying.
        if (published_ && now.status == shown_.status && now.can_play == shown_.can_play &&
            now.can_go_next == shown_.can_go_next && now.can_go_previous == shown_.can_go_previous &&
            now.track == shown_.track && now.title == shown_.title) {
            return;
        }
        const bool first = !published_;
        published_ = true;
        // Stores the new state and keeps the old one for the comparisons that follow.
        const NowPlaying before = std::exchange(shown_, now);
        // Track 0 wins over the status: going from track 3 paused to track 0 paused sends
        // STATUS_CLOSED and turns the pause button off.
        if (first || now.status != before.status || now.track != before.track) {
            controls_->put_PlaybackStatus(now.track == 0 ? STATUS_CLOSED
                                          : now.status == PlaybackStatus::playing ? STATUS_PLAYING
                                          : now.status == PlaybackStatus::paused  ? STATUS_PAUSED
                                                                                  : STATUS_STOPPED);
            controls_->put_IsPauseEnabled(now.track != 0 ? TRUE : FALSE);
        }
        controls_->put_IsPlayEnabled(now.can_play ? TRUE : FALSE);
        controls_->put_IsNextEnabled(now.can_go_next ? TRUE : FALSE);
        controls_->put_IsPreviousEnabled(now.can_go_previous ? TRUE : FALSE);
        // A new track with the same title is sent again as well.
        if (first || now.title != before.title || now.track != before.track) {
            ComPtr<IMusicDisplayProperties> music;
            if (SUCCEEDED(display_->get_MusicProperties(music.put()))) {
                // Invalid UTF-8 is dropped before the conversion to UTF-16. The string lives to
                // the end of this block, past both calls.
                const RtString title(runtime_,
                                     orvane::platform::widen(orvane::drop_invalid_utf8(now.title)));
                music->put_Title(title.get());
                display_->Update();
            }
        }
    }

private:
    // Declared first so that it is destroyed last: the interfaces below are released while
    // combase.dll is still loaded.
    Runtime runtime_;
    ComPtr<ISystemMediaTransportControls> controls_;
    ComPtr<ISystemMediaTransportControlsDisplayUpdater> display_;
    INT64 token_ = 0;
    bool published_ = false;
    // Meaningful only once published_ is true.
    NowPlaying shown_;
};

}  // namespace

// Returns an object even where the controls are unavailable, so the caller needs no special case.
// The position source is not used here.
std::unique_ptr<NowPlayingListener> start_media_controls(MediaCommandSink commands, PositionSource,
                                                         std::uintptr_t window) {
    return std::make_unique<TransportControls>(std::move(commands), reinterpret_cast<HWND>(window));
}

}  // namespace orvane::player
