// The system's reasons for a failure, in Spanish: errno values, Windows
// error codes (Win32, Winsock, code-signature checks) and the standard
// library's error codes. The system's own words follow the user's language
// (or are English under the C locale), and they stand inside Spanish
// messages ("Error al guardar radios: {file}: es una carpeta"), so every
// reason the program shows or writes comes from this one table.
// Header-only: the platform layer and the pure rules both use it, and
// neither links the other.
#pragma once

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

namespace orvane {

namespace system_error_detail {

// Writes `kind` and the number, either in plain decimal or as at least eight upper-case hex digits
// padded with zeros.
inline std::string unknown(const char* kind, unsigned long code, bool hex) {
    // The longest `kind` used here, "error del sistema", has 17 characters; with a space, the 20
    // digits of the largest 64-bit number and the final null that makes 39. snprintf would cut a
    // longer text rather than overrun the buffer.
    char text[48];
    std::snprintf(text, sizeof text, hex ? "%s 0x%08lX" : "%s %lu", kind, code);
    return text;
}

}  // namespace system_error_detail

// The reason an errno value stands for; an unknown one is named by its
// number ("error del sistema 1234").
inline std::string errno_text(int err) {
    // The cases use the macros because errno numbers differ between systems. Two macros with the
    // same value cannot both be labels in one switch, so a new case needs a check for aliases, as
    // the #if lines further down do.
    switch (err) {
        case 0: return "sin error";
        case EPERM: return "operación no permitida";
        case ENOENT: return "no existe el archivo o la carpeta";
        case ESRCH: return "no existe el proceso";
        case EINTR: return "la llamada se interrumpió";
        case EIO: return "error de entrada/salida";
        case ENXIO: return "no existe el dispositivo o la dirección";
        case E2BIG: return "la lista de argumentos es demasiado larga";
        case ENOEXEC: return "el archivo no es un programa que se pueda ejecutar";
        case EBADF: return "descriptor de archivo no válido";
        case ECHILD: return "no hay procesos hijos";
        case EAGAIN: return "el recurso no está disponible por ahora";
        case ENOMEM: return "no queda memoria suficiente";
        case EACCES: return "permiso denegado";
        case EFAULT: return "dirección de memoria no válida";
        case EBUSY: return "el dispositivo o el recurso está ocupado";
        case EEXIST: return "el archivo ya existe";
        case EXDEV: return "no se puede mover entre discos distintos";
        case ENODEV: return "no existe el dispositivo";
        case ENOTDIR: return "no es una carpeta";
        case EISDIR: return "es una carpeta";
        case EINVAL: return "argumento no válido";
        case ENFILE: return "hay demasiados archivos abiertos en el sistema";
        case EMFILE: return "hay demasiados archivos abiertos";
        case ENOTTY: return "el dispositivo no admite la operación";
        case ETXTBSY: return "el archivo está en uso";
        case EFBIG: return "el archivo es demasiado grande";
        case ENOSPC: return "no queda espacio en el disco";
        case ESPIPE: return "no se puede saltar a otra posición";
        case EROFS: return "el sistema de archivos es de solo lectura";
        case EMLINK: return "demasiados enlaces";
        case EPIPE: return "la otra parte cerró la conexión";
        // EDOM and ERANGE are different numbers that share one text.
        case EDOM:
        case ERANGE: return "resultado fuera de rango";
        case EDEADLK: return "se evitó un bloqueo mutuo";
        case ENAMETOOLONG: return "el nombre del archivo es demasiado largo";
        case ENOLCK: return "no quedan bloqueos disponibles";
        case ENOSYS: return "función no implementada";
        case ENOTEMPTY: return "la carpeta no está vacía";
        case ELOOP: return "demasiados niveles de enlaces simbólicos";
        case EILSEQ: return "secuencia de bytes no válida";
        case EOVERFLOW: return "valor demasiado grande";
        case ECANCELED: return "operación cancelada";
        case ENOTSOCK: return "no es un socket";
        case EMSGSIZE: return "mensaje demasiado largo";
        case EAFNOSUPPORT:
        case EPROTONOSUPPORT: return "protocolo o familia de direcciones no admitidos";
        case EADDRINUSE: return "la dirección ya está en uso";
        case EADDRNOTAVAIL: return "la dirección no está disponible";
        case ENETDOWN: return "la red no funciona";
        case ENETUNREACH: return "no se puede llegar a la red";
        case ECONNABORTED: return "se abortó la conexión";
        case ECONNRESET: return "la otra parte cortó la conexión";
        case ENOBUFS: return "no queda espacio en los búferes";
        case EISCONN: return "el socket ya está conectado";
        case ENOTCONN: return "el socket no está conectado";
        case ETIMEDOUT: return "se agotó el tiempo de espera";
        case ECONNREFUSED: return "conexión rechazada";
        case EHOSTUNREACH: return "no hay ruta hasta el servidor";
        case EALREADY: return "ya hay una operación en curso";
        case EINPROGRESS: return "la operación está en curso";
#if EOPNOTSUPP != ENOTSUP
        // Linux gives both names the same value, and a second label would then be a duplicate that
        // does not compile. Where the values differ, this label falls through to the text of
        // ENOTSUP.
        case EOPNOTSUPP:
#endif
        case ENOTSUP: return "operación no admitida";
#if EWOULDBLOCK != EAGAIN
        // Needed only where the value is not that of EAGAIN; the text repeats EAGAIN's, so the
        // reader sees the same reason on either kind of system.
        case EWOULDBLOCK: return "el recurso no está disponible por ahora";
#endif
#ifdef EDQUOT
        // EDQUOT, ESTALE and EHOSTDOWN are not among the macros that standard C++ requires of
        // <cerrno>, so each is compiled in only where the system defines it.
        case EDQUOT: return "se superó la cuota de disco";
#endif
#ifdef ESTALE
        case ESTALE: return "el archivo de red ya no está disponible";
#endif
#ifdef EHOSTDOWN
        case EHOSTDOWN: return "el servidor no está en marcha";
#endif
        // A negative value wraps round in the cast: -1 shows as 4294967295 where unsigned long has
        // 32 bits.
        default: return system_error_detail::unknown("error del sistema", static_cast<unsigned long>(err), false);
    }
}

// The reason a Windows error code stands for (GetLastError, WSAGetLastError,
// the HRESULT of a signature check); an unknown one is named by its number.
inline std::string windows_error_text(unsigned long code) {
    // One switch can serve three families of codes because their numbers do not overlap: Win32
    // codes here stay below 2000, Winsock codes start at 10004, and the signature codes have the
    // top bit of 32 set. Those last match only as unsigned 32-bit values, not sign-extended to 64
    // bits.
    switch (code) {
        case 0: return "sin error";
        case 1: return "función no válida";
        case 2: return "no existe el archivo";
        // Win32 tells a missing file (2) from a missing folder on the way to it (3), where errno
        // has ENOENT for both.
        case 3: return "no existe la ruta";
        case 4: return "hay demasiados archivos abiertos";
        case 5: return "acceso denegado";
        case 6: return "identificador no válido";
        // ERROR_NOT_ENOUGH_MEMORY (8) and ERROR_OUTOFMEMORY (14) mean the same to the user.
        case 8:
        case 14: return "no queda memoria suficiente";
        case 15: return "la unidad no existe";
        case 17: return "no se puede mover entre unidades distintas";
        case 19: return "el disco está protegido contra escritura";
        case 21: return "la unidad no está preparada";
        case 23: return "error de datos en el disco";
        case 32: return "otro proceso está usando el archivo";
        // Unlike 32, where the file's sharing mode keeps others out, this is a lock on a range of
        // bytes, so opening the file may work and a read or write still fail.
        case 33: return "otro proceso ha bloqueado una parte del archivo";
        case 38: return "se llegó al final del archivo";
        // ERROR_HANDLE_DISK_FULL (39) and ERROR_DISK_FULL (112) both report a full disk.
        case 39:
        case 112: return "no queda espacio en el disco";
        case 53: return "no se encontró la ruta de red";
        // Creating a file that must be new reports 80, while creating a folder that exists reports
        // 183, so both are needed.
        case 80:
        case 183: return "el archivo ya existe";
        case 82: return "no se pudo crear el archivo o la carpeta";
        case 87: return "parámetro no válido";
        case 109: return "la tubería se cerró";
        case 122: return "el búfer es demasiado pequeño";
        case 123: return "el nombre del archivo, de la carpeta o de la unidad no es válido";
        case 126: return "no se encontró el módulo indicado";
        case 127: return "no se encontró la función indicada";
        case 145: return "la carpeta no está vacía";
        case 161: return "la ruta no es válida";
        case 193: return "no es un programa válido para Windows";
        case 203: return "no se encontró la variable de entorno";
        case 206: return "el nombre del archivo es demasiado largo";
        case 225: return "el archivo contiene un virus";
        case 267: return "el nombre de la carpeta no es válido";
        case 1117: return "error de entrada/salida del dispositivo";
        case 1155: return "no hay ningún programa asociado a este tipo de archivo";
        case 1223: return "la operación se canceló";
        case 1314: return "falta un privilegio necesario";
        case 1392: return "el archivo o la carpeta están dañados";
        case 1920: return "no se puede acceder al archivo";
        // Winsock
        case 10004: return "la llamada se interrumpió";
        // Winsock numbers its socket errors as the BSD errno value plus 10000: 13 is EACCES, so
        // 10013 is WSAEACCES and has the same text as in errno_text().
        case 10013: return "permiso denegado";
        case 10022: return "argumento no válido";
        case 10024: return "hay demasiados sockets abiertos";
        case 10035: return "el recurso no está disponible por ahora";
        case 10038: return "no es un socket";
        case 10048: return "la dirección ya está en uso";
        case 10049: return "la dirección no está disponible";
        case 10050: return "la red no funciona";
        case 10051: return "no se puede llegar a la red";
        // 10053 is an abort on this machine's side, 10054 a reset by the peer; the two texts keep
        // that difference.
        case 10053: return "se abortó la conexión";
        case 10054: return "la otra parte cortó la conexión";
        case 10055: return "no queda espacio en los búferes";
        case 10057: return "el socket no está conectado";
        case 10060: return "se agotó el tiempo de espera";
        case 10061: return "conexión rechazada";
        case 10065: return "no hay ruta hasta el servidor";
        // WSANOTINITIALISED: no successful WSAStartup came before the socket call. It has no errno
        // counterpart.
        case 10093: return "los sockets de Windows no están iniciados";
        // Code-signature checks (WinVerifyTrust)
        case 0x800B0100: return "el archivo no está firmado";
        // There is a signature, but the file's digest is not the signed one, as happens when the
        // file changes after signing; 0x800B0100 means that no signature was found.
        case 0x80096010: return "la firma no corresponde al contenido del archivo";
        case 0x800B0101: return "el certificado de la firma ha caducado";
        case 0x800B0109: return "la firma remite a una autoridad que no es de confianza";
        case 0x800B010A: return "no se pudo comprobar la cadena de certificados de la firma";
        case 0x800B010C: return "el certificado de la firma fue revocado";
        case 0x800B0111: return "el firmante no es de confianza";
        // A separate code from 0x800B0111, which stands for explicit distrust, given the same
        // words.
        case 0x800B0004: return "el firmante no es de confianza";
        case 0x800B0003: return "el tipo de archivo no admite firmas";
        // Both say that the revocation check could not be completed, which is not the same as
        // 0x800B010C, where the certificate is known to be revoked.
        case 0x80092012:
        case 0x80092013: return "no se pudo comprobar si el certificado de la firma fue revocado";
        default:
            // Codes above 65535 are written in hex, the usual form for an HRESULT, and smaller
            // ones in decimal: 1234 gives "error del sistema 1234", 0x800B0110 gives "error del
            // sistema 0x800B0110".
            return system_error_detail::unknown("error del sistema", code, code > 0xFFFFu);
    }
}

// The reason a standard-library error code stands for: the generic
// category holds errno values, the system category errno values on POSIX
// systems and Windows error codes on Windows.
inline std::string error_code_text(const std::error_code& ec) {
#ifdef _WIN32
    // This must come before the errno branch below, because the same number means different
    // things: system code 5 is "acceso denegado", but errno_text(5) would give "error de
    // entrada/salida".
    if (ec.category() == std::system_category()) {
        // value() is a signed int, so an HRESULT arrives negative. Going through unsigned int
        // keeps its 32 bits whatever the width of unsigned long: -2146762496 becomes 0x800B0100
        // and finds its case.
        return windows_error_text(static_cast<unsigned long>(static_cast<unsigned int>(ec.value())));
    }
#endif
    // On Windows the system category has already returned above, so only generic codes get this
    // far as errno values.
    if (ec.category() == std::generic_category() || ec.category() == std::system_category()) {
        return errno_text(ec.value());
    }
    // Numbers of other categories mean something only within their own, so they are not looked up:
    // std::io_errc::stream has value 1 and gives "error 1", not the text of EPERM.
    return system_error_detail::unknown("error", static_cast<unsigned long>(ec.value()), false);
}

}  // namespace orvane
