#!/usr/bin/python3
"""Loads two pages alternately in headless Chromium and prints the median time
from navigation to the page's "textdice-ready" mark for each, and the ratio.
Usage: web_startup.py PAGE BASELINE-PAGE [LOADS]"""
import shutil
import statistics
import sys
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.support.ui import WebDriverWait


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    pages = {"textdice": sys.argv[1], "baseline": sys.argv[2]}
    loads = int(sys.argv[3]) if len(sys.argv) == 4 else 10
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    profile = tempfile.mkdtemp(prefix="textdice-bench-")
    for argument in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync", "--no-first-run",
                     "--user-data-dir=" + profile):
        options.add_argument(argument)
    driver = webdriver.Chrome(service=Service(shutil.which("chromedriver") or "/usr/bin/chromedriver"),
                              options=options)
    times = {name: [] for name in pages}
    try:
        # One unmeasured load of each warms the file and font caches.
        for run in range(loads + 1):
            for name, path in pages.items():
                driver.get("about:blank")
                driver.get("file://" + path)
                mark = WebDriverWait(driver, 30, poll_frequency=0.01).until(lambda d: d.execute_script(
                    "const m = performance.getEntriesByName('textdice-ready'); return m.length && m[0].startTime"))
                if run > 0:
                    times[name].append(mark)
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)
    medians = {name: statistics.median(values) for name, values in times.items()}
    for name in pages:
        print("%-9s median %.1f ms to the first possible roll (%s)" % (
            name, medians[name], " ".join("%.1f" % t for t in times[name])))
    print("ratio: %.2f (goal: within 1.3); of the fastest loads: %.2f (less moved by a busy machine)" % (
        medians["textdice"] / medians["baseline"], min(times["textdice"]) / min(times["baseline"])))


if __name__ == "__main__":
    main()
