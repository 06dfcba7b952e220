#!/usr/bin/env python3
"""Whole uploads with real FTP clients (Python's ftplib in active mode,
curl, lftp) into a real xrq-server, the file list they leave, and the
import task receiving the request."""

import ftplib
import io
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ftp_harness as h  # noqa: E402

SITE = {
    "index.html": b"<html><body><a href='about.html'>about</a></body></html>\r\n",
    "about.html": b"<html>about</html>",
    "images/logo.gif": bytes(range(256)) * 40,
    "images/thumbs/small.gif": b"GIF89a" + bytes(1000),
    "empty.txt": b"",
}


class UploadTest(unittest.TestCase):
    def start(self, purge="0"):
        server = h.XrqServer(config={"XRQPurgeSandbox": purge})
        self.addCleanup(server.cleanup)
        return server

    def local_site(self):
        d = tempfile.mkdtemp(prefix="xrq-site-")
        self.addCleanup(shutil.rmtree, d, True)
        for name, data in SITE.items():
            path = os.path.join(d, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
        return d

    def only_sandbox(self, server):
        boxes = server.sandboxes()
        self.assertEqual(len(boxes), 1, boxes)
        return os.path.join(os.path.realpath(server.ftp_dir), boxes[0])

    def check_upload(self, server, names, lines=None):
        """The Sandbox holds exactly the files of names, and the file list
        one line per file: its directory, a TAB, its name."""
        sandbox = self.only_sandbox(server)
        for name in names:
            with open(os.path.join(sandbox, name), "rb") as f:
                self.assertEqual(f.read(), SITE[name], name)
        with open(os.path.join(sandbox, "temp.fls"), "rb") as f:
            got = f.read().decode().split("\r\n")
        self.assertEqual(got[-1], "", "every line ends in CR LF")
        expected = []
        for name in (lines or names):
            directory, base = os.path.split(name)
            expected.append("%s\t%s" % (os.path.join(sandbox, directory).rstrip("/"), base))
        self.assertEqual(sorted(got[:-1]), sorted(expected))
        expected_tree = set()
        for name in names:
            while name:
                expected_tree.add(name)
                name = os.path.dirname(name)
        self.assertEqual(set(h.tree(sandbox)) - {"temp.fls"}, expected_tree)
        return sandbox

    def test_ftplib_active_mode_upload_and_import_request(self):
        server = self.start()
        f = server.ftp("jane")
        f.mkd("images")
        f.cwd("images")
        f.mkd("thumbs")
        f.storbinary("STOR logo.gif", io.BytesIO(SITE["images/logo.gif"]))
        f.cwd("thumbs")
        f.storbinary("STOR small.gif", io.BytesIO(SITE["images/thumbs/small.gif"]))
        f.cwd("..")
        f.cwd("..")
        for name in ["index.html", "about.html", "empty.txt"]:
            f.storbinary("STOR " + name, io.BytesIO(SITE[name]))
        self.assertEqual(f.quit(), "221 Goodbye")
        server.wait_log("XRQIMP: SITE IMPORT DONE")
        self.assertIn("XRQFTP: 5 files uploaded...", server.log())
        self.check_upload(server, list(SITE))
        self.assertEqual(server.stop(), 0)

    def test_import_purges_the_sandbox(self):
        server = self.start(purge="1")
        f = server.ftp("jane")
        f.storbinary("STOR index.html", io.BytesIO(SITE["index.html"]))
        f.quit()
        server.wait_log("XRQIMP: SITE IMPORT DONE")
        self.assertEqual(server.sandboxes(), [])
        self.assertEqual(server.stop(), 0)

    def test_same_file_twice_gives_two_lines(self):
        server = self.start()
        f = server.ftp("jane")
        f.storbinary("STOR about.html", io.BytesIO(b"first"))
        f.storbinary("STOR about.html", io.BytesIO(SITE["about.html"]))
        # Without a data connection the stored file stays as it is.
        with self.assertRaisesRegex(ftplib.error_temp, "^425 No data connection$"):
            f.sendcmd("STOR about.html")
        f.quit()
        server.wait_log("XRQIMP: SITE IMPORT DONE")
        self.check_upload(server, ["about.html"], lines=["about.html", "about.html"])
        self.assertEqual(server.stop(), 0)

    def test_curl_active_mode_creates_directories(self):
        server = self.start()
        site = self.local_site()
        user = "jane:" + h.USERS["jane"][2]
        base = "ftp://127.0.0.1:%d/" % server.port
        p = subprocess.run(["curl", "-sS", "--ftp-port", "127.0.0.1", "--ftp-create-dirs", "-u", user,
                            "-T", os.path.join(site, "index.html"), base,
                            "-T", os.path.join(site, "images/logo.gif"), base + "images/",
                            "-T", os.path.join(site, "images/thumbs/small.gif"), base + "images/thumbs/"],
                           capture_output=True, text=True, timeout=60)
        self.assertEqual(p.returncode, 0, p.stderr)
        server.wait_log("XRQIMP: SITE IMPORT DONE")
        self.check_upload(server, ["index.html", "images/logo.gif", "images/thumbs/small.gif"])
        self.assertEqual(server.stop(), 0)

    def lftp(self, server, sync_mode):
        site = self.local_site()
        script = ("set ftp:passive-mode off; set ftp:sync-mode %s; set ftp:ssl-allow no; "
                  "set net:max-retries 1; set cmd:fail-exit yes; "
                  "open -u jane,%s -p %d 127.0.0.1; "
                  "lcd %s; put index.html; put about.html; mkdir images; mkdir images/thumbs; "
                  "cd images; lcd images; put logo.gif; cd thumbs; lcd thumbs; put small.gif; bye"
                  % (sync_mode, h.USERS["jane"][2], server.port, site))
        p = subprocess.run(["lftp", "-c", script], capture_output=True, text=True, timeout=90)
        self.assertEqual(p.returncode, 0, p.stdout + p.stderr + server.log())

    def test_lftp_active_mode(self):
        for sync_mode in ["on", "off"]:
            server = self.start()
            self.lftp(server, sync_mode)
            server.wait_log("XRQIMP: SITE IMPORT DONE")
            self.check_upload(server, ["index.html", "about.html", "images/logo.gif", "images/thumbs/small.gif"])
            self.assertEqual(server.stop(), 0, sync_mode)


if __name__ == "__main__":
    unittest.main()
