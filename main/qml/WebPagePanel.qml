import QtQuick
import QtWebEngine
import Pedalwick

// A small web browser: back, forward and reload keys and an address field over a web view. The address last
// submitted is the store's and is loaded again whenever the panel appears; the page, its history and the
// loading state live only while the panel is shown. The view browses in a profile of its own that keeps
// nothing on disk, opens only http and https pages, and gives pages no access to local files.
MovablePanel {
    id: panel

    required property ContentView view
    property string panelId: "webPage"
    readonly property WebPageStore store: view.extraPanels.webPage
    readonly property WebPageController controller: view.extraPanels.makeWebPageController(panel)

    // Submitting: the store keeps the text as typed, the view loads the page it names.
    function go() {
        store.urlString = address.text
        controller.load(address.text)
    }

    objectName: "extra:webPage"
    geometry: store.geometry
    customizing: view.canvas.editing
    title: controller.panelTitle
    glyph: "⊞"
    tint: Theme.lime
    baseWidth: 480
    baseHeight: 340
    closable: true
    frameView: view
    frameKey: "extra:webPage"
    onWrite: (state) => store.geometry = state
    onCloseClicked: view.extras.toggle("webPage")

    Component.onCompleted: {
        address.text = store.urlString
        if (store.urlString !== "") controller.load(store.urlString)
    }

    Connections {
        target: panel.controller
        function onNavigate(url) { web.url = url }
        function onStopRequested() { web.stop() }
    }

    Column {
        width: parent.width

        Rectangle {
            width: parent.width
            height: keys.height + 16
            color: Theme.panelDark
            Row {
                id: keys
                x: 8
                y: 8
                width: parent.width - 16
                spacing: 6
                ChromeButton {
                    id: back
                    objectName: "webBack"
                    anchors.verticalCenter: parent.verticalCenter
                    title: "Back"
                    glyph: "◀"
                    enabled: panel.controller.canGoBack
                    opacity: enabled ? 1 : 0.4
                    onActivated: web.goBack()
                }
                ChromeButton {
                    id: forward
                    objectName: "webForward"
                    anchors.verticalCenter: parent.verticalCenter
                    title: "Fwd"
                    glyph: "▶"
                    enabled: panel.controller.canGoForward
                    opacity: enabled ? 1 : 0.4
                    onActivated: web.goForward()
                }
                ChromeButton {
                    id: reload
                    objectName: "webReload"
                    anchors.verticalCenter: parent.verticalCenter
                    title: "Reload"
                    glyph: "↺"
                    onActivated: web.reload()
                }
                PanelTextField {
                    id: address
                    objectName: "webAddress"
                    anchors.verticalCenter: parent.verticalCenter
                    width: keys.width - back.width - forward.width - reload.width - goKey.width - 4 * keys.spacing
                    placeholder: "URL or search"
                    pixelSize: 9
                    onSubmitted: panel.go()
                }
                ChromeButton {
                    id: goKey
                    objectName: "webGo"
                    anchors.verticalCenter: parent.verticalCenter
                    title: "Go"
                    glyph: "→"
                    onActivated: panel.go()
                }
            }
        }

        WebEngineView {
            id: web
            objectName: "webView"
            width: 480
            height: 340
            anchors.horizontalCenter: parent.horizontalCenter
            profile: WebEngineProfile {
                offTheRecord: true
                httpCacheType: WebEngineProfile.MemoryHttpCache
                persistentCookiesPolicy: WebEngineProfile.NoPersistentCookies
            }
            settings.localContentCanAccessFileUrls: false
            settings.localContentCanAccessRemoteUrls: false
            onTitleChanged: panel.controller.titleChanged(title)
            onNavigationRequested: (request) => {
                if (request.isMainFrame && !panel.controller.mayOpen(request.url)) request.reject()
            }
            onLoadingChanged: (info) => {
                switch (info.status) {
                case WebEngineView.LoadStartedStatus:
                    panel.controller.navigationStarted()
                    break
                case WebEngineView.LoadSucceededStatus:
                    panel.controller.navigationFinished(canGoBack, canGoForward)
                    break
                default:
                    panel.controller.navigationFailed()
                }
            }
        }
    }
}
