// The hosted edition keeps itself for use offline: its service worker holds
// the page, and takes a new release's when one is published.
"use strict";

if ("serviceWorker" in navigator) {
    navigator.serviceWorker.register("sw.js").catch(() => {}); // the page works without it
}
