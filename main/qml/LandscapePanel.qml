import QtQuick
import QtWebEngine
import Pedalwick

// The landscape scene: our own page from the application's resources, seeded with the workout's start (or
// the time the panel appeared) and moved twice a second by the distance covered. The page gets no mouse
// events: clicks and drags act on the panel frame. It runs in a private profile that keeps nothing, may open
// nothing but the scene itself and may read no local files.
MovablePanel {
    id: panel

    required property ContentView view
    property string panelId: "landscape"
    readonly property PanelGeometryStore store: view.extraPanels.landscape
    readonly property LandscapeController controller: view.extraPanels.makeLandscapeController(panel)

    objectName: "extra:landscape"
    geometry: store.geometry
    customizing: view.canvas.editing
    title: "Landscape"
    glyph: "⛰"
    tint: Theme.amber
    baseWidth: 520
    baseHeight: 200
    resizable: true
    closable: true
    frameView: view
    frameKey: "extra:landscape"
    onWrite: (state) => store.geometry = state
    onCloseClicked: view.extras.toggle("landscape")

    Connections {
        target: panel.controller
        function onSceneUrlChanged() { scene.url = panel.controller.sceneUrl }
        function onEvaluate(script, answer) {
            scene.runJavaScript(script, function (result) { panel.controller.answered(answer, result) })
        }
    }

    Item {
        width: 520
        height: 200

        // The scene's own colour, opaque: told that nothing under the scene shows, the renderer leaves the
        // panel's shadow, fill and tint there out of every frame the scene draws.
        Rectangle {
            anchors.fill: parent
            color: Theme.voidColor
        }

        WebEngineView {
            id: scene
            objectName: "landscapeScene"
            anchors.fill: parent
            enabled: false
            backgroundColor: Theme.voidColor
            profile: WebEngineProfile {
                offTheRecord: true
                httpCacheType: WebEngineProfile.MemoryHttpCache
                persistentCookiesPolicy: WebEngineProfile.NoPersistentCookies
            }
            settings.localContentCanAccessFileUrls: false
            settings.localContentCanAccessRemoteUrls: false
            settings.javascriptCanOpenWindows: false
            settings.pluginsEnabled: false
            onNavigationRequested: (request) => {
                if (String(request.url) !== String(panel.controller.sceneUrl)) request.reject()
            }
            onLoadingChanged: (info) => {
                if (info.status === WebEngineView.LoadSucceededStatus) panel.controller.loadFinished()
                else if (info.status === WebEngineView.LoadFailedStatus) panel.controller.loadFailed(info.errorString)
            }
            Component.onCompleted: {
                if (panel.controller.bridgeScript !== "") {
                    const bridge = WebEngine.script()
                    bridge.name = "landscape-bridge.js"
                    bridge.sourceCode = panel.controller.bridgeScript
                    bridge.injectionPoint = WebEngineScript.DocumentReady
                    bridge.worldId = WebEngineScript.MainWorld
                    bridge.runsOnSubFrames = false
                    userScripts.insert(bridge)
                }
                url = panel.controller.sceneUrl
            }
        }
    }
}
