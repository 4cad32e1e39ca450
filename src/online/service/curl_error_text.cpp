/*
 * Puts libcurl's failures into Spanish words. transfer_detail starts from the handle of a failed
 * transfer and, for a few codes, asks it for something more exact: the system's error number, the
 * certificate check's result or the count of missing bytes. If the handle has nothing useful, it
 * falls back to curl_code_text, which needs the code alone. The texts in the tables are fragments
 * with no capital or full stop, so that callers can set them inside a longer message.
 */
#include "online/service/curl_error_text.h"

#include "app/system_error_text.h"

namespace orvane::online {

// Needs no handle, so it also serves failures outside a transfer, such as those of
// curl_global_init and curl_easy_setopt.
std::string curl_code_text(CURLcode rc) {
    switch (rc) {
        case CURLE_OK: return "sin error";
        case CURLE_UNSUPPORTED_PROTOCOL: return "protocolo no admitido";
        case CURLE_FAILED_INIT: return "no se pudo iniciar la petición";
        case CURLE_URL_MALFORMAT: return "la dirección está mal formada";
        case CURLE_NOT_BUILT_IN: return "función no disponible en esta versión de la biblioteca de red";
        case CURLE_COULDNT_RESOLVE_PROXY: return "no se encontró el nombre del proxy";
        case CURLE_COULDNT_RESOLVE_HOST: return "no se encontró el nombre del servidor";
        case CURLE_COULDNT_CONNECT: return "no se pudo establecer la conexión";
        case CURLE_WEIRD_SERVER_REPLY: return "el servidor dio una respuesta no válida";
        case CURLE_REMOTE_ACCESS_DENIED: return "el servidor denegó el acceso";
        case CURLE_HTTP2: return "error en la capa HTTP/2";
        case CURLE_PARTIAL_FILE: return "la conexión se cerró antes de recibir toda la respuesta";
        case CURLE_HTTP_RETURNED_ERROR: return "el servidor respondió con un error HTTP";
        // libcurl also gives this code when a header or body callback returns fewer bytes than it
        // was handed, which is how Transfer stops a fetch. download rethrows the failure kept by
        // the callback first, so this text is for a write error without one.
        case CURLE_WRITE_ERROR: return "no se pudieron guardar los datos recibidos";
        case CURLE_UPLOAD_FAILED: return "falló el envío";
        case CURLE_READ_ERROR: return "no se pudieron leer los datos que enviar";
        case CURLE_OUT_OF_MEMORY: return "no queda memoria suficiente";
        case CURLE_OPERATION_TIMEDOUT: return "se agotó el tiempo de espera";
        case CURLE_RANGE_ERROR: return "el servidor no admite pedir una parte del archivo";
        case CURLE_SSL_CONNECT_ERROR: return "falló la negociación de la conexión segura";
        case CURLE_BAD_DOWNLOAD_RESUME: return "no se pudo reanudar la descarga";
        // The result of a progress callback that returns non-zero. Transfer keeps its own failure
        // before doing so, and that one is reported instead.
        case CURLE_ABORTED_BY_CALLBACK: return "la transferencia se detuvo";
        case CURLE_BAD_FUNCTION_ARGUMENT: return "argumento no válido";
        case CURLE_INTERFACE_FAILED: return "no se pudo usar la interfaz de red";
        case CURLE_TOO_MANY_REDIRECTS: return "demasiadas redirecciones";
        case CURLE_UNKNOWN_OPTION: return "opción desconocida";
        case CURLE_GOT_NOTHING: return "el servidor no envió ninguna respuesta";
        case CURLE_SSL_ENGINE_NOTFOUND: return "no se encontró el motor criptográfico";
        case CURLE_SSL_ENGINE_SETFAILED: return "no se pudo elegir el motor criptográfico";
        case CURLE_SEND_ERROR: return "falló el envío de datos por la red";
        case CURLE_RECV_ERROR: return "falló la recepción de datos de la red";
        // This is about the client's own certificate, not the server's, which has the codes for
        // verification and issuer below.
        case CURLE_SSL_CERTPROBLEM: return "problema con el certificado propio";
        case CURLE_SSL_CIPHER: return "no se pudo usar el cifrado pedido";
        // CURLE_SSL_CACERT is an alias of this code in current libcurl, so a case for it would be
        // a duplicate label and would not compile.
        case CURLE_PEER_FAILED_VERIFICATION: return "no se pudo verificar el certificado del servidor";
        case CURLE_BAD_CONTENT_ENCODING: return "codificación del contenido no reconocida";
        case CURLE_FILESIZE_EXCEEDED: return "el archivo supera el tamaño máximo";
        case CURLE_USE_SSL_FAILED: return "no se pudo usar una conexión segura";
        case CURLE_SEND_FAIL_REWIND: return "no se pudo repetir el envío";
        case CURLE_SSL_ENGINE_INITFAILED: return "no se pudo iniciar el motor criptográfico";
        case CURLE_LOGIN_DENIED: return "el servidor rechazó el inicio de sesión";
        case CURLE_REMOTE_FILE_NOT_FOUND: return "el archivo no existe en el servidor";
        case CURLE_SSL_SHUTDOWN_FAILED: return "no se pudo cerrar bien la conexión segura";
        case CURLE_AGAIN: return "la red no está lista; inténtelo de nuevo";
        case CURLE_SSL_CRL_BADFILE: return "no se pudo leer la lista de certificados revocados";
        case CURLE_SSL_ISSUER_ERROR: return "el emisor del certificado del servidor no es el esperado";
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH: return "la clave pública del servidor no es la esperada";
        case CURLE_SSL_INVALIDCERTSTATUS: return "el estado del certificado del servidor no es válido";
        case CURLE_HTTP2_STREAM: return "error en un flujo HTTP/2";
        case CURLE_RECURSIVE_API_CALL: return "llamada a la biblioteca de red desde su propio aviso";
        case CURLE_AUTH_ERROR: return "falló la autenticación";
        case CURLE_HTTP3: return "error en la capa HTTP/3";
        case CURLE_QUIC_CONNECT_ERROR: return "falló la conexión QUIC";
        case CURLE_PROXY: return "error del proxy";
        case CURLE_SSL_CLIENTCERT: return "el servidor pidió un certificado propio";
        case CURLE_SSL_CACERT_BADFILE: return "no se pudo leer el archivo de autoridades de certificación";
        case CURLE_QUOTE_ERROR: return "el servidor rechazó una orden";
        case CURLE_HTTP_POST_ERROR: return "no se pudo preparar el envío";
        case CURLE_FILE_COULDNT_READ_FILE: return "no se pudo leer el archivo local";
        case CURLE_FUNCTION_NOT_FOUND: return "falta una función de la biblioteca de red";
        case CURLE_SETOPT_OPTION_SYNTAX: return "opción mal formada";
        case CURLE_REMOTE_DISK_FULL: return "no queda espacio en el servidor";
        case CURLE_REMOTE_FILE_EXISTS: return "el archivo ya existe en el servidor";
        case CURLE_CHUNK_FAILED: return "falló el aviso de un fragmento";
        case CURLE_NO_CONNECTION_AVAILABLE: return "se alcanzó el límite de conexiones";
        case CURLE_SSH: return "error en la capa SSH";
        // Protocols this program never asks for.
        case CURLE_FTP_ACCEPT_FAILED:
        // Labels in a group share the return that ends it, so a new one must go above that return.
        case CURLE_FTP_WEIRD_PASS_REPLY:
        case CURLE_FTP_ACCEPT_TIMEOUT:
        case CURLE_FTP_WEIRD_PASV_REPLY:
        case CURLE_FTP_WEIRD_227_FORMAT:
        case CURLE_FTP_CANT_GET_HOST:
        case CURLE_FTP_COULDNT_SET_TYPE:
        case CURLE_FTP_COULDNT_RETR_FILE:
        case CURLE_FTP_PORT_FAILED:
        case CURLE_FTP_COULDNT_USE_REST:
        case CURLE_FTP_PRET_FAILED:
        case CURLE_FTP_BAD_FILE_LIST: return "error del protocolo FTP";
        case CURLE_LDAP_CANNOT_BIND:
        case CURLE_LDAP_SEARCH_FAILED: return "error del protocolo LDAP";
        case CURLE_TFTP_NOTFOUND:
        case CURLE_TFTP_PERM:
        case CURLE_TFTP_ILLEGAL:
        case CURLE_TFTP_UNKNOWNID:
        case CURLE_TFTP_NOSUCHUSER: return "error del protocolo TFTP";
        case CURLE_RTSP_CSEQ_ERROR:
        case CURLE_RTSP_SESSION_ERROR: return "error del protocolo RTSP";
#if LIBCURL_VERSION_NUM >= 0x075400
        // The version number holds major, minor and patch in one byte each, so 0x075400 is 7.84.0.
        // Older headers do not define this code, and naming it without the guard would break the
        // build.
        case CURLE_UNRECOVERABLE_POLL: return "error irrecuperable al esperar la red";
#endif
        // Also takes codes that a newer libcurl may add. Keeping the number lets the failure be
        // looked up: 200 would read "error de la biblioteca de red 200".
        default: return "error de la biblioteca de red " + std::to_string(static_cast<int>(rc));
    }
}

// Meant for a certificate that was already refused: 0 does not read as success here. The codes are
// plain numbers, so no OpenSSL header is needed.
std::string tls_verify_text(long verify_result) {
    switch (verify_result) {
        case 0:   // X509_V_OK: libcurl's own host name check failed
        case 62:  // X509_V_ERR_HOSTNAME_MISMATCH
        case 64:  // X509_V_ERR_IP_ADDRESS_MISMATCH
            return "el certificado no corresponde al nombre del servidor";
        case 2: return "no se encontró el certificado del emisor";
        case 4:
        case 7: return "la firma del certificado no es válida";
        case 9: return "el certificado aún no es válido";
        case 10: return "el certificado ha caducado";
        // These mean that a date field in the certificate is malformed, unlike 9 and 10, where a
        // readable date lies ahead or has passed.
        case 13:
        case 14: return "las fechas del certificado no son válidas";
        // Here the server's own certificate is self-signed; with 19 the self-signed one is further
        // up the chain.
        case 18: return "el certificado está firmado por sí mismo";
        case 19: return "la cadena de certificados termina en una autoridad que no es de confianza";
        case 20: return "la autoridad que emitió el certificado no está entre las de confianza";
        case 21: return "no se pudo verificar la firma del certificado";
        case 22: return "la cadena de certificados es demasiado larga";
        case 23: return "el certificado fue revocado";
        case 24: return "el certificado de una autoridad de la cadena no es válido";
        case 26: return "el certificado no sirve para identificar un servidor";
        case 27: return "el certificado no es de confianza";
        case 28: return "el certificado fue rechazado";
        default: return "el certificado no superó la comprobación (código " + std::to_string(verify_result) + ")";
    }
}

// Call it before the handle is cleaned up or used again, since the details are read from its last
// transfer.
std::string transfer_detail(CURL* handle, CURLcode rc) {
    switch (rc) {
        case CURLE_COULDNT_CONNECT: {
            long err = 0;
            // An error number of 0 means the system gave no reason, so the general text is used
            // instead of describing a success.
            if (curl_easy_getinfo(handle, CURLINFO_OS_ERRNO, &err) == CURLE_OK && err != 0) {
#ifdef _WIN32
                return windows_error_text(static_cast<unsigned long>(err));
#else
                return errno_text(static_cast<int>(err));
#endif
            }
            break;
        }
#ifndef _WIN32
        // OpenSSL's verification code; Schannel (Windows) reports none.
        case CURLE_PEER_FAILED_VERIFICATION: {
            long result = 0;
            // The check matters because `result` starts at 0, which tls_verify_text would read as
            // a host name mismatch even if the query had failed.
            if (curl_easy_getinfo(handle, CURLINFO_SSL_VERIFYRESULT, &result) == CURLE_OK) {
                return tls_verify_text(result);
            }
            break;
        }
#endif
        case CURLE_PARTIAL_FILE: {
            // libcurl reports -1 for a length the server did not announce. As -1 is not greater
            // than any received count, such a reply gets the general text.
            curl_off_t announced = -1, received = 0;
            if (curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK &&
                curl_easy_getinfo(handle, CURLINFO_SIZE_DOWNLOAD_T, &received) == CURLE_OK &&
                announced > received) {
                // With 1000 bytes announced and 400 received, the message says that 600 were
                // missing.
                return "la conexión se cerró cuando faltaban " + std::to_string(announced - received) +
                       " bytes por recibir";
            }
            break;
        }
        default: break;
    }
    // Reached by each case above that breaks without a detail of its own.
    return curl_code_text(rc);
}

}  // namespace orvane::online
