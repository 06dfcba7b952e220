#!/usr/bin/env python3
"""Confinement to the Sandbox, and what is left of a session that ends
badly, on a real xrq-server."""

import os
import re
import signal
import subprocess
import sys
import tempfile
import textwrap
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ftp_harness as h  # noqa: E402


class ConfinementTest(unittest.TestCase):
    def setUp(self):
        self.server = h.XrqServer(config={"XRQPurgeSandbox": "0"})
        self.addCleanup(self.server.cleanup)
        # Registered first, so it runs after the clients' cleanups: a stop
        # is noticed only once the session being served has ended.
        self.addCleanup(lambda: self.assertEqual(self.server.stop(), 0))
        self.outside = tempfile.mkdtemp(prefix="xrq-outside-")
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", self.outside]))
        with open(os.path.join(self.outside, "target.txt"), "w") as f:
            f.write("untouched")

    def server_tree(self, inside):
        return {p for p in h.tree(self.server.tmp) if not (p + "/").startswith(inside + "/")}

    def test_nothing_leaves_the_sandbox(self):
        c = self.server.raw()
        self.addCleanup(c.close)
        c.reply()
        c.login("jane")
        sandbox = re.fullmatch(rb'257 "(.+)" is current directory.\r\n', c.cmd("PWD")).group(1).decode()
        # Planted by someone with a shell on the server, not by the client.
        os.symlink(self.outside, os.path.join(sandbox, "escape"))
        os.symlink(os.path.join(self.outside, "target.txt"), os.path.join(sandbox, "link.txt"))
        sibling = sandbox + "9"
        os.mkdir(sibling)
        inside = os.path.relpath(sandbox, self.server.tmp)
        before = self.server_tree(inside)
        outside_before = h.tree(self.outside)

        invalid = b"550 Invalid directory!\r\n"
        cant_create = b"550 Can't create directory\r\n"
        bad_name = b"553 Invalid filename supplied, all files must be relative to PWD!\r\n"
        cases = [
            ("CDUP", invalid),
            ("CWD ..", invalid),
            ("CWD ../..", invalid),
            ("CWD /", invalid),
            ("CWD", invalid),
            ("CWD /etc", invalid),
            ("CWD " + self.outside, invalid),
            ("CWD escape", invalid),
            ("CWD ../" + os.path.basename(sibling), invalid),
            ("CWD " + sibling, invalid),
            ("MKD ..", cant_create),
            ("MKD ../evil", cant_create),
            ("MKD " + os.path.join(self.outside, "evil"), cant_create),
            ("MKD escape/evil", cant_create),
            ("MKD ..\\evil", cant_create),
            ("RMD ..", b"550 Can't remove directory\r\n"),
            ("RMD ../" + os.path.basename(sibling), b"550 Can't remove directory\r\n"),
            ("RMD escape", b"550 Can't remove directory\r\n"),
            ("STOR ../evil.txt", bad_name),
            ("STOR sub/evil.txt", bad_name),
            ("STOR ..\\evil.txt", bad_name),
            ("STOR C:evil.txt", bad_name),
            ("STOR x", b"425 No data connection\r\n"),
        ]
        for line, expected in cases:
            self.assertEqual(c.cmd(line), expected, line)
            self.assertTrue(c.cmd("PWD").startswith(b'257 "%s"' % sandbox.encode()), line)

        # A link planted in the Sandbox is not written through, and the
        # file list is not an upload target.
        for name in ["link.txt", "temp.fls"]:
            port_reply, first, _ = h.raw_stor(c, name, b"evil")
            self.assertEqual(port_reply[:3], b"200", name)
            self.assertEqual(first, b"553 Can't open file\r\n", name)
        self.assertEqual(c.cmd("QUIT"), b"221 Goodbye\r\n")
        c.closed()

        new = self.server_tree(inside) - before
        self.assertEqual(sorted(p for p in new if "evil" in p or p.startswith("data/domino")), [])
        self.assertEqual(h.tree(self.outside), outside_before)
        with open(os.path.join(self.outside, "target.txt")) as f:
            self.assertEqual(f.read(), "untouched")
        # Nothing was uploaded, so the session removed its Sandbox, links
        # included, without following them.
        self.server.wait_log("XRQFTP: 0 files uploaded...")
        self.assertFalse(os.path.exists(sandbox))
        self.assertTrue(os.path.isdir(sibling))

    def test_directories_inside(self):
        c = self.server.raw()
        self.addCleanup(c.close)
        c.reply()
        c.login("jane")
        sandbox = re.fullmatch(rb'257 "(.+)" is current directory.\r\n', c.cmd("PWD")).group(1)
        cases = [
            ("MKD images", b"257 MKD command successful.\r\n"),
            ("MKD images", b"550 Can't create directory\r\n"),
            ("CWD images", b"250 Changed to %s/images\r\n" % sandbox),
            ("MKD thumbs", b"257 MKD command successful.\r\n"),
            ("CWD thumbs", b"250 Changed to %s/images/thumbs\r\n" % sandbox),
            ("CDUP", b"250 Changed to %s/images\r\n" % sandbox),
            ("RMD thumbs", b"250 RMD command successful.\r\n"),
            ("CWD missing", b"550 Can't change directory to missing: No such file or directory\r\n"),
            ("XCWD ..", b"250 Changed to %s\r\n" % sandbox),
            ("CWD Images", b"550 Can't change directory to Images: No such file or directory\r\n"),
            ("XPWD", b'257 "%s" is current directory.\r\n' % sandbox),
        ]
        for line, expected in cases:
            self.assertEqual(c.cmd(line), expected, line)


