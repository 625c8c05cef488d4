import QtQuick
import Pedalwick

// Where the push popover invites the rider to link Strava while the account can push neither to Strava nor to
// a webhook. Empty until the account offers the Strava connection.
Item {
    implicitWidth: 0
    implicitHeight: 0
}
