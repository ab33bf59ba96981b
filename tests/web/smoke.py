#!/usr/bin/python3
"""Smoke test of the browser build (scripts/web.sh --test): the real game in Debian's headless Chromium
on a phone-sized page, driven by touches and read through the page's console hook.

Usage: smoke.py SITE_DIR [SCREENSHOT_DIR]   (default docs/screenshots beside this repository)
Prints one line per check and exits non-zero when any fails.
"""
import json
import math
import os
import shutil
import socket
import subprocess
import sys
import tempfile

from devtools import Browser

HERE = os.path.dirname(os.path.abspath(__file__))
PHONE_LANDSCAPE = (915, 412, 2.625)  # CSS pixels and device pixel ratio of a common phone
PHONE_PORTRAIT = (412, 915, 2.625)


class Checks:
    def __init__(self):
        self.failed = 0
        self.passed = 0

    def __call__(self, name, ok, detail=""):
        print(f"{'PASS' if ok else 'FAIL'}  {name}" + (f"  ({detail})" if detail and not ok else ""), flush=True)
        if ok:
            self.passed += 1
        else:
            self.failed += 1
        return ok


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def ask(b, line):
    """One console line through the page's hook; its JSON answer."""
    return json.loads(b.eval(f"Module.broadside({json.dumps(line)})"))


def value(b, line):
    a = ask(b, line)
    if not a.get("ok"):
        raise RuntimeError(f"{line}: {a.get('error')}")
    return a["value"]


def started(b, seconds=90):
    return b.wait_for("!!(window.Module && Module.broadside && Module.broadside('scene').indexOf('\"ok\":true') >= 0)",
                      seconds)


def wait_scene(b, name, seconds=30):
    return b.wait_for(f"Module.broadside('scene') === {json.dumps(json.dumps({'ok': True, 'value': name}, separators=(',', ':')))}",
                      seconds)


def tap(b, name):
    r = b.eval(f"Module.broadsideWhere({json.dumps(name)})")
    if not r:
        raise RuntimeError(f"'{name}' is not on screen")
    b.touch(r["x"] + r["w"] / 2, r["y"] + r["h"] / 2)
    b.pump(0.3)


def player_position(b):
    name = value(b, "list Player")[0]
    return value(b, f"get {json.dumps(name)}.position")


