import QtQuick
import Pedalwick

// The one view that invites a signed-in user to link Strava: the waitlist line while the user waits for a
// place, the waitlist key while Strava is full, otherwise the connect button. It only starts the account's
// operations; where it shows decides whether it shows at all.
Item {
    id: root

    property AccountStore account: null

    readonly property string face: (account?.stravaWaitlisted ?? false) ? "waitlisted"
                                 : (account?.stravaFull ?? false) ? "full" : "connect"

    implicitWidth: face === "waitlisted" ? waitlisted.implicitWidth : face === "full" ? join.implicitWidth : connect.implicitWidth
    implicitHeight: face === "waitlisted" ? waitlisted.implicitHeight : face === "full" ? join.implicitHeight : connect.implicitHeight

    PopoverNote {
        id: waitlisted
        objectName: "stravaWaitlistedLine"
        visible: root.face === "waitlisted"
        anchors.verticalCenter: parent.verticalCenter
        wrapMode: Text.NoWrap
        color: Theme.inkMuted
        font.weight: Font.ExtraBold
        text: "ON THE STRAVA WAITLIST"
    }
    ChromeButton {
        id: join
        objectName: "joinStravaWaitlistKey"
        visible: root.face === "full"
        title: "Join Strava waitlist"
        glyph: "⧗"
        tint: Theme.hex(0xFF8A3D)
        onActivated: root.account.joinStravaWaitlist()
    }
    ConnectWithStravaButton {
        id: connect
        objectName: "connectStravaKey"
        visible: root.face === "connect"
        onActivated: root.account.connectStrava()
    }
}
