"""The practice table for Windows programs under Wine.

Under Wine, EnumWindows lists only Wine's windows and SendInput reaches only them, so a
Windows program cannot see or click a native browser. The bridge gives it one: the native
Chromium shows the page on a display of its own and is driven through its remote-debugging
protocol on loopback; practice-bridge.exe, a Wine window of Chromium's class titled as the
browser titles the page, shows the page's own frames (the protocol's screencast, PNG at the
page's pixels) and hands every mouse press and release it receives to the page as the
protocol's input events at the same page pixels. The page's log records those clicks as it
records a mouse's. Nothing is drawn over the game and nothing waits for the companion: the
window shows the newest frame the browser has made, a little later than a browser would.

Key presses the bridge receives (the companion's Control+0 zoom reset) are counted and not
forwarded: the page is always at 100 %, and the bridge never does more than a browser.

Standard library only: a minimal WebSocket client for the protocol.
"""

import base64
import hashlib
import json
import os
import pathlib
import secrets
import socket
import struct
import subprocess
import threading
import time
import urllib.request

# The protocol answers a command within this; frames come as the page changes.
CDP_CALL_WAIT_S = 30
DEVTOOLS_WAIT_S = 60
BRIDGE_CONNECT_WAIT_S = 60
# Largest protocol message read (a PNG frame of a 1024 x 768 page is well under this).
MAX_MESSAGE_BYTES = 64 << 20


class BridgeError(RuntimeError):
    pass


