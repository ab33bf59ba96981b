"""Debian's Chromium, headless, driven over the DevTools protocol (python3-websocket).

Never downloads a browser: it runs /usr/bin/chromium with SwiftShader's WebGL 2, listening on
127.0.0.1 only, in its own profile folder, and ends it by its own process id.
"""
import json
import os
import subprocess
import time
import urllib.request

import websocket


class Browser:
    def __init__(self, profile_dir, width, height, scale, mobile=True):
        os.makedirs(profile_dir, exist_ok=True)
        port_file = os.path.join(profile_dir, "DevToolsActivePort")
        if os.path.exists(port_file):
            os.remove(port_file)
        args = ["/usr/bin/chromium", "--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                "--remote-debugging-address=127.0.0.1", "--remote-debugging-port=0",
                "--user-data-dir=" + profile_dir, "--no-first-run", "--no-default-browser-check",
                "--autoplay-policy=document-user-activation-required", "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # Chromium's sandbox refuses to run as root
        self.process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        start_new_session=True)
        self.console = []
        self._id = 0
        try:
            deadline = time.time() + 30
            while not (os.path.exists(port_file) and open(port_file).read().strip()):
                if time.time() > deadline or self.process.poll() is not None:
                    raise RuntimeError("Chromium did not open its DevTools port")
                time.sleep(0.1)
            port = int(open(port_file).read().split()[0])
            targets = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json"))
            page = next(t for t in targets if t["type"] == "page")
            self.ws = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=60)
            self.call("Runtime.enable")
            self.call("Page.enable")
            self.set_viewport(width, height, scale, mobile)
            self.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        except Exception:
            self.close()
            raise

    def set_viewport(self, width, height, scale, mobile=True):
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=scale,
                  mobile=mobile, screenOrientation={"type": "portraitPrimary" if height > width else
                                                    "landscapePrimary", "angle": 0 if height > width else 90})

    def _handle(self, msg):
        method = msg.get("method")
        if method == "Runtime.consoleAPICalled":
            self.console.append(" ".join(str(a.get("value", a.get("description", ""))) for a in msg["params"]["args"]))
        elif method == "Runtime.exceptionThrown":
            d = msg["params"]["exceptionDetails"]
            self.console.append("EXCEPTION " + d.get("exception", {}).get("description", d.get("text", "")))

    def call(self, method, **params):
        self._id += 1
        my = self._id
        self.ws.send(json.dumps({"id": my, "method": method, "params": params}))
        while True:
            msg = json.loads(self.ws.recv())
            if msg.get("id") == my:
                if "error" in msg:
                    raise RuntimeError(f"{method}: {msg['error']}")
                return msg.get("result", {})
            self._handle(msg)

    def pump(self, seconds):
        """Lets the page run for `seconds`, collecting its console lines."""
        end = time.time() + seconds
        self.ws.settimeout(0.05)
        try:
            while time.time() < end:
                try:
                    self._handle(json.loads(self.ws.recv()))
                except websocket.WebSocketTimeoutException:
                    pass
        finally:
            self.ws.settimeout(60)

    def eval(self, expression):
        r = self.call("Runtime.evaluate", expression=expression, awaitPromise=True, returnByValue=True)
        if "exceptionDetails" in r:
            raise RuntimeError(f"{expression}: {r['exceptionDetails'].get('exception', {}).get('description')}")
        return r.get("result", {}).get("value")

    def wait_for(self, expression, seconds=60):
        """Waits until `expression` is true in the page; its last value."""
        end = time.time() + seconds
        guarded = f"(() => {{ try {{ return ({expression}); }} catch (e) {{ return false; }} }})()"
        while True:
            value = self.eval(guarded)
            if value or time.time() > end:
                return value
            self.pump(0.2)

    def goto(self, url):
        self.console.clear()
        self.call("Page.navigate", url=url)

    def reload(self):
        """Reloads the page and returns once the new document has replaced the old one."""
        self.console.clear()
        self.eval("window.oldDocument = true")
        self.call("Page.reload", ignoreCache=False)
        self.wait_for("!window.oldDocument", 30)

    def touch(self, x, y, finger=1):
        self.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y, "id": finger}])
        self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def drag(self, points, step_seconds=0.05, finger=1):
        """Touches down at the first point, moves through the others, lifts at the last."""
        self.call("Input.dispatchTouchEvent", type="touchStart",
                  touchPoints=[{"x": points[0][0], "y": points[0][1], "id": finger}])
        for x, y in points[1:]:
            self.pump(step_seconds)
            self.call("Input.dispatchTouchEvent", type="touchMove", touchPoints=[{"x": x, "y": y, "id": finger}])
        self.pump(step_seconds)
        self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def screenshot(self, path):
        import base64
        data = self.call("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def close(self):
        try:
            if getattr(self, "ws", None):
                self.call("Browser.close")
        except Exception:
            pass
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.terminate()
            self.process.wait(10)
