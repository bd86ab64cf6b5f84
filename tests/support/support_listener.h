#pragma once
// A TCP listener on an address of this machine that is not loopback, counting every connection
// that reaches it (each is closed at once). Tests use it to show that an address the client
// refuses received nothing.

#include <QByteArray>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

class TOutsideListener {
public:
    // Binds the first IPv4 address of an interface other than loopback; without one, every
    // address, reached through the machine's host name.
    TOutsideListener();
    ~TOutsideListener();
    TOutsideListener(const TOutsideListener&) = delete;
    TOutsideListener& operator=(const TOutsideListener&) = delete;

    // False when no such listener could be made (the test then has nothing to show).
    bool Valid() const { return fd_ >= 0 && !host_.isEmpty(); }
    QByteArray Host() const { return host_; }
    int Port() const { return port_; }
    // scheme://host:port + path
    QByteArray URL(const QByteArray& scheme, const QByteArray& path = "/") const;
    // The connections so far, those still waiting to be taken included.
    int Connections();

private:
    void Drain();

    int fd_ = -1;
    int port_ = 0;
    QByteArray host_;
    std::mutex mutex_;
    std::atomic<int> connections_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A TCP listener on 127.0.0.1 that takes every connection and reads whatever comes, and never
// answers: a gateway that has stopped answering.
class TSilentListener {
public:
    TSilentListener();
    ~TSilentListener();
    TSilentListener(const TSilentListener&) = delete;
    TSilentListener& operator=(const TSilentListener&) = delete;

    bool Valid() const { return fd_ >= 0; }
    // http://127.0.0.1:port + path
    QByteArray URL(const QByteArray& path = "/") const;
    // Bytes read so far, over every connection.
    long long Received() const { return received_; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::vector<int> clients_;   // the listener's thread only
    std::atomic<long long> received_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
