#!/usr/bin/python3
"""The web page, textdice.html, driven in headless Chromium as a user drives it.

Texts go in as real key events, and Japanese as an input method commits it
(the DevTools protocol's Input.insertText); buttons are pressed with the mouse
and with the keyboard; Text2 is read back and compared with textdice-roll on
the same text (tests/data/window_texts.txt, the desktop window's list), and the
page's own handler is run over every seed against the recorded lines. Geometry
comes from the form table (form_table). Every wait has a deadline and waits
for something the page shows.

Usage: web_page_test.py PAGE TEXTDICE-ROLL FORM-TABLE SCREENSHOT-DIR
"""
import functools
import http.server
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")
WAIT_SECONDS = 20  # for one thing that the page must show
TEST_SECONDS = 240  # for one whole test
KIND_OF_BUTTON = {"Command1": "1D6", "Command2": "2D6", "Command3": "1D10"}
END_BUTTON = "Command4"
# Beyond the desktop list: characters above U+FFFF count as two units, so the
# first text has five and rolls, the second four and is too short.
ASTRAL_TEXTS = ["\U00020BB7abc", "\U00020BB7ab"]

PAGE = ROLLER = FORM_TABLE = SCREENSHOTS = None


def read_form_table():
    """The window's and each control's pixel box and tab index, by name."""
    table = {}
    for line in subprocess.run([FORM_TABLE], check=True, capture_output=True, text=True).stdout.splitlines():
        name, kind, left, top, width, height, tab, *_ = line.split()
        table[name] = {"kind": kind, "box": tuple(map(int, (left, top, width, height))), "tab": int(tab)}
    return table


@functools.lru_cache(maxsize=None)
def roller_line(kind, text):
    result = subprocess.run([ROLLER, kind, text], capture_output=True, text=True)
    assert result.returncode in (0, 1), result.stderr
    return result.stdout.rstrip("\n")


def start_browser():
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    profile = tempfile.mkdtemp(prefix="textdice-chromium-")
    for argument in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync", "--no-first-run",
                     "--user-data-dir=" + profile, "--window-size=1280,800"):
        options.add_argument(argument)
    driver = webdriver.Chrome(service=Service(shutil.which("chromedriver") or "/usr/bin/chromedriver"),
                              options=options)
    driver.set_page_load_timeout(WAIT_SECONDS)
    driver.set_script_timeout(TEST_SECONDS)
    driver.textdice_profile = profile
    return driver


def stop_browser(driver):
    driver.quit()
    shutil.rmtree(driver.textdice_profile, ignore_errors=True)


def page_url():
    return "file://" + os.path.abspath(PAGE)


class TimedOut(Exception):
    pass


def on_alarm(signum, frame):
    raise TimedOut("the test ran past its deadline")


