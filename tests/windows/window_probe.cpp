// Reads what a Windows program's windows show, from outside, for the tests
// under Wine (the Linux side sees only the top-level X windows):
//   window_probe window TITLE
//       one JSON object: the visible top-level window of that title (its
//       rectangle on the screen, the display's DPI), and each of its
//       descendants (class, text, rectangle, visibility, the width of its
//       text in the font the toolkit gives its controls, a list's column
//       widths)
//   window_probe group-icon EXE SIZE OUT [INDEX]
//       prints the name of the executable's first icon group, and writes its
//       icon INDEX (0 unless given: what Explorer and "exe,0" take) drawn at
//       SIZE x SIZE over grey #808080 to OUT as raw RGB bytes
// Wine answers WM_GETICON only inside the window's own process, so the
// window's icon is read from what Wine hands the X server (_NET_WM_ICON).
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string utf8(const std::wstring& w) {
    if (w.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(std::size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

std::wstring wide(const char* s) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
    std::wstring w(std::size_t(n > 0 ? n - 1 : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s, -1, w.data(), n);
    return w;
}

std::string json_text(const std::string& s) {
    std::string out = "\"";
    for (const unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

std::wstring window_text(HWND w) {
    std::wstring text(std::size_t(GetWindowTextLengthW(w)) + 1, L'\0');
    text.resize(std::size_t(GetWindowTextW(w, text.data(), int(text.size()))));
    return text;
}

std::string rect_json(const RECT& r) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "[%ld, %ld, %ld, %ld]", r.left, r.top, r.right - r.left,
                  r.bottom - r.top);
    return buf;
}

// The display's DPI, as a program aware of it sees it (one display here).
UINT display_dpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return UINT(dpi);
}

// The font the toolkit gives a control: the system's message font at the
// display's DPI (Wine keeps a process's fonts to that process, so the
// control's own cannot be read from here).
LOGFONTW control_font() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    using ForDpi = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
    auto for_dpi = reinterpret_cast<ForDpi>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32"), "SystemParametersInfoForDpi")));
    if (!for_dpi || !for_dpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, display_dpi())) {
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    }
    return metrics.lfMessageFont;
}

// The width of `text` in the font the control draws with.
int text_width(const std::wstring& text) {
    const LOGFONTW logical = control_font();
    HFONT font = CreateFontIndirectW(&logical);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
    return int(size.cx);
}

