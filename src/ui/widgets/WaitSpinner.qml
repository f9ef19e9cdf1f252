import QtQuick
import QtQuick.Controls
import Ciravo

// A spinner for a wait that is often short: it shows only once the wait has lasted `delay` ms. A
// quick wait flashes nothing, and a window without vertical sync (a virtual or remote display) is
// not redrawn flat out, taking a core from the work being waited for.
BusyIndicator {
    id: spinner

    // Whether the wait is on.
    property bool waiting: false
    property int delay: 400

    property bool _late: false

    running: waiting && _late
    visible: running

    Accessible.role: Accessible.Animation
    Accessible.name: Strings.loading
    Accessible.ignored: !visible

    onWaitingChanged: {
        _late = false
        if (waiting)
            lateTimer.restart()
        else
            lateTimer.stop()
    }
    Component.onCompleted: if (waiting) lateTimer.start()

    Timer {
        id: lateTimer
        interval: spinner.delay
        onTriggered: spinner._late = true
    }
}
