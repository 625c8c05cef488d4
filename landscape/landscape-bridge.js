// The application's way into the landscape scene: pedalwickLandscape.update(meters, mode, unit, label) moves
// the scene, pedalwickLandscape.takeFrameStats() answers "frames,over20ms,over33ms" counted since the call
// before. Injected by the application at document end, in the main frame only.
(function () {
    "use strict";
    const modes = ["run", "ride", "none"];
    const scene = () => {
        if (!window.landscapeScene) throw new Error("the landscape scene is not there");
        return window.landscapeScene;
    };
    window.pedalwickLandscape = Object.freeze({
        update(meters, mode, unit, label) {
            if (typeof meters !== "number" || !Number.isFinite(meters)) throw new TypeError("meters is not a finite number");
            if (!modes.includes(mode)) throw new TypeError("mode is not run, ride or none");
            if (typeof unit !== "number" || !(unit > 0) || !Number.isFinite(unit)) throw new TypeError("unit is not a length");
            scene().moveTo(meters, mode, unit, String(label));
        },
        takeFrameStats() {
            const stats = scene().takeFrameStats();
            return stats.frames + "," + stats.over20 + "," + stats.over33;
        },
    });
})();
