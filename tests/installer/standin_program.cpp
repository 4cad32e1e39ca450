// Stands in for the player in installer tests of builds without the GUI
// program: a window-less process that stays running (holding its file, as
// the real program does) until it is ended or a minute has passed.
#include <windows.h>

int main() {
    ::Sleep(60 * 1000);
    return 0;
}
