#!/usr/bin/env python3
"""The FTP server's replies, byte for byte, on a raw control connection to a
real xrq-server."""

import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ftp_harness as h  # noqa: E402


class RepliesTest(h.SharedServerTest):
    def client(self, login=None):
        c = self.server.raw()
        self.addCleanup(c.close)
        greeting = c.reply()
        self.assertTrue(greeting.startswith(b"220"), greeting)
        if login:
            self.assertTrue(c.login(login).startswith(b"230"))
        return c

    def test_greeting_is_one_reply_of_four_lines(self):
        c = self.server.raw()
        self.addCleanup(c.close)
        greeting = c.reply()
        m = re.fullmatch(rb"220-Local time is now \d\d:\d\d\r\n"
                         rb"220-Welcome to the XRQ server!\r\n"
                         rb"220-Build (\S+) ([A-Z][a-z]{2} [ \d]\d \d{4} \d\d:\d\d:\d\d)\r\n"
                         rb"220 You will be disconnected after 30 seconds of inactivity.\r\n", greeting)
        self.assertIsNotNone(m, greeting)
        banner = "XRQ BUILD %s - %s" % (m.group(1).decode(), m.group(2).decode())
        self.assertIn(banner, self.server.log())

    def test_commands_before_login(self):
        cases = [
            ("NOOP", b"200 NOOP command successful\r\n"),
            ("noop", b"200 NOOP command successful\r\n"),
            ("PWD", b"550 Not logged in\r\n"),
            ("XPWD", b"550 Not logged in\r\n"),
            ("CWD x", b"550 Not logged in\r\n"),
            ("CDUP", b"550 Not logged in\r\n"),
            ("MKD x", b"550 Not logged in\r\n"),
            ("RMD x", b"550 Not logged in\r\n"),
            ("PORT 127,0,0,1,4,1", b"550 Not logged in\r\n"),
            ("STOR x", b"550 Not logged in\r\n"),
            ("STOR", b"550 Not logged in\r\n"),
            ("RETR x", b"500 Unknown command.\r\n"),
            ("LIST", b"500 Unknown command.\r\n"),
            ("PASV", b"500 Unknown command.\r\n"),
            ("ABOR", b"500 Unknown command.\r\n"),
            ("USER1 jane", b"500 Unknown command.\r\n"),
            ("USER jane", b"331 Password required for user 'jane'\r\n"),
            ("User", b"331 Password required for user ''\r\n"),
        ]
        c = self.client()
        for line, expected in cases:
            self.assertEqual(c.cmd(line), expected, line)

    def test_type_variants(self):
        # The transfer type outlives sessions, so the rows run in order.
        cases = [
            ("TYPE A", b"200 TYPE is now ASCII\r\n"),
            ("TYPE", b"501-TYPE needs an argument\r\n501-Only A(scii), I(mage) and L(ocal) are supported\r\n"
                     b"501 TYPE is now ASCII\r\n"),
            ("TYPE L7", b"504-Only 8-bit bytes are supported\r\n504 TYPE is now ASCII\r\n"),
            ("TYPE L", b"200-Byte size not specified\r\n200 TYPE is now 8-bit binary\r\n"),
            ("TYPE a", b"504-Unknown TYPE: a\r\n504 TYPE is now 8-bit binary\r\n"),
            ("TYPE A", b"200 TYPE is now ASCII\r\n"),
            ("TYPE L8", b"200 TYPE is now 8-bit binary\r\n"),
            ("TYPE I", b"200 TYPE is now 8-bit binary\r\n"),
        ]
        c = self.client()
        for line, expected in cases:
            self.assertEqual(c.cmd(line), expected, line)

    def test_argument_errors_after_login(self):
        cases = [
            ("PORT", b"501 Syntax error.\r\n"),
            ("PORT 127,0,0,256,4,1", b"501 Syntax error.\r\n"),
            ("PORT 127,0,0,1,4", b"501 Syntax error.\r\n"),
            ("PORT 10,0,0,1,4,1", b"501 Syntax error.\r\n"),  # not the client's own address
            ("STOR", b"501 No file name.\r\n"),
            ("MKD", b"501 No directory name.\r\n"),
            ("XMKD", b"501 No directory name.\r\n"),
            ("RMD", b"550 No directory name.\r\n"),
            ("XRMD", b"550 No directory name.\r\n"),
            ("STOR x", b"425 No data connection\r\n"),
            ("RETR x", b"500 Unknown command.\r\n"),
        ]
        c = self.client(login="jane")
        for line, expected in cases:
            self.assertEqual(c.cmd(line), expected, line)

    def test_pwd_shows_the_sandbox(self):
        c = self.client(login="jane")
        m = re.fullmatch(rb'257 "(.+)" is current directory.\r\n', c.cmd("PWD"))
        self.assertIsNotNone(m)
        sandbox = m.group(1).decode()
        self.assertEqual(os.path.dirname(sandbox), os.path.realpath(self.server.ftp_dir))
        self.assertRegex(os.path.basename(sandbox), r"^\d{12}$")

    def test_goodbye_counts_kilobytes_rounded_up(self):
        for size, kbytes in [(0, 0), (1, 1), (1024, 1), (1025, 2), (5000, 5)]:
            c = self.client(login="jane")
            if size:
                _, first, last = h.raw_stor(c, "f.bin", b"x" * size)
                self.assertEqual(first, b"150 Opening data connection\r\n", size)
                self.assertEqual(last, b"226 File written successfully\r\n", size)
            self.assertEqual(c.cmd(""), b"221 Goodbye.  You uploaded %d and downloaded 0 kbytes.\r\n" % kbytes,
                             "upload of %d bytes" % size)
            self.assertTrue(c.closed(), size)

    def test_quit(self):
        c = self.client(login="jane")
        self.assertEqual(c.cmd("QUIT"), b"221 Goodbye\r\n")
        self.assertTrue(c.closed())

    def test_line_that_does_not_begin_with_a_letter_ends_the_session(self):
        for line in [" NOOP", "1", ""]:
            c = self.client()
            self.assertEqual(c.cmd(line), b"221 Goodbye.  You uploaded 0 and downloaded 0 kbytes.\r\n", repr(line))
            self.assertTrue(c.closed(), repr(line))

    def test_pipelined_commands_each_get_their_reply(self):
        c = self.client()
        c.send("NOOP\r\nUSER jane\r\nPASS %s\r\nPWD\r\n" % h.USERS["jane"][2])
        self.assertEqual(c.reply(), b"200 NOOP command successful\r\n")
        self.assertEqual(c.reply(), b"331 Password required for user 'jane'\r\n")
        self.assertEqual(c.reply(), b"230 User CN=Jane Doe/O=Acme logged in\r\n")
        self.assertTrue(c.reply().startswith(b'257 "'))

    def test_command_split_over_segments_is_joined(self):
        c = self.client()
        c.send("NO")
        c.send("OP\r")
        c.send("\n")
        self.assertEqual(c.reply(), b"200 NOOP command successful\r\n")

    def test_overlong_lines_are_refused_and_the_session_goes_on(self):
        c = self.client()
        self.assertEqual(c.cmd("NOOP " + "x" * 300), b"500 Command line too long.\r\n")
        c.send("STOR " + "y" * 3000)  # well over the receive buffer, no line end yet
        self.assertEqual(c.cmd(""), b"500 Command line too long.\r\n")
        self.assertEqual(c.cmd("NOOP"), b"200 NOOP command successful\r\n")


if __name__ == "__main__":
    unittest.main()