def main():
    site = os.path.abspath(sys.argv[1])
    shots = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else os.path.join(HERE, "..", "..", "docs", "screenshots"))
    os.makedirs(shots, exist_ok=True)
    tmp = tempfile.mkdtemp(prefix="broadside-web-")
    port = free_port()
    server = subprocess.Popen([sys.executable, "-m", "http.server", str(port), "--bind", "127.0.0.1", "--directory", site],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    url = f"http://127.0.0.1:{port}/"
    check = Checks()
    b = None
    try:
        b = Browser(os.path.join(tmp, "profile"), *PHONE_LANDSCAPE)
        b.goto(url)
        if not check("the page starts the game in the hangar", started(b) and wait_scene(b, "Menu"), " | ".join(b.console[-5:])):
            return 1
        size = b.eval("[Module.canvas.width, Module.canvas.height, innerWidth, innerHeight, devicePixelRatio]")
        check("the canvas fills the screen at the device pixel ratio",
              abs(size[0] - size[2] * size[4]) <= 2 and abs(size[1] - size[3] * size[4]) <= 2, str(size))
        state = b.eval("Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state")
        check("sound waits for a touch", state == "suspended", str(state))
        check("the offline worker is installed",
              b.wait_for("navigator.serviceWorker.getRegistration().then(r => !!(r && r.active))", 30))

        # The captain's name: a tap on the field lays a page text box over it, which raises a phone's keyboard.
        tap(b, "InputField")
        check("sound plays after the first touch", b.wait_for("Module.SDL2.audioContext.state === 'running'", 5))
        shown = b.wait_for("document.activeElement && document.activeElement.id === 'textbox'", 5)
        check("a focused text field raises a page text box", shown)
        if shown:
            b.eval("(() => { const t = document.getElementById('textbox'); t.value = 'Ahab'; "
                   "t.dispatchEvent(new Event('input')); t.blur(); return true; })()")
            b.pump(0.5)
            check("the name typed in the box reaches the field", value(b, "get InputField.InputField.text") == "Ahab",
                  str(ask(b, "get InputField.InputField.text")))
            check("the box goes when the typing ends", b.eval("document.getElementById('textbox').style.display") == "none")

        # Into the guided first match by a tap on BATTLE!
        tap(b, "b_start")
        check("a tap on BATTLE! starts the tutorial match", wait_scene(b, "0"), str(ask(b, "scene")))
        b.pump(2)
        start = player_position(b)
        b.pump(1)
        idle = player_position(b)
        # One finger in the left half steers: a drag up and to the right, held for two seconds.
        x0, y0 = PHONE_LANDSCAPE[0] * 0.2, PHONE_LANDSCAPE[1] * 0.6
        points = [(x0, y0)] + [(x0 + 10 * i, y0 - 8 * i) for i in range(1, 9)] + [(x0 + 80, y0 - 64)] * 30
        b.drag(points, step_seconds=0.07)
        moved = player_position(b)
        drift, steered = math.dist(start, idle), math.dist(idle, moved)
        check("a touch drag sails the ship", steered > 1.0 and steered > 2 * drift,
              f"idle {drift:.2f}, steered {steered:.2f} units")
        b.pump(1)
        b.screenshot(os.path.join(shots, "web-phone-landscape.png"))
        check("the battle is drawn (landscape)", os.path.getsize(os.path.join(shots, "web-phone-landscape.png")) > 100_000)

        # A hidden page pauses the match and its sound.
        b.eval("Object.defineProperty(document, 'hidden', {value: true, configurable: true});"
               "Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});"
               "document.dispatchEvent(new Event('visibilitychange')); true")
        b.pump(0.3)
        before = player_position(b)
        b.pump(1.5)
        check("a hidden page pauses the game", player_position(b) == before)
        check("a hidden page stops the sound", b.eval("Module.SDL2.audioContext.state") == "suspended")
        b.eval("delete document.hidden; delete document.visibilityState;"
               "document.dispatchEvent(new Event('visibilitychange')); true")
        b.pump(0.5)
        check("the game goes on when the page is shown", b.eval("Module.SDL2.audioContext.state") == "running")

        # The browser takes the WebGL context away and gives it back: the match goes on, drawn again.
        b.eval("window.loseCtx = Module.canvas.getContext('webgl2').getExtension('WEBGL_lose_context');"
               "loseCtx.loseContext(); true")
        b.pump(1)
        b.eval("loseCtx.restoreContext(); true")
        b.pump(2)
        log = "\n".join(value(b, "log"))
        check("a lost WebGL context is rebuilt", "meshes and textures were rebuilt" in log, log[-300:])
        check("the match survives the lost context", value(b, "scene") == "0")

        # Portrait: the canvas follows the turn of the phone.
        b.set_viewport(*PHONE_PORTRAIT)
        b.pump(1.5)
        size = b.eval("[Module.canvas.width, Module.canvas.height]")
        check("portrait: the canvas turns with the phone",
              abs(size[0] - PHONE_PORTRAIT[0] * PHONE_PORTRAIT[2]) <= 2 and abs(size[1] - PHONE_PORTRAIT[1] * PHONE_PORTRAIT[2]) <= 2,
              str(size))
        b.screenshot(os.path.join(shots, "web-phone-portrait.png"))
        check("the battle is drawn (portrait)", os.path.getsize(os.path.join(shots, "web-phone-portrait.png")) > 100_000)
        b.set_viewport(*PHONE_LANDSCAPE)

        # A purchase, and the page reloaded at once: it is still owned.
        value(b, "load Menu")
        value(b, "kv set Gold 1000")
        for line in ("press b_capitan", "press Capitan1", "press ButtonBuy"):
            value(b, line)
            value(b, "frames 3")  # the shop fills its grid in the next frames
        check("the captain is bought", value(b, "kv get Capitan1") == 1, str(ask(b, "kv get Capitan1")))
        # The last acknowledged write before the reload, with nothing after it to carry it along.
        value(b, "kv sets WebSmokeMark written-before-reload")
        b.reload()
        check("the game starts again after a reload", started(b) and wait_scene(b, "Menu"))
        kept = (value(b, "kv get Capitan1"), value(b, "kv gets WebSmokeMark"))
        check("a purchase and the last write survive a reload right after them",
              kept == (1, "written-before-reload"), str(kept))
        # Offline: the worker's copy starts the game without the server.
        b.call("Network.enable")
        b.call("Network.emulateNetworkConditions", offline=True, latency=0, downloadThroughput=-1, uploadThroughput=-1)
        b.reload()
        check("the game starts offline from the worker's copy", started(b) and wait_scene(b, "Menu"))
        check("no page error", not [c for c in b.console if c.startswith("EXCEPTION") or "Aborted" in c],
              " | ".join(c for c in b.console if "EXCEPTION" in c)[:300])
    finally:
        if b:
            b.close()
        server.terminate()
        server.wait(10)
        shutil.rmtree(tmp, ignore_errors=True)
    print(f"web smoke: {check.passed} passed, {check.failed} failed")
    return 1 if check.failed else 0


if __name__ == "__main__":
    sys.exit(main())
