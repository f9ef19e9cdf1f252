#pragma once

#include <QString>
#include <memory>

// Keeps the display from dimming or sleeping while held. Each platform has its own side:
// the desktop's screen-saver inhibit interface on the session bus (Linux), the system's
// execution-state call (Windows). Holding twice or releasing twice changes nothing; the hold ends
// when the object goes away. Never blocks the interface thread.
class DisplayAwake {
public:
    virtual ~DisplayAwake() = default;

    virtual void hold() = 0;
    virtual void release() = 0;
    // Whether the program holds the display (also while the desktop has not yet answered).
    virtual bool isHeld() const = 0;

    // The side of the platform the program runs on. `application` and `reason` are what the
    // desktop shows to the user as the holder.
    static std::unique_ptr<DisplayAwake> create(const QString &application, const QString &reason);
};