class SessionEndTest(unittest.TestCase):
    def start(self, **kw):
        server = h.XrqServer(**kw)
        self.addCleanup(server.cleanup)
        return server

    def test_silent_client_times_out_and_its_sandbox_goes(self):
        server = self.start(timeout=2)
        c = server.raw()
        self.addCleanup(c.close)
        greeting = c.reply()
        self.assertTrue(greeting.endswith(b"220 You will be disconnected after 2 seconds of inactivity.\r\n"))
        self.assertEqual(len(server.sandboxes()), 1)
        start = time.time()
        c.sock.settimeout(15)
        self.assertEqual(c.reply(), b"421 Timeout\r\n")
        took = time.time() - start
        self.assertGreaterEqual(took, 1.5)
        self.assertLess(took, 8)
        self.assertTrue(c.closed())
        self.assertEqual(server.wait_sandboxes([]), [])
        self.assertIn("XRQFTP: 0 files uploaded...", server.log())
        self.assertEqual(server.stop(), 0)

    def test_closed_connection_ends_the_session_at_once(self):
        server = self.start(timeout=60)
        c = server.raw()
        c.reply()
        c.login("jane")
        c.close()
        server.wait_log("XRQFTP: 0 files uploaded...", timeout=5)
        self.assertEqual(server.wait_sandboxes([]), [])
        self.assertEqual(server.stop(), 0)

    def test_client_vanishing_mid_upload_leaves_no_file(self):
        server = self.start(config={"XRQPurgeSandbox": "0"})
        script = textwrap.dedent("""
            import socket, sys, time
            sys.path.insert(0, %r)
            import ftp_harness as h
            c = h.RawClient(%d)
            c.reply()
            c.login("jane")
            listener, arg = h.data_listener()
            c.cmd("PORT " + arg)
            conn, _ = listener.accept()
            c.send("STOR half.bin\\r\\n")
            c.reply()
            conn.sendall(b"x" * 300000)
            print("sent", flush=True)
            time.sleep(60)
        """) % (os.path.dirname(os.path.abspath(__file__)), server.port)
        p = subprocess.Popen([sys.executable, "-c", script], stdout=subprocess.PIPE, text=True)
        self.assertEqual(p.stdout.readline().strip(), "sent")
        time.sleep(0.3)
        p.send_signal(signal.SIGKILL)
        p.wait()
        p.stdout.close()
        server.wait_log("XRQFTP: 0 files uploaded...", timeout=10)
        self.assertEqual(server.wait_sandboxes([]), [], "the session stored nothing, so its Sandbox goes")
        self.assertNotIn("XRQ: FTP File Uploaded: half.bin", server.log())
        self.assertNotIn("SITE IMPORT DONE", server.log())
        self.assertEqual(server.stop(), 0)

    def test_sessions_in_one_second_never_share_a_sandbox(self):
        server = self.start(config={"XRQPurgeSandbox": "0"})
        for name in ["a.txt", "b.txt", "c.txt"]:
            f = server.ftp("jane")
            f.storbinary("STOR " + name, __import__("io").BytesIO(b"x"))
            f.quit()
        server.wait_log("XRQIMP: SITE IMPORT DONE", count=3)
        boxes = server.sandboxes()
        self.assertEqual(len(boxes), 3, boxes)
        for box, name in zip(boxes, ["a.txt", "b.txt", "c.txt"]):
            self.assertEqual(sorted(os.listdir(os.path.join(server.ftp_dir, box))), [name, "temp.fls"])
        self.assertEqual(server.stop(), 0)


if __name__ == "__main__":
    unittest.main()
