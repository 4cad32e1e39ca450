// The process at the far end of a loopback TCP connection. Windows only;
// used by peer_is_same_user and by its tests.
#pragma once

#ifndef _WIN32
#error "windows_peer.h is for Windows builds only"
#endif

#include <winsock2.h>
#include <windows.h>

namespace orvane::platform {

// Id of the process that owns the other end of the connected IPv4 socket
// `s`, from the system's TCP connection table. Throws SystemError.
DWORD loopback_peer_process_id(SOCKET s);

}  // namespace orvane::platform
