#pragma once

#include <QObject>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

// Ends the program in order when the system or the user asks it to from outside: SIGTERM and
// SIGINT on Unix (a desktop session ending, a service manager, `kill`, Ctrl+C); on Windows Ctrl+C,
// Ctrl+Break and the console closing, logging off or shutting down (the end of a window session
// arrives through Qt's session manager instead). The request reaches the interface thread through
// its event loop as `requested`, whatever the thread the system chose. A watch thread then gives the
// program `grace` to finish, and ends the process itself after that (or at a second request), so that
// an engine thread that does not stop cannot keep it alive.
class TerminationWatch : public QObject {
    Q_OBJECT
public:
    explicit TerminationWatch(std::chrono::milliseconds grace, QObject *parent = nullptr);
    // Stops watching and gives the system's handling back; a program that ends in order after a
    // request is not ended by the watch.
    ~TerminationWatch() override;

Q_SIGNALS:
    // The exit code the request stands for: 128 + the signal's number on Unix.
    void requested(int exitCode);

private:
    // From any thread, also the system's console thread; never from a signal handler.
    void request(int exitCode);
    void watchDeadline();
    void installSystemHandlers();
    void removeSystemHandlers();

    const std::chrono::milliseconds m_grace;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<int> m_pending;
    bool m_stopping = false;
    std::thread m_deadline;
    std::thread m_reader; // Unix: reads what the signal handler writes
};
