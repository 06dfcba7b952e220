#!/usr/bin/env python3
"""Start-up and the configuration document, through a real xrq-server:
failures that stop the start, the defaults of a new xrqcfg.nsf, the "d"
argument, and changes that apply at the next connection."""

import os
import shutil
import socket
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ftp_harness as h  # noqa: E402

STARTED = "XRQ server started."
DONE = "XRQ shutdown complete."


class StartTest(unittest.TestCase):
    def server(self, **kw):
        s = h.XrqServer(start=False, **kw)
        self.addCleanup(s.cleanup)
        return s

    def assert_start_refused(self, server, message, name):
        server.start(wait_ready=False)
        self.assertEqual(server.wait_exit(timeout=20), 0, name)
        log = server.log()
        self.assertIn(message, log, name)
        self.assertIn(DONE, log, name)
        self.assertNotIn(STARTED, log, name)
        self.assertNotIn("XRQFTPC", server.status_text(), name)

    def test_first_start_creates_the_configuration_with_defaults(self):
        server = self.server(configure=False)
        self.assertFalse(os.path.exists(os.path.join(server.data, "xrqcfg.nsf")))
        # Without the default directory the start stops after the creation,
        # before anything listens on the default port 21.
        shutil.rmtree(server.ftp_dir)
        ftp_dir = os.path.join(server.data, "domino/xrq")
        self.assert_start_refused(server, "XRQ Init: UNABLE TO FIND DEFAULT DIRECTORY (%s)" % ftp_dir, "no directory")
        log = server.log()
        self.assertIn("XRQ Init: UNABLE TO FIND WORK DIRECTORY (%s)" % ftp_dir, log)
        opened = log.index("XRQ: Unable to Open the XRQ Configuration DB: ")
        self.assertLess(opened, log.index("XRQ: 'xrqcfg.nsf' Created..."))
        self.assertEqual(h.config_show(server.data), {
            "FORM": "XRQServerConfiguration",
            "DominoServerName": "CN=xrq/O=Local",
            "XRQFTPListenPort": 21,
            "XRQFTPTimeout": 30,
            "XRQFTPDefaultDirectory": "domino\\xrq",
            "XRQWorkDirectory": "domino\\xrq",
            "XRQPurgeSandbox": "1",
            "XRQLogLevel": "2",
            "XRQEmailStatus": "1",
            "XRQFTPAccessList": "",
        })

    def test_missing_items_stop_the_start(self):
        for item in ["XRQLogLevel", "XRQFTPListenPort", "XRQFTPDefaultDirectory", "XRQEmailStatus"]:
            server = self.server()
            h.admin(server.data, "config", "unset", item)
            self.assert_start_refused(server, 'XRQ: "%s" not found on server document' % item, item)

    def test_missing_directories_stop_the_start(self):
        cases = [
            ("XRQWorkDirectory", "/nonexistent/work", "XRQ Init: UNABLE TO FIND WORK DIRECTORY (/nonexistent/work)"),
            ("XRQFTPDefaultDirectory", "no\\such", "XRQ Init: UNABLE TO FIND DEFAULT DIRECTORY (%s/no/such)"),
        ]
        for item, value, message in cases:
            server = self.server(config={item: value})
            if "%s" in message:
                message = message % server.data
            self.assert_start_refused(server, message, item)

    def test_server_build_below_147_stops_the_start(self):
        server = self.server(data=h.bare_dir(146))
        self.assert_start_refused(server, "XRQ: Server must be Domino Build 147 or Later!  (currently 146)", "146")
        server = h.XrqServer(data=h.bare_dir(147))
        self.addCleanup(server.cleanup)
        self.assertIn(STARTED, server.log())
        self.assertEqual(server.stop(), 0)

    def test_port_in_use_shuts_the_add_in_down_by_itself(self):
        server = self.server()
        busy = socket.socket()
        busy.bind(("", server.port))
        busy.listen(1)
        self.addCleanup(busy.close)
        server.start(wait_ready=False)
        self.assertEqual(server.wait_exit(timeout=20), 0)
        log = server.log()
        self.assertIn("FTP Control Task: Unable to bind socket to port (port may already be in use by some other "
                      "software)", log)
        self.assertIn("XRQIMP: Import Control Task Terminating...", log)
        self.assertIn(DONE, log)

    def test_d_argument_makes_only_the_first_read_verbose(self):
        trace = "XRQ Init: Opening the XRQ Configuration DB"
        for args, verbose in [(["d"], True), (["D"], False), (["dd"], False), (["d", "x"], False), ([], False)]:
            server = self.server(args=args)
            server.start()
            c = server.raw()
            c.reply()  # the connection's read runs at the configured level 2
            c.close()
            server.wait_log("XRQ: LogLevel set to 2", count=2)
            self.assertEqual(server.log().count(trace), 1 if verbose else 0, args)
            self.assertEqual(server.stop(), 0, args)


class RefusalTest(unittest.TestCase):
    def test_server_refuses_a_directory_without_init(self):
        with tempfile.TemporaryDirectory() as empty:
            p = subprocess.run([h.SERVER, "--data", empty], capture_output=True, text=True, timeout=30)
        self.assertEqual(p.returncode, 1)
        self.assertIn("xrq-admin --data %s init" % empty, p.stderr)


class ChangeTest(unittest.TestCase):
    def test_changed_document_applies_at_the_next_connection(self):
        server = h.XrqServer(config={"XRQPurgeSandbox": "0"})
        self.addCleanup(server.cleanup)
        c = server.raw()
        self.assertTrue(c.reply().endswith(b"220 You will be disconnected after 30 seconds of inactivity.\r\n"))
        c.close()

        other = os.path.join(server.tmp, "other-ftp")
        os.mkdir(other)
        h.admin(server.data, "config", "set", "XRQFTPTimeout", "45")
        h.admin(server.data, "config", "set", "XRQFTPDefaultDirectory", other)
        h.admin(server.data, "config", "set", "XRQLogLevel", "3")
        f = server.ftp("jane")
        self.assertTrue(f.getwelcome().endswith("220 You will be disconnected after 45 seconds of inactivity."))
        self.assertTrue(f.pwd().startswith(other + "/"), f.pwd())
        f.quit()
        server.wait_log("XRQ: LogLevel set to 3")
        server.wait_log("Connection Accepted...")  # logged above 2: the new level holds
        self.assertEqual(server.stop(), 0)


if __name__ == "__main__":
    unittest.main()
