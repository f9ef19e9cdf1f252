#include "core/platform/DisplayAwake.h"

#ifdef Q_OS_WIN

#include <windows.h>

namespace {

// The system's execution-state call: while held, the display and the system stay on. The state
// belongs to the calling thread, which is always the interface thread here.
class ExecutionState final : public DisplayAwake {
public:
    ~ExecutionState() override { release(); }

    void hold() override
    {
        if (m_held)
            return;
        m_held = SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED) != 0;
    }

    void release() override
    {
        if (!m_held)
            return;
        SetThreadExecutionState(ES_CONTINUOUS);
        m_held = false;
    }

    bool isHeld() const override { return m_held; }

private:
    bool m_held = false;
};

} // namespace

std::unique_ptr<DisplayAwake> DisplayAwake::create(const QString &, const QString &)
{
    return std::make_unique<ExecutionState>();
}

#endif