BOOL CALLBACK describe_child(HWND w, LPARAM out) {
    auto& items = *reinterpret_cast<std::vector<std::string>*>(out);
    wchar_t cls[128] = {};
    GetClassNameW(w, cls, 127);
    const std::wstring text = window_text(w);
    RECT r{};
    GetWindowRect(w, &r);
    std::string item = "{\"class\": " + json_text(utf8(cls)) + ", \"text\": " + json_text(utf8(text)) +
                       ", \"rect\": " + rect_json(r) +
                       ", \"visible\": " + (IsWindowVisible(w) ? "true" : "false") +
                       ", \"text_width\": " + std::to_string(text_width(text)) +
                       ", \"ink_width\": " +
                       std::to_string(text_width(text.substr(0, text.find_last_not_of(L' ') + 1)));
    if (lstrcmpiW(cls, WC_LISTVIEWW) == 0) {
        HWND header = reinterpret_cast<HWND>(SendMessageW(w, LVM_GETHEADER, 0, 0));
        const int count = header ? int(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
        item += ", \"columns\": [";
        for (int i = 0; i < count; ++i) {
            if (i) item += ", ";
            item += std::to_string(SendMessageW(w, LVM_GETCOLUMNWIDTH, WPARAM(i), 0));
        }
        item += "]";
    }
    items.push_back(item + "}");
    return TRUE;
}

struct Search {
    std::wstring title;
    HWND found = nullptr;
};

BOOL CALLBACK match_title(HWND w, LPARAM arg) {
    auto& search = *reinterpret_cast<Search*>(arg);
    if (!IsWindowVisible(w) || window_text(w) != search.title) return TRUE;
    search.found = w;
    return FALSE;
}

// The visible top-level window of that title (the toolkit keeps hidden
// ones of its own too).
HWND find_window(const char* title) {
    Search search{wide(title)};
    EnumWindows(match_title, reinterpret_cast<LPARAM>(&search));
    if (!search.found) std::fprintf(stderr, "no window titled %s\n", title);
    return search.found;
}

int describe(const char* title) {
    HWND w = find_window(title);
    if (!w) return 1;
    RECT r{}, client{};
    GetWindowRect(w, &r);
    GetClientRect(w, &client);
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    OffsetRect(&client, origin.x, origin.y);
    std::vector<std::string> children;
    EnumChildWindows(w, describe_child, reinterpret_cast<LPARAM>(&children));
    std::printf("{\"rect\": %s, \"client\": %s, \"dpi\": %u, \"children\": [",
                rect_json(r).c_str(), rect_json(client).c_str(), display_dpi());
    for (std::size_t i = 0; i < children.size(); ++i) {
        std::printf("%s\n  %s", i ? "," : "", children[i].c_str());
    }
    std::printf("]}\n");
    return 0;
}

int write_icon(HICON icon, int size, const char* out) {
    if (!icon) {
        std::fprintf(stderr, "no icon\n");
        return 1;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size;
    info.bmiHeader.biHeight = -size;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, dib);
    HBRUSH grey = CreateSolidBrush(RGB(0x80, 0x80, 0x80));
    RECT all{0, 0, size, size};
    FillRect(dc, &all, grey);
    DeleteObject(grey);
    DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    GdiFlush();
    std::FILE* f = std::fopen(out, "wb");
    if (!f) return 1;
    const auto* p = static_cast<const unsigned char*>(bits);
    for (int i = 0; i < size * size; ++i) {
        const unsigned char rgb[3] = {p[4 * i + 2], p[4 * i + 1], p[4 * i]};
        std::fwrite(rgb, 1, 3, f);
    }
    std::fclose(f);
    SelectObject(dc, old);
    DeleteObject(dib);
    DeleteDC(dc);
    return 0;
}

BOOL CALLBACK first_name(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR out) {
    auto& found = *reinterpret_cast<std::wstring*>(out);
    found = IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name)) : name;
    return FALSE;
}

int group_icon(const char* exe, int size, const char* out, int index) {
    // The group's name, as the resource table orders them.
    if (HMODULE module = LoadLibraryExW(wide(exe).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {
        std::wstring name;
        EnumResourceNamesW(module, MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */, first_name,
                           reinterpret_cast<LONG_PTR>(&name));
        std::printf("%s\n", utf8(name).c_str());
        FreeLibrary(module);
    }
    // The image as the shell extracts icon 0 ("exe,0").
    HICON icon = nullptr;
    UINT id = 0;
    PrivateExtractIconsW(wide(exe).c_str(), index, size, size, &icon, &id, 1, 0);
    const int rc = write_icon(icon, size, out);
    if (icon) DestroyIcon(icon);
    return rc;
}

}  // namespace

int main(int argc, char** argv) {
    // Sizes and places as the program's own (per-monitor aware) windows have
    // them, not as Windows would scale them for a program unaware of DPI.
    using Awareness = BOOL(WINAPI*)(HANDLE);
    if (auto aware = reinterpret_cast<Awareness>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"user32"), "SetProcessDpiAwarenessContext")))) {
        aware(reinterpret_cast<HANDLE>(-4));
    } else {
        SetProcessDPIAware();
    }
    if (argc == 3 && std::string(argv[1]) == "window") return describe(argv[2]);
    if ((argc == 5 || argc == 6) && std::string(argv[1]) == "group-icon") {
        return group_icon(argv[2], std::atoi(argv[3]), argv[4], argc == 6 ? std::atoi(argv[5]) : 0);
    }
    std::fprintf(stderr, "uso: window_probe window TITULO | group-icon EXE TAMAÑO SALIDA [ÍNDICE]\n");
    return 2;
}
