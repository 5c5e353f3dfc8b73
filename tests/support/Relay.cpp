/*
 * Listens on a unix socket in a temporary folder that has the same socket name as the real
 * server's, so a client given host() and the same port connects here. One background thread polls
 * every 20 ms, accepts clients, opens an upstream socket to the server for each and copies bytes
 * both ways. The atomic flags the test thread sets are read at the top of each pass. fds_ and
 * heldFds_ are used only by that thread until the destructor joins it.
 */
#include "support/Relay.h"

#include "support/DbFixture.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace testsupport {

namespace {

sockaddr_un address(const std::string& path) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // a is zeroed, and copying at most one byte less than the field keeps sun_path terminated; a
    // longer path is cut short.
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    return a;
}

}  // namespace

Relay::Relay() : server_(QStringLiteral("%1/.s.PGSQL.%2").arg(pgHost()).arg(pgPort()).toStdString()) {
    path_ = dir_.filePath(QStringLiteral(".s.PGSQL.%1").arg(pgPort())).toStdString();
    listen_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un a = address(path_);
    if (::bind(listen_, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 8) != 0)
        ADD_FAILURE() << "relay: " << std::strerror(errno);
    // The thread starts last, once the listening socket is bound and listening.
    thread_ = std::thread([this] { relay(); });
}

Relay::~Relay() {
    // The thread is joined before any socket is closed, since it reads and writes them until it
    // sees stop_.
    stop_ = true;
    thread_.join();
    for (int fd : fds_) ::close(fd);
    for (int fd : heldFds_) ::close(fd);
    ::close(listen_);
}

void Relay::relay() {
    while (!stop_) {
        if (silent_) {
            ::poll(nullptr, 0, 20);
            continue;
        }
        if (cut_) {
            // Closes both ends of every passed pair. Held connections are not in fds_ and stay
            // held.
            for (int fd : fds_) ::close(fd);
            fds_.clear();
            cut_ = false;
        }
        if (!holding_) {
            // After release(), the held clients are connected upstream on the thread's next pass.
            for (int client : heldFds_) pass(client);
            heldFds_.clear();
        }
        std::vector<pollfd> p{{listen_, POLLIN, 0}};
        for (int fd : fds_) p.push_back({fd, POLLIN, 0});
        // The flags are read again after poll, so a silence or cut asked for during the wait stops
        // any reading in this pass.
        if (::poll(p.data(), p.size(), 20) <= 0 || silent_ || cut_) continue;
        if (p[0].revents & POLLIN) {
            const int client = ::accept(listen_, nullptr, nullptr);
            if (holding_) {
                heldFds_.push_back(client);
                // held_ counts every connection held so far; release() does not lower it.
                ++held_;
            } else {
                pass(client);
            }
            // After an accept the loop starts over, so the new pair joins the next poll.
            continue;
        }
        for (size_t i = 1; i < p.size(); ++i) {
            if (!(p[i].revents & (POLLIN | POLLHUP))) continue;
            // fds_ keeps each client and its upstream side by side, so flipping the lowest bit
            // gives the partner: entry 2 pairs with 3, and 3 with 2.
            const size_t k = i - 1, peer = k ^ 1;   // pairs: client, upstream
            char buffer[8192];
            const ssize_t n = ::read(fds_[k], buffer, sizeof buffer);
            // Data is written to the partner until all of it is sent or a write fails. A read of
            // zero or less half-closes the partner's writing side instead.
            if (n > 0) {
                for (ssize_t done = 0; done < n;) {
                    const ssize_t w = ::write(fds_[peer], buffer + done, size_t(n - done));
                    if (w <= 0) break;
                    done += w;
                }
            } else {
                ::shutdown(fds_[peer], SHUT_WR);
            }
        }
    }
}

void Relay::pass(int client) {
    // Each client gets its own upstream connection to the real server, pushed right after it so
    // the pairs keep their order.
    const int upstream = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un a = address(server_);
    ::connect(upstream, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    fds_.push_back(client);
    fds_.push_back(upstream);
}

}  // namespace testsupport
