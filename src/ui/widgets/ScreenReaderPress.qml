pragma Singleton
import QtQuick

// What a click on a control does, for the same control pressed through the accessibility interface:
// a screen reader presses a control by its action, and the controls of Qt 6.4 offer that action and
// do nothing with it. The shared control pieces (AppButton, AppToolButton, ...) answer their action
// through here, so every screen's controls do what their click does.
QtObject {
    function click(control) {
        if (!control.enabled)
            return
        // A click turns a checkable control over; one of an exclusive group only ever on.
        if (control.checkable && !(control.autoExclusive && control.checked)) {
            control.toggle()
            control.toggled()
        }
        control.clicked()
    }
}
