// Launch to first frame, measured the same way for every player: starts
// the command and reads the whole screen every few milliseconds until the
// generated test picture (distinct red, green and blue areas) is on it.
// Prints the seconds from the start to that moment, then ends the player.
//   frame_watch TIMEOUT_S COMMAND [ARGS...]
// Exit status 0 when the picture showed, 1 when it did not in time.
//
// The screen is read through shared memory (MIT-SHM). A plain GetImage of
// a 1600×1000 screen sends 6.4 MB down the socket and holds a virtual
// X server for about 17 ms; read every 3 ms it kept the server busy most of
// the time, and every X request of the player being measured queued behind
// it. A player that makes many round trips while it starts (a Qt interface)
// was slowed several times more than one that makes few. Through shared
// memory a read costs the server about half a millisecond.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Enough screen points of each primary colour, as the test picture's
// bars have and no player's own interface (dark, with an orange logo or
// caption) does.
bool shows_test_picture(XImage* img) {
    int red = 0, green = 0, blue = 0;
    for (int y = 0; y < img->height; y += 6) {
        for (int x = 0; x < img->width; x += 6) {
            const unsigned long p = XGetPixel(img, x, y);
            const int r = static_cast<int>((p >> 16) & 0xff);
            const int g = static_cast<int>((p >> 8) & 0xff);
            const int b = static_cast<int>(p & 0xff);
            if (r > 150 && g < 90 && b < 90) ++red;
            if (g > 150 && r < 90 && b < 90) ++green;
            if (b > 150 && r < 90 && g < 90) ++blue;
        }
    }
    return red > 30 && green > 30 && blue > 30;
}

// The screen's contents, read through shared memory where the server
// offers it, else by plain GetImage.
class ScreenReader {
public:
    ScreenReader(Display* display, Window root) : display_(display), root_(root) {
        XWindowAttributes attrs;
        XGetWindowAttributes(display_, root_, &attrs);
        width_ = static_cast<unsigned>(attrs.width);
        height_ = static_cast<unsigned>(attrs.height);
        if (!XShmQueryExtension(display_)) return;
        shm_image_ = XShmCreateImage(display_, attrs.visual, static_cast<unsigned>(attrs.depth),
                                     ZPixmap, nullptr, &segment_, width_, height_);
        if (!shm_image_) return;
        segment_.shmid = shmget(IPC_PRIVATE,
                                static_cast<size_t>(shm_image_->bytes_per_line) * height_,
                                IPC_CREAT | 0600);
        if (segment_.shmid < 0) {
            release();
            return;
        }
        segment_.shmaddr = shm_image_->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
        // Marked for removal now: it goes when both sides have detached,
        // however this process ends.
        shmctl(segment_.shmid, IPC_RMID, nullptr);
        if (segment_.shmaddr == reinterpret_cast<char*>(-1)) {
            segment_.shmaddr = shm_image_->data = nullptr;
            release();
            return;
        }
        segment_.readOnly = False;
        if (!XShmAttach(display_, &segment_)) {
            release();
            return;
        }
        XSync(display_, False);
        attached_ = true;
    }
    ~ScreenReader() { release(); }
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    bool shared() const { return attached_; }

    bool shows_test_picture_now() {
        if (attached_) {
            return XShmGetImage(display_, root_, shm_image_, 0, 0, AllPlanes) &&
                   shows_test_picture(shm_image_);
        }
        XImage* img = XGetImage(display_, root_, 0, 0, width_, height_, AllPlanes, ZPixmap);
        const bool seen = img && shows_test_picture(img);
        if (img) XDestroyImage(img);
        return seen;
    }

private:
    void release() {
        if (attached_) XShmDetach(display_, &segment_);
        attached_ = false;
        if (segment_.shmaddr) shmdt(segment_.shmaddr);
        segment_.shmaddr = nullptr;
        if (shm_image_) {
            shm_image_->data = nullptr;
            XDestroyImage(shm_image_);
            shm_image_ = nullptr;
        }
    }

    Display* display_;
    Window root_;
    unsigned width_ = 0, height_ = 0;
    XShmSegmentInfo segment_{};
    XImage* shm_image_ = nullptr;
    bool attached_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: frame_watch TIMEOUT_S COMMAND [ARGS...]\n");
        return 2;
    }
    const double timeout = std::atof(argv[1]);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "frame_watch: no display\n");
        return 2;
    }
    int status = 1;
    {
        ScreenReader screen(display, DefaultRootWindow(display));
        if (!screen.shared()) {
            std::fprintf(stderr, "frame_watch: no shared-memory screen reads; the figures are high\n");
        }
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = fork();
        if (child == 0) {
            setpgid(0, 0);
            // Our standard output carries the figure alone.
            if (const int null = open("/dev/null", O_WRONLY); null >= 0) dup2(null, STDOUT_FILENO);
            execvp(argv[2], argv + 2);
            _exit(127);
        }
        for (;;) {
            const double elapsed =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (elapsed > timeout) break;
            if (screen.shows_test_picture_now()) {
                std::printf("%.3f\n", elapsed);
                status = 0;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        kill(-child, SIGTERM);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        kill(-child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    XCloseDisplay(display);
    return status;
}