class PageTest(unittest.TestCase):
    """One browser for the class; each test starts from a fresh load of the page."""

    @classmethod
    def setUpClass(cls):
        cls.table = read_form_table()
        cls.driver = start_browser()

    @classmethod
    def tearDownClass(cls):
        stop_browser(cls.driver)

    def setUp(self):
        signal.signal(signal.SIGALRM, on_alarm)
        signal.alarm(TEST_SECONDS)
        self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        self.open(page_url())

    def tearDown(self):
        signal.alarm(0)

    # What the page shows.
    def wait_until(self, condition, what):
        return WebDriverWait(self.driver, WAIT_SECONDS, poll_frequency=0.02).until(
            lambda driver: condition(), "waited %d s for %s" % (WAIT_SECONDS, what))

    def ready(self):
        return self.driver.execute_script("return performance.getEntriesByName('textdice-ready').length > 0")

    def open(self, url):
        self.driver.get(url)
        self.wait_until(self.ready, "the engine to be ready")

    def element(self, name):
        return self.driver.find_element(By.ID, name)

    def value(self, name):
        return self.element(name).get_property("value")

    def active(self):
        return self.driver.execute_script("return document.activeElement.id")

    # What a user does.
    def click(self, name):
        ActionChains(self.driver).move_to_element(self.element(name)).click().perform()

    def keys(self, *keys):
        ActionChains(self.driver).send_keys(*keys).perform()

    def type_into(self, name, text):
        """Clears the box and types text: printable ASCII key by key, every
        other run of characters committed as an input method commits it."""
        self.click(name)
        ActionChains(self.driver).key_down(Keys.CONTROL).send_keys("a").key_up(Keys.CONTROL).perform()
        self.keys(Keys.BACKSPACE)
        for run in re.findall(r"[\x20-\x7e]+|[^\x20-\x7e]+", text):
            if run.isascii():
                self.keys(run)
            else:
                self.driver.execute_cdp_cmd("Input.insertText", {"text": run})
        self.wait_until(lambda: self.value(name) == text, "%s to hold %r" % (name, text))

    def press(self, button, how):
        """Presses the button with the mouse, or with Space or Enter while it
        has the focus. Text2 first gets a mark typed into it, so that the press
        shows as the mark replaced."""
        self.type_into("Text2", "-")
        if how == "mouse":
            self.click(button)
        else:
            self.driver.execute_script("arguments[0].focus()", self.element(button))
            self.keys(Keys.SPACE if how == "space" else Keys.ENTER)
        self.wait_until(lambda: self.value("Text2") != "-", "%s (%s) to change Text2" % (button, how))
        self.assertEqual(self.active(), button, "the focus moved")
        return self.value("Text2")

    def boxes(self):
        """Each control's box in CSS pixels from the form's top-left corner."""
        return self.driver.execute_script("""
            const form = document.getElementById("Form1").getBoundingClientRect();
            const boxes = {Form1: [0, 0, form.width, form.height]};
            for (const control of document.getElementById("Form1").children) {
                const box = control.getBoundingClientRect();
                boxes[control.id] = [box.left - form.left, box.top - form.top, box.width, box.height];
            }
            return boxes;""")


