"""The test server and the two browsers, headless Chromium and Firefox ESR,
both through puppeteer-core (web/firefox_driver.mjs), with one set of
methods, so that the cases run the same in each."""

import http.server
import json
import os
import subprocess
import threading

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


class Browser:
    """One engine through puppeteer-core (web/firefox_driver.mjs): one
    browser for the run, a new browser context (storage, service workers
    and caches of its own; in Firefox a user context of WebDriver BiDi) for
    each case (fresh()), so that nothing one case left (worlds, settings,
    tabs) reaches the next; a new browser when the last one ended."""

    name = engine = None

    def __init__(self, downloads):
        self.downloads = downloads
        self.proc = None

    def _start(self):
        web = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
        self.proc = subprocess.Popen(["node", os.path.join(web, "firefox_driver.mjs"),
                                      self.downloads, self.engine],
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
            raise AssertionError("the %s driver ended" % self.name)
        answer = json.loads(line)
        if "error" in answer:
            raise AssertionError("%s: %s" % (self.name, answer["error"]))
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
        # The driver runs in a folder of its own: a relative path is ours.
        self.call("screenshot", path=os.path.abspath(path))

    def size(self, width, height):
        self.call("size", width=width, height=height)

    def touch(self, enabled):
        """Chromium only: the page as on a touch screen (or not)."""
        self.call("touch", enabled=enabled)

    def press(self, *keys):
        self.call("press", keys=list(keys))

    def errors(self):
        return self.call("errors")


class Chromium(Browser):
    name, engine = "chromium", "chrome"


class Firefox(Browser):
    name, engine = "firefox", "firefox"
