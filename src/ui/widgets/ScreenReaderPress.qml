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

    // Tells screen readers whether a control that shows a choice without being a checkable button
    // (a chosen track, say) is chosen. A bound Accessible.checked does not hold for such a control:
    // the toolkit's buttons write their own state (unchecked) over it once accessibility is on, as
    // they are made or when a screen reader starts later. The control calls this as it is made, as
    // its choice changes and whenever its accessible state is written over.
    function stateChoice(control, checked) {
        if (!control.Accessible.checkable)
            control.Accessible.checkable = true
        if (control.Accessible.checked !== checked)
            control.Accessible.checked = checked
    }
}
