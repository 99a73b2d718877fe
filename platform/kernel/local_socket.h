#pragma once
// Local (Unix domain) sockets, which carry the conversations and the
// automation calls between the processes of one user.
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace plat {

// True when the peer of a connected local socket runs as this process's user.
inline bool SameUserPeer(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid();
}

// The process at the other end of a connected local socket (0 when unknown).
inline pid_t PeerProcess(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 ? cred.pid : 0;
}

// The address of the local socket at `path`, which fits sockaddr_un::sun_path.
inline sockaddr_un LocalSocketAddress(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return addr;
}

} // namespace plat
