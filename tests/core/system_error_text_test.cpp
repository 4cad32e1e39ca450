/*
 * Checks the Spanish texts given for failed system calls, from three sources: errno values,
 * std::error_code and Windows error numbers. Two tables pair codes with their exact expected
 * texts, including unknown codes that fall back to a numbered text. A separate sweep over a list
 * of errno values asks only that each has a text that is neither that fallback nor the C library's
 * own.
 */
#include "app/system_error_text.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using orvane::errno_text;
using orvane::error_code_text;
using orvane::windows_error_text;

// The reasons a file, folder or socket call gives, as a user reads them.
TEST(SystemErrorText, FileAndSocketReasonsReadInSpanish) {
    // 9999 stands for a code without a text of its own: the number itself must then appear in the
    // message.
    const std::vector<std::pair<int, std::string>> cases{
        {EISDIR, "es una carpeta"},
        {EACCES, "permiso denegado"},
        {ENOSPC, "no queda espacio en el disco"},
        {ENOENT, "no existe el archivo o la carpeta"},
        {ENOTDIR, "no es una carpeta"},
        {EROFS, "el sistema de archivos es de solo lectura"},
        {EEXIST, "el archivo ya existe"},
        {ENAMETOOLONG, "el nombre del archivo es demasiado largo"},
        {ECONNREFUSED, "conexión rechazada"},
        {9999, "error del sistema 9999"},
    };
    for (const auto& [code, text] : cases) EXPECT_EQ(errno_text(code), text) << code;
    // make_error_code on a std::errc gives the generic category, whose values are the errno
    // constants, so these must read like EISDIR and EACCES above.
    EXPECT_EQ(error_code_text(std::make_error_code(std::errc::is_a_directory)), "es una carpeta");
    EXPECT_EQ(error_code_text(std::make_error_code(std::errc::permission_denied)), "permiso denegado");
}

// Every errno a file or socket call of the program can meet has a text of
// its own (not the numbered fallback), and none is the system's English.
TEST(SystemErrorText, EveryReasonTheProgramMeetsIsMapped) {
    // EDQUOT is guarded because not every platform defines it; the other names must exist wherever
    // this compiles.
    const int met[] = {EPERM,     ENOENT,     EIO,       EBADF,        EAGAIN,       ENOMEM,
                       EACCES,    EBUSY,      EEXIST,    EXDEV,        ENOTDIR,      EISDIR,
                       EINVAL,    ENFILE,     EMFILE,    ETXTBSY,      EFBIG,        ENOSPC,
                       EROFS,     EMLINK,     EPIPE,     ENAMETOOLONG, ENOTEMPTY,    ELOOP,
                       ENOSYS,    EOVERFLOW,  EILSEQ,    ECONNREFUSED, ECONNRESET,   ETIMEDOUT,
                       EADDRINUSE, EADDRNOTAVAIL, ENETUNREACH, EHOSTUNREACH, ENOTCONN, EINTR,
#ifdef EDQUOT
                       EDQUOT,
#endif
                       ENOTSUP};
    for (const int code : met) {
        const std::string text = errno_text(code);
        // rfind with position 0 can match only at the start, so it returns 0 exactly when the text
        // begins with the fallback's words.
        EXPECT_NE(text.rfind("error del sistema", 0), 0u) << code << " falls back to its number";
        EXPECT_NE(text, std::strerror(code)) << code;
    }
}

TEST(SystemErrorText, WindowsCodesReadInSpanish) {
    // The keys are unsigned long because values such as 0x800B0100 do not fit a 32-bit signed int.
    // The last two rows fix both forms of the fallback: 4242 is written in decimal, 0x80070057 in
    // hexadecimal with its prefix.
    const std::vector<std::pair<unsigned long, std::string>> cases{
        {2, "no existe el archivo"},
        {3, "no existe la ruta"},
        {5, "acceso denegado"},
        {32, "otro proceso está usando el archivo"},
        {112, "no queda espacio en el disco"},
        {183, "el archivo ya existe"},
        {267, "el nombre de la carpeta no es válido"},
        {10061, "conexión rechazada"},
        {0x800B0100, "el archivo no está firmado"},
        {0x800B0109, "la firma remite a una autoridad que no es de confianza"},
        {4242, "error del sistema 4242"},
        {0x80070057, "error del sistema 0x80070057"},
    };
    for (const auto& [code, text] : cases) EXPECT_EQ(windows_error_text(code), text) << code;
}

}  // namespace