class Rolls(PageTest):
    def test_texts_by_mouse_and_keyboard_as_textdice_roll(self):
        with open(os.path.join(DATA, "window_texts.txt"), encoding="utf-8") as texts:
            cases = [line.rstrip("\n") for line in texts] + ASTRAL_TEXTS
        hows = ["mouse", "space", "enter"]
        for number, text in enumerate(cases):
            self.type_into("Text1", text)
            for button, kind in KIND_OF_BUTTON.items():
                expected = roller_line(kind, text)
                for how in (hows[number % 3], hows[(number + 1) % 3]):
                    with self.subTest(text=text, kind=kind, how=how):
                        self.assertEqual(self.press(button, how), expected)
                        self.assertEqual(self.value("Text1"), text, "a roll changed Text1")

    def test_every_seed_through_the_buttons(self):
        with open(os.path.join(DATA, "seed_texts.txt"), encoding="utf-8") as texts:
            seed_texts = [line.rstrip("\n") for line in texts]
        with open(os.path.join(DATA, "rolls_by_seed.tsv"), encoding="utf-8") as recorded:
            expected = {}
            for line in recorded:
                seed, kind, rolls = line.rstrip("\n").split("\t")
                expected[(int(seed), kind)] = rolls
        seeds = range(-(len(seed_texts) // 2), len(seed_texts) // 2 + 1)
        kinds = list(KIND_OF_BUTTON.values())
        self.assertEqual(set(expected), {(seed, kind) for seed in seeds for kind in kinds})
        # The buttons' own click handler, as a click runs it.
        shown = self.driver.execute_script("""
            const [texts, buttons] = arguments;
            const input = document.getElementById("Text1"), output = document.getElementById("Text2");
            const lines = [];
            for (const text of texts) {
                input.value = text;
                for (const button of buttons) {
                    document.getElementById(button).click();
                    lines.push(output.value);
                }
            }
            return lines;""", seed_texts, list(KIND_OF_BUTTON))
        mismatches = [(seed, kind, shown[3 * i + k], expected[(seed, kind)])
                      for i, seed in enumerate(seeds) for k, kind in enumerate(kinds)
                      if shown[3 * i + k] != expected[(seed, kind)]]
        self.assertEqual(mismatches[:5], [], "%d of %d lines differ" % (len(mismatches), len(expected)))

    def test_text2_is_editable_and_replaced_whole(self):
        self.type_into("Text1", "abc")
        self.type_into("Text2", "typed by hand")
        self.click("Command1")
        message = roller_line("1D6", "abc")
        self.wait_until(lambda: self.value("Text2") == message, "the message to replace Text2")
        self.type_into("Text1", "abcde")
        self.click("Command2")
        self.wait_until(lambda: self.value("Text2") == roller_line("2D6", "abcde"), "the line to replace the message")
        self.type_into("Text1", "abc")
        self.click("Command3")
        self.wait_until(lambda: self.value("Text2") == message, "the message to replace the line")

    def test_live_region_holds_each_result(self):
        announce = self.element("Announce")
        self.assertEqual(announce.get_attribute("aria-live"), "polite")
        self.assertEqual(announce.get_attribute("role"), "status")
        for text in ("abcde", "abc"):
            self.type_into("Text1", text)
            for button in KIND_OF_BUTTON:
                shown = self.press(button, "mouse")
                self.assertEqual(announce.get_attribute("textContent"), shown)


class Form(PageTest):
    def focusable(self):
        return [name for name, control in sorted(self.table.items(), key=lambda item: item[1]["tab"])
                if control["kind"] in ("button", "textbox")]

    def test_first_focus_tab_order_and_space_at_start(self):
        order = self.focusable()
        # The browser gives the autofocus control the focus when it first draws the page.
        self.wait_until(lambda: self.active() == order[0], "the focus on %s" % order[0])
        visited = [self.active()]
        for _ in order[1:]:
            self.keys(Keys.TAB)
            visited.append(self.active())
        self.assertEqual(visited, order)
        # Back to the first: Space presses it, and the empty input is too short.
        self.open(page_url())
        self.wait_until(lambda: self.active() == order[0], "the focus on %s after a reload" % order[0])
        self.keys(Keys.SPACE)
        message = roller_line("1D6", "")
        self.wait_until(lambda: self.value("Text2") == message, "Space on the first button to roll")

    def test_wide_screen_boxes_are_the_tables_pixels(self):
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                    {"width": 1280, "height": 800, "deviceScaleFactor": 1, "mobile": False})
        self.open(page_url())
        boxes = self.boxes()
        for name, control in self.table.items():
            with self.subTest(control=name):
                self.assertEqual(tuple(boxes[name]), control["box"])

    def test_narrow_screen_shows_the_whole_form_in_proportion(self):
        os.makedirs(SCREENSHOTS, exist_ok=True)
        for mobile in (False, True):
            with self.subTest(mobile=mobile):
                self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                            {"width": 360, "height": 640, "deviceScaleFactor": 1, "mobile": mobile})
                self.open(page_url())
                width, scroll_width = self.driver.execute_script(
                    "return [document.documentElement.clientWidth, document.documentElement.scrollWidth]")
                self.assertEqual(width, 360)
                self.assertLessEqual(scroll_width, width, "the page scrolls sideways")
                boxes = self.boxes()
                scale = boxes["Form1"][2] / self.table["Form1"]["box"][2]
                self.assertLess(scale, 1)
                for name, control in self.table.items():
                    for got, table in zip(boxes[name], control["box"]):
                        self.assertAlmostEqual(got, table * scale, delta=1, msg=name)
                form_right = self.driver.execute_script(
                    "return document.getElementById('Form1').getBoundingClientRect().right")
                self.assertLessEqual(form_right, width)
                self.driver.save_screenshot(os.path.join(SCREENSHOTS, "textdice-360%s.png"
                                                         % ("-mobile" if mobile else "")))

    def test_controls_are_labelled(self):
        nodes = self.driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
        named = {}
        for node in nodes:
            role = node.get("role", {}).get("value")
            if role in ("button", "textbox"):
                named[role] = named.get(role, []) + [node.get("name", {}).get("value", "")]
        self.assertEqual(len(named.get("button", [])), 4)
        self.assertEqual(len(named.get("textbox", [])), 2)
        self.assertNotIn("", named["button"] + named["textbox"])

    def test_version_of_the_build(self):
        version = subprocess.run([ROLLER, "--version"], check=True, capture_output=True, text=True).stdout.split()[-1]
        generator = self.driver.find_element(By.CSS_SELECTOR, 'meta[name="generator"]').get_attribute("content")
        self.assertEqual(generator, "textdice " + version)


