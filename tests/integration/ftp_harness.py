"""Shared by the FTP integration tests: a real xrq-server on a free port in a
fresh data directory, and a raw control-connection client that shows replies
byte for byte.

The directory (init, persons, groups) is made once per test process and
copied for every server, so each server still starts on a data directory of
its own."""

import atexit
import ftplib
import json
import os
import random
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import unittest

BIN = os.environ.get("XRQ_BIN", "build")
ADMIN = os.path.join(BIN, "xrq-admin")
SERVER = os.path.join(BIN, "xrq-server")

SERVER_NAME = "xrq/Local"
# short name -> (full name as given to xrq-admin, canonical full name, password)
USERS = {
    "jane": ("Jane Doe/Acme", "CN=Jane Doe/O=Acme", "Jane-Pw-4711"),
    "john": ("John Roe/Acme", "CN=John Roe/O=Acme", "John-Pw-0815"),
    "twin1": ("Sam Twin/Acme", "CN=Sam Twin/O=Acme", "Twin-Pw-1111"),
    "twin2": ("Sam Twin/Sales/Acme", "CN=Sam Twin/OU=Sales/O=Acme", "Twin-Pw-2222"),
}
GROUPS = {
    "Uploaders": ["CN=John Roe/O=Acme"],
    "Outer": ["Uploaders"],  # holds John only through a nested group
}

_template = None


def admin(data, *args, stdin=None, ok=True):
    p = subprocess.run([ADMIN, "--data", data, *args], input=stdin, capture_output=True, text=True, timeout=120)
    if ok and p.returncode != 0:
        raise AssertionError("xrq-admin %s failed (%d): %s" % (" ".join(args), p.returncode, p.stderr))
    return p


def config_show(data):
    return json.loads(admin(data, "config", "show", "--json").stdout)["items"]


def template_dir():
    """An initialised data directory with the test persons and groups."""
    global _template
    if _template is None:
        tmp = tempfile.mkdtemp(prefix="xrq-ftp-template-")
        atexit.register(shutil.rmtree, tmp, True)
        data = os.path.join(tmp, "data")
        admin(data, "init", "--server", SERVER_NAME)
        for short, (full, _, password) in USERS.items():
            admin(data, "user", "add", full, "--short", short, "--password-stdin", stdin=password + "\n")
        for group, members in GROUPS.items():
            admin(data, "group", "add", group, *members)
        _template = data
    return _template


def bare_dir(build):
    """An initialised data directory without persons, for start-up tests."""
    tmp = tempfile.mkdtemp(prefix="xrq-ftp-bare-")
    atexit.register(shutil.rmtree, tmp, True)
    data = os.path.join(tmp, "data")
    admin(data, "init", "--server", SERVER_NAME, "--build", str(build))
    return data


def port_pair_free(port):
    """The listening port and the data port below it both free."""
    for p in (port, port - 1):
        s = socket.socket()
        try:
            s.bind(("", p))
        except OSError:
            return False
        finally:
            s.close()
    return True


def free_port():
    for _ in range(200):
        port = random.randint(20000, 60000)
        if port_pair_free(port):
            return port
    raise RuntimeError("no free port pair")


