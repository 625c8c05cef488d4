import QtQuick
import Pedalwick

// The toolbar's Account key with its popover: titled by the account's state, lime while signed in.
ChromeButton {
    id: key

    required property ContentView view
    required property ToolbarPlace toolbar

    objectName: "accountKey"
    title: view.toolbarStatus.accountTitle
    glyph: "◉"
    tint: view.toolbarStatus.signedIn ? Theme.lime : "transparent"
    onActivated: view.showAccount = true

    ToolbarPopup {
        objectName: "accountPopup"
        toolbar: key.toolbar
        shown: key.view.showAccount && key.view.accountPopover !== null
        onDismissed: key.view.showAccount = false
        contentItem: AccountPopoverView {
            objectName: "accountPopover"
            model: key.view.accountPopover as AccountPopover
        }
    }
}