class Ending(PageTest):
    def test_end_disables_the_controls_and_a_reload_starts_again(self):
        self.type_into("Text1", "abcde")
        self.click(END_BUTTON)
        controls = [name for name, control in self.table.items() if control["kind"] in ("button", "textbox")]
        self.wait_until(lambda: all(not self.element(name).is_enabled() for name in controls),
                        "every control to be disabled")
        ended = self.element("Ended")
        self.assertTrue(ended.is_displayed())
        self.assertRegex(ended.text, "終了")
        self.assertEqual(self.element("Announce").get_attribute("textContent"), ended.text)
        self.click("Command1")  # nothing happens any more
        self.assertEqual(self.value("Text2"), "")
        self.driver.refresh()
        self.wait_until(self.ready, "the engine to be ready after the reload")
        self.assertFalse(self.element("Ended").is_displayed())
        self.assertTrue(all(self.element(name).is_enabled() for name in controls))
        self.type_into("Text1", "abcde")
        self.assertEqual(self.press("Command1", "mouse"), roller_line("1D6", "abcde"))

    def test_end_closes_a_tab_that_a_script_opened(self):
        first = self.driver.current_window_handle
        self.driver.execute_script("window.open(arguments[0])", page_url())
        self.wait_until(lambda: len(self.driver.window_handles) == 2, "the second tab")
        second = next(handle for handle in self.driver.window_handles if handle != first)
        self.driver.switch_to.window(second)
        self.wait_until(self.ready, "the engine to be ready in the second tab")
        self.click(END_BUTTON)
        self.wait_until(lambda: self.driver.window_handles == [first], "the second tab to close")
        self.driver.switch_to.window(first)


class Offline(unittest.TestCase):
    """The page from a static web server: one request, for the page itself."""

    def test_only_the_page_is_requested(self):
        signal.signal(signal.SIGALRM, on_alarm)
        signal.alarm(TEST_SECONDS)
        self.addCleanup(signal.alarm, 0)
        requested = []

        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=os.path.dirname(os.path.abspath(PAGE)), **kwargs)

            def log_message(self, format, *args):
                requested.append(self.path)

        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.addCleanup(server.shutdown)
        driver = start_browser()
        self.addCleanup(stop_browser, driver)
        driver.get("http://127.0.0.1:%d/%s" % (server.server_address[1], os.path.basename(PAGE)))
        wait = WebDriverWait(driver, WAIT_SECONDS, poll_frequency=0.02)
        wait.until(lambda d: d.execute_script("return performance.getEntriesByName('textdice-ready').length"))
        driver.find_element(By.ID, "Text1").send_keys("abcde")
        driver.find_element(By.ID, "Command3").click()
        wait.until(lambda d: d.find_element(By.ID, "Text2").get_property("value") == roller_line("1D10", "abcde"))
        self.assertEqual(driver.execute_script("return performance.getEntriesByType('resource').length"), 0)
        self.assertEqual(requested, ["/" + os.path.basename(PAGE)])
        self.assertEqual([entry["message"] for entry in driver.get_log("browser")], [])


def main():
    global PAGE, ROLLER, FORM_TABLE, SCREENSHOTS
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    PAGE, ROLLER, FORM_TABLE, SCREENSHOTS = sys.argv[1:]
    result = unittest.TextTestRunner(verbosity=2).run(unittest.defaultTestLoader.loadTestsFromModule(
        sys.modules[__name__]))
    failed = len(result.failures) + len(result.errors)
    print("%d passed, %d failed" % (result.testsRun - failed, failed))
    print("screenshots: %s" % SCREENSHOTS)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
