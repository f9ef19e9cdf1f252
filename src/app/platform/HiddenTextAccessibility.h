#pragma once

// What assistive tools read of a text field whose text is hidden (a password field): what the screen
// shows, one bullet per character, never the text. Qt 6.4's text fields answer their text in the
// clear through the accessibility text interface and in their change events whatever their echo
// mode; native toolkits answer the bullets. Installed once, before the first window.
namespace HiddenTextAccessibility {

void install();

} // namespace HiddenTextAccessibility
