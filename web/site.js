// The hosted edition keeps itself for use offline: its service worker holds
// the page. Each visit asks the host for sw.js past every cache ("no-store":
// no "not modified" from a host that compares only times and sizes) and reads
// the release it names; a release other than this page's is registered by
// its own address, so that the browser fetches and installs it and the next
// visit shows it. Offline, the ask fails and nothing changes.
"use strict";

if ("serviceWorker" in navigator) {
    window.addEventListener("load", () => {
        const own = document.querySelector('meta[name="textdice-release"]').content;
        const register = (release) => navigator.serviceWorker.register(
            `sw.js?release=${encodeURIComponent(release)}`, { updateViaCache: "none" });
        navigator.serviceWorker.getRegistration()
            .then((registered) => registered ?? register(own))
            .then(() => fetch("sw.js", { cache: "no-store" }))
            .then((response) => (response.ok ? response.text() : ""))
            .then((script) => {
                const published = /const RELEASE = "([^"]+)"/u.exec(script)?.[1];
                return published && published !== own ? register(published) : null;
            })
            .catch(() => {}); // the page works without it
    });
}
