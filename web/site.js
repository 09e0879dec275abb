// The hosted edition keeps itself for use offline: its service worker holds
// the page. Each visit asks the host for the worker again, so that a release
// published since is taken at once (the next visit shows it) rather than
// whenever the browser would look; offline, the ask fails and nothing changes.
"use strict";

if ("serviceWorker" in navigator) {
    window.addEventListener("load", () => {
        navigator.serviceWorker.register("sw.js").then((registration) => registration.update())
            .catch(() => {}); // the page works without it
    });
}
