"""The test server and the two browsers: headless Chromium through selenium,
Firefox ESR through puppeteer-core (web/firefox_driver.mjs), with one set of
methods, so that the cases run the same in each."""

import http.server
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time

from selenium.common.exceptions import NoAlertPresentException
from selenium.webdriver.common.by import By

BOUND = 30  # seconds any awaited condition may take before the test fails


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def log_request(self, code="-", size="-"):
        # What the browser asked, and the answer: the network's log.
        self.server.requests.append((self.path, int(code) if str(code).isdigit() else 0))


class Site:
    """The site served on 127.0.0.1 from a port the system chose."""

    def __init__(self, folder):
        handler = lambda *a, **k: Quiet(*a, directory=folder, **k)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.server.requests = []
        self.base = "http://127.0.0.1:%d/" % self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.running = True

    def failed_requests(self):
        return [(path, code) for path, code in self.server.requests if code >= 400]

    def stop(self):
        if self.running:
            self.running = False
            self.server.shutdown()
            self.server.server_close()


class Chromium:
    """Headless Chromium through selenium: a session of its own, with a new
    profile, for each case (fresh()), so that nothing one case left in the
    browser (worlds, settings, service workers, caches, tabs) reaches the
    next."""

    name = "chromium"

    def __init__(self, downloads):
        self.downloads = downloads
        self.d = None
        self.profile = None

    def fresh(self):
        """The browser as new: this session and its profile gone, a new one."""
        self.quit()
        self.profile = tempfile.mkdtemp(prefix="vorlan-chromium-")
        self._start(self.downloads)

    def _start(self, downloads):
        from selenium import webdriver
        from selenium.webdriver.chrome.options import Options
        from selenium.webdriver.chrome.service import Service
        options = Options()
        options.binary_location = "/usr/bin/chromium"
        for arg in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                    "--disable-background-networking", "--disable-component-update",
                    "--disable-sync", "--window-size=1040,800",
                    "--user-data-dir=" + self.profile]:
            options.add_argument(arg)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        options.add_experimental_option("prefs", {
            "download.default_directory": downloads,
            "download.prompt_for_download": False,
        })
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        self.d = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        self.d.set_script_timeout(BOUND)
        self.tabs = [self.d.current_window_handle]

    def quit(self):
        if self.d is not None:
            try:
                self.d.quit()
            finally:
                self.d = None
                shutil.rmtree(self.profile, ignore_errors=True)

    def get(self, url):
        self.d.get(url)

    def js(self, script, *args):
        return self.d.execute_script(script, *args)

    def js_async(self, script, *args):
        return self.d.execute_async_script(script, *args)

    def upload(self, element_id, path):
        self.d.find_element(By.ID, element_id).send_keys(path)

    def click(self, element_id):
        self.d.find_element(By.ID, element_id).click()

    def _alert(self):
        try:
            return self.d.switch_to.alert
        except NoAlertPresentException:
            return None

    def dialog(self, accept=True, text=None):
        end = time.monotonic() + BOUND
        while (alert := self._alert()) is None:
            if time.monotonic() > end:
                raise AssertionError("no dialog came")
            time.sleep(0.02)
        message = alert.text
        if text is not None:
            alert.send_keys(text)
        if accept:
            alert.accept()
        else:
            alert.dismiss()
        return message

    def dialog_pending(self):
        return self._alert() is not None

    def new_tab(self):
        self.d.switch_to.new_window("tab")
        self.tabs.append(self.d.current_window_handle)
        return len(self.tabs) - 1

    def tab(self, n):
        self.d.switch_to.window(self.tabs[n])

    def close_tab(self):
        self.d.close()

    def current(self):
        return self.tabs.index(self.d.current_window_handle)

    def refresh(self):
        self.d.refresh()

    def screenshot(self, path):
        self.d.save_screenshot(path)

    def size(self, width, height):
        self.d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 1, "mobile": width < 600})

    def press(self, *keys):
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.keys import Keys
        names = {"Escape": Keys.ESCAPE, "Tab": Keys.TAB, "Control": Keys.CONTROL,
                 "Shift": Keys.SHIFT, "Enter": Keys.ENTER, "ArrowUp": Keys.ARROW_UP,
                 "ArrowDown": Keys.ARROW_DOWN}
        for k in keys:
            parts = k.split("+")
            chain = ActionChains(self.d)
            for m in parts[:-1]:
                chain.key_down(names[m])
            chain.send_keys(names.get(parts[-1], parts[-1]))
            for m in reversed(parts[:-1]):
                chain.key_up(names[m])
            chain.perform()

    def errors(self):
        return [e["message"] for e in self.d.get_log("browser") if e["level"] == "SEVERE"]


class Firefox:
    """Headless Firefox ESR through puppeteer-core (web/firefox_driver.mjs).
    One browser for the run, a new browser context (a user context of
    WebDriver BiDi: storage, service workers and caches of its own) for each
    case (fresh()); a new browser when the last one ended."""

    name = "firefox"

    def __init__(self, downloads):
        self.downloads = downloads
        self.proc = None

    def _start(self):
        web = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
        self.proc = subprocess.Popen(["node", os.path.join(web, "firefox_driver.mjs"),
                                      self.downloads],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                     cwd=web)

    def fresh(self):
        """The old context and its tabs closed, a new context with one tab."""
        if self.proc is not None and self.proc.poll() is None:
            try:
                self.call("fresh")
                return
            except (AssertionError, OSError, ValueError):
                self.proc.kill()
                self.proc.wait(timeout=60)
        self._start()
        self.call("fresh")

    def call(self, op, **args):
        self.proc.stdin.write(json.dumps(dict(args, op=op)) + "\n")
        self.proc.stdin.flush()
        line = self.proc.stdout.readline()
        if not line:
            raise AssertionError("the Firefox driver ended")
        answer = json.loads(line)
        if "error" in answer:
            raise AssertionError("Firefox: " + answer["error"])
        return answer["value"]

    def quit(self):
        if self.proc is None:
            return
        try:
            self.call("quit")
        except (AssertionError, OSError, ValueError):
            self.proc.kill()
        self.proc.wait(timeout=60)
        self.proc = None

    def get(self, url):
        self.call("get", url=url)

    def js(self, script, *args):
        return self.call("js", script=script, args=list(args))

    def js_async(self, script, *args):
        return self.call("jsAsync", script=script, args=list(args))

    def upload(self, element_id, path):
        self.call("upload", id=element_id, paths=[path])

    def click(self, element_id):
        self.call("click", id=element_id)

    def dialog(self, accept=True, text=None):
        return self.call("dialog", accept=accept, text=text)

    def dialog_pending(self):
        return self.call("dialogPending")

    def new_tab(self):
        return self.call("newTab")

    def tab(self, n):
        self.call("tab", n=n)

    def close_tab(self):
        self.call("closeTab")

    def current(self):
        return self.call("current")

    def refresh(self):
        self.call("refresh")

    def screenshot(self, path):
        self.call("screenshot", path=path)

    def size(self, width, height):
        self.call("size", width=width, height=height)

    def press(self, *keys):
        self.call("press", keys=list(keys))

    def errors(self):
        return self.call("errors")
