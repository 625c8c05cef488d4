import QtQuick
import QtQuick.Controls
import Pedalwick

// "Connect with Strava": Strava's own colour on the chrome face, with its help text for hovering and for
// assistive technology.
ChromeButton {
    id: button

    title: "Connect with Strava"
    glyph: "⇪"
    tint: Theme.hex(0xFC5200)
    Accessible.role: Accessible.Button
    Accessible.name: "Connect with Strava"
    // A tip still waiting to show when the popover closes has no window to open in.
    ToolTip.visible: hovering && Window.window !== null
    ToolTip.delay: 600
    ToolTip.text: "Connect with Strava"
}
