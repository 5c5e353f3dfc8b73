#pragma once
// A unix-socket relay to the private cluster's server, for a connection that meets a network's
// faults. It can stop passing anything (and take no new connection) while it keeps every socket
// open: a server that has gone silent (silence). It can hold the connections made meanwhile
// (taken, nothing passed) while the others go on, until release(): a server slow to take a cancel
// request (holdNew). It can cut every connection it passes at once, both ends closed, while the
// server still works on what it was sent (cut): a line cut in the middle of an answer; connections
// made after it pass again.
#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class Relay {
public:
    Relay();   // to pgHost()'s socket for pgPort()
    ~Relay();
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;
    // The server word that connects through the relay (its socket folder).
    QString host() const { return dir_.path(); }
    void silence() { silent_ = true; }
    void holdNew() { holding_ = true; }
    void release() { holding_ = false; }
    int held() const { return held_; }
    // Asks for every connection passed so far to be closed (done by the relay within its next
    // look, some 20 ms).
    void cut() { cut_ = true; }

private:
    void relay();
    void pass(int client);
    QTemporaryDir dir_;
    std::string server_, path_;
    std::vector<int> heldFds_;
    std::atomic<int> held_{0};
    std::atomic<bool> holding_{false};
    int listen_ = -1;
    std::vector<int> fds_;
    std::atomic<bool> stop_{false}, silent_{false}, cut_{false};
    std::thread thread_;
};

}  // namespace testsupport
