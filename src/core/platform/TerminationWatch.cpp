/*
 * Turns outside termination requests into a queued Qt signal and puts a deadline on the shutdown
 * that follows. On Unix the signal handler writes the signal number to a socket pair, and a reader
 * thread passes it to request() as an exit code; on Windows the console handler calls request()
 * directly. request() records the code under the mutex and wakes the deadline thread, which ends
 * the process after the grace time unless the destructor stops it first. The handler state is
 * static, so there can be one watch at a time.
 */
#include "core/platform/TerminationWatch.h"

#include <QMetaObject>
#include <cstdlib>

#ifdef Q_OS_WIN
#include <functional>
#include <utility>
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_WIN
constexpr int kControlCExit = int(0xC000013A); // STATUS_CONTROL_C_EXIT

std::function<void(int)> *s_request = nullptr;

BOOL WINAPI onConsoleEvent(DWORD type)
{
    switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        if (s_request)
            (*s_request)(kControlCExit);
        // The system ends the process once this returns from the last three: give the program
        // the time its watch gives it.
        if (type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT)
            Sleep(INFINITE);
        return TRUE;
    default:
        return FALSE;
    }
}
#else
// Written by the signal handler, read by the reader thread: the only work a handler may do.
int s_signalPipe[2] = {-1, -1};
// No signal has the number 0, so this byte cannot be mistaken for one.
constexpr unsigned char kStopReading = 0;
const int kSignals[] = {SIGTERM, SIGINT};

extern "C" void onTerminationSignal(int number)
{
    // write() may change errno, which the interrupted code could be about to read.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(s_signalPipe[1], &byte, 1);
    errno = saved;
}
#endif

} // namespace

TerminationWatch::TerminationWatch(std::chrono::milliseconds grace, QObject *parent)
    : QObject(parent)
    , m_grace(grace)
{
    m_deadline = std::thread([this] { watchDeadline(); });
    installSystemHandlers();
}

TerminationWatch::~TerminationWatch()
{
    // Handlers go first: on Unix this joins the reader thread, so it can no longer call request()
    // on an object being destroyed.
    removeSystemHandlers();
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_deadline.join();
}

void TerminationWatch::request(int exitCode)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        if (m_pending)
            std::_Exit(*m_pending); // asked twice: the user does not want to wait
        m_pending = exitCode;
    }
    m_wake.notify_all();
    // Queued, so the signal is emitted by the event loop of this object's thread and not on the
    // calling thread.
    QMetaObject::invokeMethod(this, [this, exitCode] { Q_EMIT requested(exitCode); }, Qt::QueuedConnection);
}

void TerminationWatch::watchDeadline()
{
    std::unique_lock lock(m_mutex);
    m_wake.wait(lock, [this] { return m_stopping || m_pending.has_value(); });
    if (m_stopping)
        return;
    // wait_for returns false only when the grace time ran out with m_stopping still false; the
    // lock is held again, so m_pending can be read.
    if (!m_wake.wait_for(lock, m_grace, [this] { return m_stopping; }))
        std::_Exit(*m_pending);
}

#ifdef Q_OS_WIN

void TerminationWatch::installSystemHandlers()
{
    s_request = new std::function<void(int)>([this](int code) { request(code); });
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

void TerminationWatch::removeSystemHandlers()
{
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    delete std::exchange(s_request, nullptr);
}

#else

void TerminationWatch::installSystemHandlers()
{
    // On failure the descriptors stay -1 and no handler is installed, which removeSystemHandlers()
    // recognises.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s_signalPipe) != 0)
        return;
    m_reader = std::thread([this] {
        for (;;) {
            unsigned char byte = kStopReading;
            const ssize_t got = ::read(s_signalPipe[0], &byte, 1);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0 || byte == kStopReading)
                return;
            // SIGINT (2) gives 130 and SIGTERM (15) gives 143, the shell's convention.
            request(128 + byte);
        }
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : kSignals)
        ::sigaction(number, &action, nullptr);
}

void TerminationWatch::removeSystemHandlers()
{
    if (s_signalPipe[1] < 0)
        return;
    // The default action is restored before the sockets close, so later signals do not reach a
    // handler that writes to them.
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int number : kSignals)
        ::sigaction(number, &action, nullptr);
    // The stop byte wakes the reader from its blocking read; without it join() would wait forever.
    const unsigned char stop = kStopReading;
    [[maybe_unused]] const ssize_t written = ::write(s_signalPipe[1], &stop, 1);
    m_reader.join();
    ::close(s_signalPipe[0]);
    ::close(s_signalPipe[1]);
    s_signalPipe[0] = s_signalPipe[1] = -1;
}

#endif