class WebSocket:
    """A client WebSocket over a loopback TCP connection: text messages out (masked, as a
    client must), text messages in; pings answered. Enough for the remote-debugging protocol."""

    def __init__(self, url, timeout_s=CDP_CALL_WAIT_S):
        if not url.startswith("ws://127.0.0.1:"):
            raise BridgeError(f"not a loopback debugging address: {url!r}")
        rest = url[len("ws://127.0.0.1:"):]
        port_text, _, path = rest.partition("/")
        if not port_text.isdigit():
            raise BridgeError(f"no port in {url!r}")
        self.sock = socket.create_connection(("127.0.0.1", int(port_text)), timeout=timeout_s)
        key = base64.b64encode(os.urandom(16)).decode()
        request = (f"GET /{path} HTTP/1.1\r\nHost: 127.0.0.1:{port_text}\r\n"
                   f"Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
                   f"Sec-WebSocket-Version: 13\r\n\r\n")
        self.sock.sendall(request.encode())
        response = b""
        while b"\r\n\r\n" not in response:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise BridgeError("the browser closed the debugging connection at once")
            response += chunk
            if len(response) > 65536:
                raise BridgeError("no end to the debugging handshake")
        head, _, self.buffer = response.partition(b"\r\n\r\n")
        accept = base64.b64encode(hashlib.sha1(
            (key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11").encode()).digest()).decode()
        if not head.startswith(b"HTTP/1.1 101") or accept.encode() not in head:
            raise BridgeError(f"the browser refused the debugging connection: "
                              f"{head.splitlines()[0]!r}")
        self.sock.settimeout(None)
        self.send_lock = threading.Lock()

    def _read(self, count):
        while len(self.buffer) < count:
            chunk = self.sock.recv(max(65536, count - len(self.buffer)))
            if not chunk:
                raise EOFError
            self.buffer += chunk
        data, self.buffer = self.buffer[:count], self.buffer[count:]
        return data

    def _send_frame(self, opcode, payload):
        header = bytes([0x80 | opcode])
        length = len(payload)
        if length < 126:
            header += bytes([0x80 | length])
        elif length < 65536:
            header += bytes([0x80 | 126]) + struct.pack(">H", length)
        else:
            header += bytes([0x80 | 127]) + struct.pack(">Q", length)
        mask = os.urandom(4)
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload)) if length < 4096 else \
            (int.from_bytes(payload, "little") ^
             int.from_bytes((mask * (length // 4 + 1))[:length], "little")).to_bytes(
                 length, "little")
        with self.send_lock:
            self.sock.sendall(header + mask + masked)

    def send_text(self, text):
        self._send_frame(0x1, text.encode())

    def receive_text(self):
        """The next text message; EOFError when the connection ends."""
        message = b""
        while True:
            first, second = self._read(2)
            opcode = first & 0x0F
            length = second & 0x7F
            if length == 126:
                length = struct.unpack(">H", self._read(2))[0]
            elif length == 127:
                length = struct.unpack(">Q", self._read(8))[0]
            if second & 0x80:
                raise BridgeError("the browser sent a masked frame")
            if len(message) + length > MAX_MESSAGE_BYTES:
                raise BridgeError(f"a debugging message over {MAX_MESSAGE_BYTES} bytes")
            payload = self._read(length)
            if opcode == 0x8:
                raise EOFError
            if opcode == 0x9:
                self._send_frame(0xA, payload)
                continue
            if opcode in (0x0, 0x1, 0x2):
                message += payload
                if first & 0x80:
                    return message.decode()

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass


class PageConnection:
    """The remote-debugging protocol of one page: commands with answers, and events handed
    to a callback on the reading thread."""

    def __init__(self, ws_url, on_event):
        self.ws = WebSocket(ws_url)
        self.on_event = on_event
        self.next_id = 0
        self.answers = {}
        self.answered = threading.Condition()
        self.closed = False
        self.reader = threading.Thread(target=self._read_loop, daemon=True)
        self.reader.start()

    def _read_loop(self):
        try:
            while True:
                message = json.loads(self.ws.receive_text())
                if "id" in message:
                    with self.answered:
                        self.answers[message["id"]] = message
                        self.answered.notify_all()
                elif "method" in message:
                    self.on_event(message["method"], message.get("params", {}))
        except (EOFError, OSError, ValueError, BridgeError):
            pass
        finally:
            with self.answered:
                self.closed = True
                self.answered.notify_all()

    def send(self, method, params=None):
        """Sends a command without waiting for its answer; returns its id."""
        with self.answered:
            self.next_id += 1
            number = self.next_id
        self.ws.send_text(json.dumps({"id": number, "method": method, "params": params or {}}))
        return number

    def call(self, method, params=None, timeout_s=CDP_CALL_WAIT_S):
        number = self.send(method, params)
        deadline = time.monotonic() + timeout_s
        with self.answered:
            while number not in self.answers:
                left = deadline - time.monotonic()
                if self.closed or left <= 0:
                    raise BridgeError(f"{method}: no answer from the browser")
                self.answered.wait(left)
            answer = self.answers.pop(number)
        if "error" in answer:
            raise BridgeError(f"{method}: {answer['error'].get('message')}")
        return answer.get("result", {})

    def close(self):
        self.ws.close()


def devtools_page_url(profile, timeout_s=DEVTOOLS_WAIT_S):
    """The debugging address of the browser's page: its port from DevToolsActivePort in the
    profile (Chromium writes it once it listens; the port was its own choice), its page from
    the target list on that port."""
    active = pathlib.Path(profile) / "DevToolsActivePort"
    deadline = time.monotonic() + timeout_s
    while time.monotonic() < deadline:
        lines = active.read_text().split() if active.exists() else []
        if lines and lines[0].isdigit():
            try:
                with urllib.request.urlopen(f"http://127.0.0.1:{lines[0]}/json/list",
                                            timeout=5) as reply:
                    targets = json.loads(reply.read(1 << 20))
            except (OSError, ValueError):
                targets = []
            for target in targets:
                url = target.get("webSocketDebuggerUrl", "")
                if target.get("type") == "page" and url.startswith("ws://127.0.0.1:"):
                    return url
        time.sleep(0.1)
    raise BridgeError(f"the browser's page never offered a debugging address ({active})")


class Relay:
    """The native end of the bridge: the page's frames to practice-bridge.exe, its clicks to
    the page. One bridge connects, on loopback, with the token it was started with."""

    def __init__(self, page_ws_url, log_path):
        self.token = secrets.token_hex(16)
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(4)
        self.port = self.listener.getsockname()[1]
        self.bridge = None
        self.bridge_lock = threading.Lock()
        self.log = open(log_path, "a", buffering=1)
        self.frames = 0
        self.clicks = 0
        self.keys_ignored = 0
        self.frame_size = None
        # Frame number to the time the page made it (the browser's wall clock, seconds), and
        # how long each shown frame took from there to the bridge's screen.
        self.frame_times = {}
        self.frame_lock = threading.Lock()  # the page's thread adds, the bridge's takes
        self.delays_ms = []
        # The newest frame the bridge has shown on the screen (its number and the time the
        # page made it, seconds) and, for each left press it received, in order, the newest
        # frame shown before it: what the presser could have seen.
        self.shown = (None, None)
        self.presses = []
        # Each frame the bridge has shown: its number, when the page made it (seconds), when
        # the bridge began painting it and when it read it back from the screen (the bridge's
        # performance counter, microseconds: the clock of the recorder's presses too).
        self.shown_log = []
        self.frames_unshown = 0
        self.shown_retries = 0
        self.first_frame = threading.Event()
        self.page = PageConnection(page_ws_url, self._on_event)

    # --- frames --------------------------------------------------------------------------

    def _on_event(self, method, params):
        if method != "Page.screencastFrame":
            return
        png = base64.b64decode(params.get("data", ""))
        with self.bridge_lock:
            bridge = self.bridge
        if bridge is not None and png:
            # Known before the bridge can answer that it has shown it.
            number = self.frames + 1
            made = params.get("metadata", {}).get("timestamp")
            if isinstance(made, (int, float)) and not isinstance(made, bool):
                with self.frame_lock:
                    self.frame_times[number] = float(made)
            try:
                bridge.sendall(b"PNG " + struct.pack("<I", len(png)) + png)
                self.frames = number
                if png[:8] == b"\x89PNG\r\n\x1a\n" and len(png) >= 24:
                    self.frame_size = struct.unpack(">II", png[16:24])
                self.first_frame.set()
            except OSError:
                with self.frame_lock:
                    self.frame_times.pop(number, None)
        # The browser sends the next frame once this one is taken.
        try:
            self.page.send("Page.screencastFrameAck", {"sessionId": params.get("sessionId")})
        except OSError:
            pass

    # --- the bridge ----------------------------------------------------------------------

    def accept_bridge(self, process, timeout_s=BRIDGE_CONNECT_WAIT_S):
        """Waits for the bridge started with this relay's port and token; a connection that
        does not open with that token is closed and ignored."""
        deadline = time.monotonic() + timeout_s
        while True:
            left = deadline - time.monotonic()
            if left <= 0 or process.poll() is not None:
                raise BridgeError("practice-bridge.exe never connected"
                                  + (f" (it ended with {process.returncode})"
                                     if process.poll() is not None else ""))
            self.listener.settimeout(min(left, 1.0))
            try:
                conn, peer = self.listener.accept()
            except socket.timeout:
                continue
            conn.settimeout(5)
            try:
                hello = conn.makefile("rb").readline(256).decode(errors="replace").split()
            except OSError:
                hello = []
            if peer[0] == "127.0.0.1" and hello == ["hello", self.token]:
                break
            self.log.write(f"refused a connection from {peer}\n")
            conn.close()
        # One bridge: nobody else gets in afterwards.
        self.listener.close()
        conn.settimeout(None)
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        with self.bridge_lock:
            self.bridge = conn
        threading.Thread(target=self._bridge_loop, args=(conn,), daemon=True).start()
        # Frames from now on; the page is 100 %, its pixels one for one.
        self.page.call("Page.enable")
        self.page.call("Page.startScreencast", {"format": "png", "everyNthFrame": 1})

    def _bridge_loop(self, conn):
        buttons = {1: "left", 2: "middle", 3: "right"}
        masks = {1: 1, 2: 4, 3: 2}
        held = 0
        with conn.makefile("rb") as lines:
            for raw in lines:
                parts = raw.decode(errors="replace").split()
                if not parts:
                    continue
                kind = parts[0]
                if kind == "shown" and 2 <= len(parts) <= 5 and \
                        all(p.isdigit() for p in parts[1:]):
                    number = int(parts[1])
                    with self.frame_lock:
                        made = self.frame_times.get(number)
                        # Frames the bridge skipped for a newer one are never shown.
                        for older in [n for n in self.frame_times if n <= number]:
                            del self.frame_times[older]
                    delay = None if made is None else round((time.time() - made) * 1000)
                    if delay is not None:
                        self.delays_ms.append(delay)
                    self.shown = (number, made)
                    if len(parts) == 5:
                        self.shown_log.append({"frame": number, "made": made,
                                               "painted_us": int(parts[3]),
                                               "confirmed_us": int(parts[4])})
                    tries = int(parts[2]) if len(parts) >= 3 else 1
                    self.shown_retries += tries > 1
                    self.log.write(f"shown {number} made {made} after {delay} ms tries {tries}"
                                   f" painted-confirmed us {' '.join(parts[3:5]) or '-'}\n")
                    continue
                if kind == "unshown":
                    self.frames_unshown += 1
                    self.log.write(f"{raw.decode(errors='replace').strip()}\n")
                    continue
                if kind == "key":
                    self.keys_ignored += 1
                    self.log.write(f"key ignored {' '.join(parts[1:])}\n")
                    continue
                if len(parts) < 3:
                    continue
                try:
                    x, y = int(parts[1]), int(parts[2])
                    button = int(parts[3]) if len(parts) > 3 else 0
                except ValueError:
                    continue
                event = {"x": x, "y": y, "modifiers": 0}
                if kind == "move":
                    event.update(type="mouseMoved", buttons=held)
                elif kind in ("down", "up") and button in buttons:
                    shown = ""
                    if kind == "down":
                        held |= masks[button]
                        if button == 1:
                            # The page logs a click for each left press.
                            self.clicks += 1
                            frame, made = self.shown
                            self.presses.append({"x": x, "y": y, "frame": frame,
                                                 "frame_made": made})
                            shown = f" frame {frame} made {made}"
                    else:
                        held &= ~masks[button]
                    event.update(type="mousePressed" if kind == "down" else "mouseReleased",
                                 button=buttons[button], buttons=held, clickCount=1)
                    self.log.write(f"{kind} {x} {y} {button}{shown}\n")
                else:
                    continue
                try:
                    self.page.send("Input.dispatchMouseEvent", event)
                except OSError:
                    return

    def screenshot_png(self):
        """The page's own pixels now, as the browser renders them (for comparisons)."""
        result = self.page.call("Page.captureScreenshot", {"format": "png"})
        return base64.b64decode(result["data"])

    def evaluate(self, expression):
        result = self.page.call("Runtime.evaluate",
                                {"expression": expression, "returnByValue": True})
        return result.get("result", {}).get("value")

    def close(self):
        with self.bridge_lock:
            bridge, self.bridge = self.bridge, None
        for item in (bridge, self.listener):
            try:
                if item is not None:
                    item.close()
            except OSError:
                pass
        self.page.close()
        self.log.close()


# --- Wine ------------------------------------------------------------------------------------

WINE_LOADER = "/usr/lib/wine/wine64"
WINE_SERVER = "/usr/lib/wine/wineserver"


def wine_path(path):
    """A Unix path as Wine's programs name it: drive Z: is the root."""
    return "Z:" + str(pathlib.Path(path).resolve())


def wine_env(base, prefix):
    env = dict(base, WINEPREFIX=str(prefix), WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=")
    return env


def wine_server_running(prefix):
    """Whether a wineserver serves the prefix now (its socket is where Wine keeps it)."""
    try:
        info = os.stat(prefix)
    except OSError:
        return False
    # Upstream keeps it in /tmp/.wine-UID; Debian's Wine in a folder of its own made under
    # TMPDIR (wine-XXXXXX). The socket is there only while the server runs.
    name = f"server-{info.st_dev:x}-{info.st_ino:x}"
    temp = pathlib.Path(os.environ.get("TMPDIR") or "/tmp")
    folders = [pathlib.Path(f"/tmp/.wine-{os.getuid()}") / name, *temp.glob(f"wine-*/{name}")]
    return any((folder / "socket").exists() for folder in folders)


def start_wine(prefix, env):
    """Starts a persistent wineserver on the prefix, which no server may serve yet, and makes
    the prefix when it is new; the caller stops the server. Wine's desktop takes the display
    of the first program that shows it (env's DISPLAY here): a server started by someone else,
    perhaps without a display, would give every window Wine's null driver, never an X window."""
    prefix = pathlib.Path(prefix)
    prefix.mkdir(parents=True, exist_ok=True)
    if wine_server_running(prefix):
        raise BridgeError(f"a Wine server already serves {prefix} (another session?); its "
                          f"windows may be on another display. Stop it with "
                          f"WINEPREFIX={prefix} {WINE_SERVER} -k, or give another prefix")
    # Wine's servers and services outlive these commands: they get no pipe of the caller's,
    # which would stay open as long as they run.
    quiet = {"stdin": subprocess.DEVNULL, "stdout": subprocess.DEVNULL,
             "stderr": subprocess.DEVNULL}
    subprocess.run([WINE_SERVER, "-p"], env=env, check=True, timeout=60, **quiet)
    if not (prefix / "system.reg").exists():
        subprocess.run([WINE_LOADER, "wineboot", "--init"], env=env, timeout=600, check=True,
                       **quiet)


def stop_wine(env):
    subprocess.run([WINE_SERVER, "-k"], env=env, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
