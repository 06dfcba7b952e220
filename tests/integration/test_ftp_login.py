#!/usr/bin/env python3
"""Logins against the real directory and the FTP access list of the server
document, through a real xrq-server."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ftp_harness as h  # noqa: E402

DENIED_LOG = "XRQ: FTP Control Task: User %s NOT LOGGED IN--Bad Password"


class LoginTest(h.SharedServerTest):
    def client(self):
        c = self.server.raw()
        self.addCleanup(c.close)
        c.reply()
        return c

    def set_access_list(self, entries):
        if entries is None:
            h.admin(self.server.data, "config", "unset", "XRQFTPAccessList")
        else:
            h.admin(self.server.data, "config", "set", "XRQFTPAccessList", *entries)

    def login(self, user, password):
        c = self.client()
        c.cmd("USER " + user)
        return c, c.cmd("PASS " + password)

    def test_directory_logins(self):
        jane_pw = h.USERS["jane"][2]
        cases = [
            ("short name", "jane", jane_pw, b"230 User CN=Jane Doe/O=Acme logged in\r\n"),
            ("common name", "Jane Doe", jane_pw, b"230 User CN=Jane Doe/O=Acme logged in\r\n"),
            ("canonical name", "CN=Jane Doe/O=Acme", jane_pw, b"230 User CN=Jane Doe/O=Acme logged in\r\n"),
            ("wrong password", "jane", "wrong", b"530 User jane access denied\r\n"),
            ("password in other case", "jane", jane_pw.upper(), b"530 User jane access denied\r\n"),
            ("unknown user", "nobody", "x", b"530 User nobody access denied\r\n"),
            ("two persons of one name", "Sam Twin", h.USERS["twin1"][2], b"530 User Sam Twin access denied\r\n"),
        ]
        self.set_access_list([""])
        for name, user, password, expected in cases:
            c, got = self.login(user, password)
            self.assertEqual(got, expected, name)
            if expected.startswith(b"530"):
                self.assertEqual(c.cmd("PWD"), b"550 Not logged in\r\n", name)
                self.assertIn(DENIED_LOG % user, self.server.log(), name)
            c.close()  # one client at a time: the next waits for this one
        self.assertIn("XRQ: No FTP ACL in server config doc...", self.server.log())

    def test_pass_as_first_command(self):
        c = self.client()
        self.assertEqual(c.cmd("PASS x"), b"530 User  access denied\r\n")

    def test_login_state_changes_only_through_user_pass_quit(self):
        self.set_access_list([""])
        c = self.client()
        self.assertTrue(c.login("jane").startswith(b"230"))
        self.assertEqual(c.cmd("PASS wrong"), b"530 User CN=Jane Doe/O=Acme access denied\r\n")
        self.assertTrue(c.cmd("PWD").startswith(b"257"), "a failed PASS keeps the login")
        self.assertEqual(c.cmd("USER john"), b"331 Password required for user 'john'\r\n")
        self.assertEqual(c.cmd("STOR x"), b"550 Not logged in\r\n")
        self.assertEqual(c.cmd("PWD"), b"550 Not logged in\r\n")

    def test_access_list(self):
        jane = b"230 User CN=Jane Doe/O=Acme logged in\r\n"
        john = b"230 User CN=John Roe/O=Acme logged in\r\n"
        cases = [
            ("canonical name in other case", ["cn=jane doe/o=acme"], "jane", jane),
            ("abbreviated name does not match", ["Jane Doe/Acme"], "jane",
             b"530 User CN=Jane Doe/O=Acme access denied\r\n"),
            ("another person only", ["CN=John Roe/O=Acme"], "jane", b"530 User CN=Jane Doe/O=Acme access denied\r\n"),
            ("group member", ["Uploaders"], "john", john),
            ("group name in other case", ["uploaders"], "john", john),
            ("not a member of the group", ["Uploaders"], "jane", b"530 User CN=Jane Doe/O=Acme access denied\r\n"),
            ("nested group is not expanded", ["Outer"], "john", b"530 User CN=John Roe/O=Acme access denied\r\n"),
            ("missing group", ["No Such Group"], "jane", b"530 User CN=Jane Doe/O=Acme access denied\r\n"),
            ("an empty entry among others admits nobody", ["", "CN=John Roe/O=Acme"], "jane",
             b"530 User CN=Jane Doe/O=Acme access denied\r\n"),
            ("second entry after an empty one", ["", "CN=John Roe/O=Acme"], "john", john),
            ("one empty entry admits everybody", [""], "jane", jane),
            ("item removed admits everybody", None, "jane", jane),
        ]
        try:
            for name, entries, user, expected in cases:
                self.set_access_list(entries)
                c, got = self.login(user, h.USERS[user][2])
                c.close()
                self.assertEqual(got, expected, name)
        finally:
            self.set_access_list([""])
        self.assertIn('XRQ: "XRQFTPAccessList" not found on server document', self.server.log())


if __name__ == "__main__":
    unittest.main()
