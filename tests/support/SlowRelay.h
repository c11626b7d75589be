#pragma once

// A relay on this machine between the program and the test's PostgreSQL server, for what travels
// late: while a hold lasts, what the client sends on a link opened before the hold reaches the
// server only when the hold ends, as a statement still on its way over a busy network; a link
// opened since (a cancel request, a new session) passes at once. It keeps every byte the clients
// sent, as anyone on the network between them would see it.

#include <QtGlobal>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <deque>
#include <list>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vek::test {

class SlowRelay
{
public:
    using Clock = std::chrono::steady_clock;

    // Relays to the server at 127.0.0.1:`serverPort`; port() is 0 when it cannot listen.
    explicit SlowRelay(int serverPort) : m_serverPort(serverPort)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 ||
            ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listener, 16) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~SlowRelay()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        for (const Link& link : m_links) {
            ::close(link.client);
            ::close(link.server);
        }
        if (m_listener >= 0)
            ::close(m_listener);
    }
    SlowRelay(const SlowRelay&) = delete;
    SlowRelay& operator=(const SlowRelay&) = delete;

    quint16 port() const { return m_port; }

    // Every byte the clients have sent so far, the links' in the order received.
    std::string sent()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_sent;
    }

    // From now on for `ms`, what the links open now send is held, and reaches the server then.
    void hold(int ms)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const Clock::time_point until = Clock::now() + std::chrono::milliseconds(ms);
        for (Link& link : m_links)
            link.heldUntil = until;
    }

private:
    struct Chunk
    {
        Clock::time_point due;
        std::string bytes;
    };
    struct Link
    {
        int client = -1;
        int server = -1;
        Clock::time_point heldUntil;
        std::deque<Chunk> toServer;
    };

    static bool sendAll(int socket, const char* bytes, size_t size)
    {
        while (size > 0) {
            const ssize_t sent = ::send(socket, bytes, size, MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            bytes += sent;
            size -= size_t(sent);
        }
        return true;
    }

    void accept()
    {
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            return;
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(quint16(m_serverPort));
        if (server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(client);
            if (server >= 0)
                ::close(server);
            return;
        }
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_links.push_back(Link{client, server, Clock::now(), {}});
    }

    // Moves what is readable on the link on; false when either side has closed.
    bool pass(Link& link, short clientEvents, short serverEvents)
    {
        char buffer[65536];
        if (clientEvents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t got = ::recv(link.client, buffer, sizeof buffer, 0);
            if (got <= 0)
                return false;
            const Clock::time_point now = Clock::now();
            m_sent.append(buffer, size_t(got));
            link.toServer.push_back(Chunk{std::max(now, link.heldUntil), std::string(buffer, size_t(got))});
        }
        if (serverEvents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t got = ::recv(link.server, buffer, sizeof buffer, 0);
            if (got <= 0 || !sendAll(link.client, buffer, size_t(got)))
                return false;
        }
        // In order: a chunk waits for those before it.
        while (!link.toServer.empty() && link.toServer.front().due <= Clock::now()) {
            const std::string& bytes = link.toServer.front().bytes;
            if (!sendAll(link.server, bytes.data(), bytes.size()))
                return false;
            link.toServer.pop_front();
        }
        return true;
    }

    void run()
    {
        while (!m_stop) {
            std::vector<pollfd> watched{{m_listener, POLLIN, 0}};
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                for (const Link& link : m_links) {
                    watched.push_back({link.client, POLLIN, 0});
                    watched.push_back({link.server, POLLIN, 0});
                }
            }
            // Held chunks fall due while nothing is readable: look again every few milliseconds.
            ::poll(watched.data(), nfds_t(watched.size()), 5);
            if (watched.front().revents & POLLIN)
                accept();
            const std::lock_guard<std::mutex> lock(m_mutex);
            size_t i = 1;
            for (auto link = m_links.begin(); link != m_links.end(); i += 2) {
                // A link accepted in this round was not watched yet.
                const bool known = i + 1 < watched.size();
                const short fromClient = known ? watched[i].revents : 0;
                const short fromServer = known ? watched[i + 1].revents : 0;
                if (pass(*link, fromClient, fromServer)) {
                    ++link;
                    continue;
                }
                // Either side gone: the other goes too, and what was held for it is dropped.
                ::close(link->client);
                ::close(link->server);
                link = m_links.erase(link);
            }
        }
    }

    int m_serverPort;
    int m_listener = -1;
    quint16 m_port = 0;
    std::list<Link> m_links; // in the order accepted: new links come last
    std::mutex m_mutex;
    std::string m_sent; // what the clients sent
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

} // namespace vek::test
