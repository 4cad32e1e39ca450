// Launch to first frame, measured the same way for every player: starts
// the command and reads the whole screen every few milliseconds until the
// generated test picture (distinct red, green and blue areas) is on it.
// Prints the seconds from the start to that moment, then ends the player.
//   frame_watch TIMEOUT_S COMMAND [ARGS...]
// Exit status 0 when the picture showed, 1 when it did not in time.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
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
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attrs;
    XGetWindowAttributes(display, root, &attrs);

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        // Our standard output carries the figure alone.
        if (const int null = open("/dev/null", O_WRONLY); null >= 0) dup2(null, STDOUT_FILENO);
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    int status = 1;
    for (;;) {
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (elapsed > timeout) break;
        XImage* img = XGetImage(display, root, 0, 0, static_cast<unsigned>(attrs.width),
                                static_cast<unsigned>(attrs.height), AllPlanes, ZPixmap);
        const bool seen = img && shows_test_picture(img);
        if (img) XDestroyImage(img);
        if (seen) {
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
    XCloseDisplay(display);
    return status;
}
