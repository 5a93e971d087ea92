// Libraries bound by name at start-up (JPEG decoding, sockets); the program runs without
// them, minus JPEG-coded textures or the online lobby.
#pragma once

#include "platform/libraries.h"

// Callers cast a pointer to the function's real type before calling it; a pointer stays
// null while its library is not loaded or lacks the function.
#define ORVANTA_JPEG_FUNCTIONS(X) \
  X(ijlInit) X(ijlFree) X(ijlRead) X(ijlWrite) X(ijlGetLibVersion) X(ijlErrorStr)

#define ORVANTA_SOCKET_FUNCTIONS(X)                                                        \
  X(accept) X(bind) X(closesocket) X(connect) X(ioctlsocket) X(getpeername) X(getsockname) \
  X(getsockopt) X(htonl) X(htons) X(inet_addr) X(inet_ntoa) X(listen) X(ntohl) X(ntohs)    \
  X(recv) X(recvfrom) X(select) X(send) X(sendto) X(setsockopt) X(shutdown) X(socket)      \
  X(gethostbyaddr) X(gethostbyname) X(gethostname) X(getservbyport) X(getservbyname)       \
  X(getprotobynumber) X(getprotobyname) X(WSAStartup) X(WSACleanup) X(WSASetLastError)     \
  X(WSAGetLastError) X(WSAIsBlocking) X(WSAUnhookBlockingHook) X(WSASetBlockingHook)       \
  X(WSACancelBlockingCall) X(WSAAsyncGetServByName) X(WSAAsyncGetServByPort)               \
  X(WSAAsyncGetProtoByName) X(WSAAsyncGetProtoByNumber) X(WSAAsyncGetHostByName)           \
  X(WSAAsyncGetHostByAddr) X(WSACancelAsyncRequest) X(WSAAsyncSelect) X(WSARecv) X(WSASend)

#define ORVANTA_LIBRARY_POINTER(name) platform::ModuleFunction name = nullptr;

struct JpegLibraryFunctions {
  ORVANTA_JPEG_FUNCTIONS(ORVANTA_LIBRARY_POINTER)
};
struct SocketLibraryFunctions {
  ORVANTA_SOCKET_FUNCTIONS(ORVANTA_LIBRARY_POINTER)
};

#undef ORVANTA_LIBRARY_POINTER

extern JpegLibraryFunctions jpegLibrary;
extern SocketLibraryFunctions socketLibrary;

inline constexpr const char* kJpegLibraryName = "ijl10.dll";
inline constexpr const char* kSocketLibraryName = "ws2_32.dll";

// Missing functions leave their pointers null; false only when the library is absent.
bool LoadJpegLibrary(const char* name);
void UnloadJpegLibrary();
bool IsJpegLibraryLoaded();

// False when the library is absent or at the first missing function in table order; the
// library then stays loaded with the pointers resolved so far.
bool LoadSocketLibrary(const char* name);
void UnloadSocketLibrary();
bool IsSocketLibraryLoaded();