class XrqServer:
    """xrq-server on a copy of the template. config: items set before the
    start with xrq-admin config set (a list value makes a text list)."""

    def __init__(self, config=None, args=(), data=None, start=True, timeout=30, configure=True):
        self.tmp = os.path.realpath(tempfile.mkdtemp(prefix="xrq-ftp-"))
        self.data = os.path.join(self.tmp, "data")
        shutil.copytree(data or template_dir(), self.data, symlinks=True)
        self.port = free_port()
        self.args = list(args)
        self.proc = None
        settings = {"XRQFTPListenPort": str(self.port), "XRQFTPTimeout": str(timeout)}
        settings.update(config or {})
        for item, value in (settings.items() if configure else []):
            values = value if isinstance(value, list) else [value]
            admin(self.data, "config", "set", item, *values)
        if start:
            self.start()

    @property
    def ftp_dir(self):
        return os.path.join(self.data, "domino", "xrq")

    def start(self, wait_ready=True):
        self.out = open(os.path.join(self.tmp, "stdout.txt"), "w")
        self.proc = subprocess.Popen([SERVER, "--data", self.data, *self.args], stdout=self.out,
                                     stderr=subprocess.STDOUT)
        if wait_ready:
            self.wait_status("XRQFTPC\tListening on port", "XRQIMP\tReady")

    def status_text(self):
        try:
            with open(os.path.join(self.data, "xrq.status")) as f:
                return f.read()
        except OSError:
            return ""

    def wait_status(self, *texts, timeout=30):
        end = time.time() + timeout
        while time.time() < end:
            status = self.status_text()
            if all(t in status for t in texts):
                return
            if self.proc.poll() is not None:
                raise AssertionError("xrq-server ended early (%s):\n%s" % (self.proc.returncode, self.log()))
            time.sleep(0.05)
        raise AssertionError("xrq-server not ready: %s\n%s\n%s" % (texts, self.status_text(), self.log()))

    def log(self):
        try:
            with open(os.path.join(self.data, "xrq.log"), errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def wait_log(self, text, timeout=15, count=1):
        end = time.time() + timeout
        while time.time() < end:
            if self.log().count(text) >= count:
                return
            time.sleep(0.05)
        raise AssertionError("log never showed %r:\n%s" % (text, self.log()))

    def wait_exit(self, timeout=15):
        """The server ended by itself; returns its exit status."""
        return self.proc.wait(timeout=timeout)

    def stop(self):
        """SIGTERM; the server must end in order with exit status 0."""
        if self.proc is not None and self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
        rc = self.proc.wait(timeout=30) if self.proc is not None else 0
        self.out.close()
        return rc

    def cleanup(self):
        if self.proc is not None and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        if self.proc is not None and not self.out.closed:
            self.out.close()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def sandboxes(self):
        return sorted(d for d in os.listdir(self.ftp_dir) if os.path.isdir(os.path.join(self.ftp_dir, d)))

    def wait_sandboxes(self, want, timeout=10):
        """The Sandboxes once they equal want (the server removes an empty one
        just after its session's last log line), or as they are at the time-out."""
        end = time.time() + timeout
        while self.sandboxes() != want and time.time() < end:
            time.sleep(0.05)
        return self.sandboxes()

    def ftp(self, user=None, password=None):
        """ftplib in active mode, logged in when a user is given."""
        f = ftplib.FTP()
        f.connect("127.0.0.1", self.port, timeout=20)
        f.set_pasv(False)
        if user is not None:
            f.login(user, password if password is not None else USERS[user][2])
        return f

    def raw(self):
        return RawClient(self.port)



class SharedServerTest(unittest.TestCase):
    """One server for every test of the class; it must stop with status 0."""

    @classmethod
    def setUpClass(cls):
        cls.server = XrqServer()

    @classmethod
    def tearDownClass(cls):
        rc = cls.server.stop()
        cls.server.cleanup()
        assert rc == 0, "xrq-server exit status %s" % rc


class RawClient:
    """A control connection that returns replies as the exact bytes sent."""

    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=20)
        self.buf = b""

    def send(self, data):
        self.sock.sendall(data if isinstance(data, bytes) else data.encode())

    def cmd(self, line):
        self.send(line + "\r\n")
        return self.reply()

    def reply(self):
        """One whole reply (all its lines), as bytes."""
        out = b""
        while True:
            line = self._line()
            out += line
            if len(line) >= 4 and line[3:4] == b" ":
                return out

    def _line(self):
        while b"\r\n" not in self.buf:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise ConnectionError("connection closed; had %r" % self.buf)
            self.buf += chunk
        line, self.buf = self.buf.split(b"\r\n", 1)
        return line + b"\r\n"

    def closed(self, timeout=10):
        """True when the server closes the connection within timeout."""
        self.sock.settimeout(timeout)
        try:
            return self.sock.recv(1) == b""
        except socket.timeout:
            return False

    def login(self, short):
        self.cmd("USER " + short)
        return self.cmd("PASS " + USERS[short][2])

    def close(self):
        self.sock.close()


def data_listener():
    """A listening socket for an active-mode data connection and its PORT
    argument."""
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    s.listen(1)
    port = s.getsockname()[1]
    return s, "127,0,0,1,%d,%d" % (port // 256, port % 256)


def tree(path):
    """Every path below path (relative), for checking nothing was created."""
    out = set()
    for root, dirs, files in os.walk(path):
        for n in dirs + files:
            out.add(os.path.relpath(os.path.join(root, n), path))
    return out


def raw_stor(client, name, payload):
    """PORT and STOR over a raw client; returns the replies of PORT, STOR
    and the final one (b"" when STOR was refused before data)."""
    listener, arg = data_listener()
    try:
        port_reply = client.cmd("PORT " + arg)
        if not port_reply.startswith(b"200"):
            return port_reply, b"", b""
        listener.settimeout(10)
        conn, _ = listener.accept()
        first = client.cmd("STOR " + name)
        if not first.startswith(b"150"):
            conn.close()
            return port_reply, first, b""
        conn.sendall(payload)
        conn.close()
        return port_reply, first, client.reply()
    finally:
        listener.close()
