#include "support_listener.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The first IPv4 address of an interface that is up and is not loopback; 0 when there is none.
in_addr_t OutsideAddress()
{
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return 0;
    in_addr_t found = 0;
    for (ifaddrs* i = list; i && !found; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP)
            || (i->ifa_flags & IFF_LOOPBACK))
            continue;
        const in_addr_t a = reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr;
        if ((ntohl(a) >> 24) != 127)
            found = a;
    }
    ::freeifaddrs(list);
    return found;
}

// A non-blocking listening socket on the address (port 0: a free one, given back in Port);
// -1 when it cannot be made.
int Listen(sockaddr_in& address, int& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    socklen_t len = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), len) != 0 || ::listen(fd, 16) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &len) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}
}

TOutsideListener::TOutsideListener()
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = OutsideAddress();
    if (a.sin_addr.s_addr) {
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
        host_ = text;
    } else {
        char name[256] = {};
        if (::gethostname(name, sizeof name - 1) == 0 && QByteArray(name) != "localhost")
            host_ = name;
        a.sin_addr.s_addr = htonl(INADDR_ANY);
    }
    fd_ = Listen(a, port_);
    if (fd_ < 0)
        return;
    thread_ = std::thread([this] {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0)
                Drain();
        }
    });
}

TOutsideListener::~TOutsideListener()
{
    // The thread must end before the descriptor is closed, or it could poll a number already
    // reused.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (fd_ >= 0)
        ::close(fd_);
}

QByteArray TOutsideListener::URL(const QByteArray& scheme, const QByteArray& path) const
{
    return scheme + "://" + host_ + ":" + QByteArray::number(port_) + path;
}

void TOutsideListener::Drain()
{
    std::lock_guard lock(mutex_);
    for (;;) {
        const int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0)
            return;
        ++connections_;
        ::close(c);
    }
}

int TOutsideListener::Connections()
{
    if (fd_ >= 0)
        Drain();
    return connections_;
}

TSilentListener::TSilentListener()
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    fd_ = Listen(a, port_);
    if (fd_ < 0)
        return;
    thread_ = std::thread([this] {
        while (!stop_) {
            std::vector<pollfd> fds{{fd_, POLLIN, 0}};
            for (int c : clients_)
                fds.push_back({c, POLLIN, 0});
            if (::poll(fds.data(), fds.size(), 50) <= 0)
                continue;
            if (fds[0].revents & POLLIN)
                for (int c; (c = ::accept(fd_, nullptr, nullptr)) >= 0;)
                    clients_.push_back(c);
            char buffer[4096];
            for (size_t i = 1; i < fds.size(); ++i) {
                if (!fds[i].revents)
                    continue;
                const ssize_t n = ::recv(fds[i].fd, buffer, sizeof buffer, MSG_DONTWAIT);
                if (n > 0) {
                    received_ += n;
                } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                    // The client has gone: its end is closed here too.
                    ::close(fds[i].fd);
                    std::erase(clients_, fds[i].fd);
                }
            }
        }
    });
}

TSilentListener::~TSilentListener()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    for (int c : clients_)
        ::close(c);
    if (fd_ >= 0)
        ::close(fd_);
}

QByteArray TSilentListener::URL(const QByteArray& path) const
{
    return "http://127.0.0.1:" + QByteArray::number(port_) + path;
}
