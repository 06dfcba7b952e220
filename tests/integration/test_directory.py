#!/usr/bin/env python3
"""The directory through the real xrq-admin: init, persons, groups, views.

Every password goes in on standard input; afterwards no file of the data
directory may hold one of them in any form a grep can find."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

BIN = os.environ.get("XRQ_BIN", "build")
ADMIN = os.path.join(BIN, "xrq-admin")

PASSWORDS = {"jane": "Jane-Pw-4711", "jane2": "Other-Pw-0815", "new": "Fresh-Pw-2222"}


class Admin:
    def __init__(self, data):
        self.data = data

    def run(self, *args, stdin=None, ok=True):
        p = subprocess.run([ADMIN, "--data", self.data, *args], input=stdin, capture_output=True, text=True,
                           timeout=120)
        if ok and p.returncode != 0:
            raise AssertionError("xrq-admin %s failed (%d): %s" % (" ".join(args), p.returncode, p.stderr))
        return p

    def json(self, *args):
        return json.loads(self.run(*args, "--json").stdout)


class DirectoryTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="xrq-dir-")
        cls.data = os.path.join(cls.tmp, "data")
        cls.admin = Admin(cls.data)
        cls.admin.run("init", "--server", "xrq/Local")
        a = cls.admin
        a.run("user", "add", "Jane Doe/Sales/Acme", "--short", "jdoe", "--email", "jane@acme.example",
              "--password-stdin", stdin=PASSWORDS["jane"] + "\n")
        a.run("user", "add", "CN=Jane Doe/OU=Dev/O=Acme", "--short", "jdoe2", "--password-stdin",
              stdin=PASSWORDS["jane2"] + "\n")
        a.run("group", "add", "Uploaders", "Jane Doe/Sales/Acme", "Admins")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def check(self, name, password):
        return self.admin.run("user", "check", name, "--password-stdin", stdin=password + "\n", ok=False)

    def test_init_wrote_the_directory_and_templates(self):
        for f in ("notes.ini", "names.nsf", "xrqcfg.ntf", "xrqlog.ntf", "xrqdb.ntf"):
            self.assertTrue(os.path.isfile(os.path.join(self.data, f)), f)
        users = self.admin.json("view", "names.nsf", "($Users)")
        self.assertEqual(len({e["noteid"] for e in users}), 2)
        self.assertIn("jdoe", [e["columns"]["Names"] for e in users], "one entry per key")
        media = self.admin.run("view", "xrqdb.ntf", "htmlmedia")
        self.assertEqual(media.returncode, 0, "the media view answers to its alias")

    def test_lookups_in_a_second_process(self):
        # The digest stored by "user add" is recomputed here by another
        # process: same password, same digest.
        cases = [
            ("short name", "jdoe", PASSWORDS["jane"], 0),
            ("abbreviated", "Jane Doe/Sales/Acme", PASSWORDS["jane"], 0),
            ("canonical", "CN=Jane Doe/OU=Sales/O=Acme", PASSWORDS["jane"], 0),
            ("internet address", "jane@acme.example", PASSWORDS["jane"], 0),
            ("second person", "jdoe2", PASSWORDS["jane2"], 0),
            ("other person's password", "jdoe", PASSWORDS["jane2"], 1),
            ("upper-cased password", "jdoe", PASSWORDS["jane"].upper(), 1),
            ("common name of two", "Jane Doe", PASSWORDS["jane"], 1),
            ("unknown", "Nobody", PASSWORDS["jane"], 1),
        ]
        for name, key, pw, rc in cases:
            self.assertEqual(self.check(key, pw).returncode, rc, name)
        self.assertIn("more than one", self.check("Jane Doe", "x").stderr)

    def test_password_change(self):
        a = self.admin
        a.run("user", "add", "Pat/Acme", "--short", "pat", "--password-stdin", stdin="first-Pw-1\n")
        a.run("user", "passwd", "pat", "--password-stdin", stdin=PASSWORDS["new"] + "\n")
        self.assertEqual(self.check("pat", "first-Pw-1").returncode, 1)
        self.assertEqual(self.check("Pat/Acme", PASSWORDS["new"]).returncode, 0)
        self.assertNotEqual(a.run("user", "passwd", "nobody", "--password-stdin", stdin="x\n", ok=False).returncode, 0)

    def test_refusals(self):
        a = self.admin
        cases = [
            ("duplicate person", ["user", "add", "jane doe/sales/acme", "--password-stdin"], "x\n", 1),
            ("empty password", ["user", "add", "Empty/Acme", "--password-stdin"], "\n", 1),
            ("no password option", ["user", "add", "Nopw/Acme"], "x\n", 2),
            ("password on the command line", ["user", "add", "Argv/Acme", "--password", "Argv-Pw-9"], "", 2),
            ("unknown group", ["group", "members", "NoSuchGroup"], "", 1),
            ("unknown view", ["view", "names.nsf", "NoSuchView"], "", 1),
        ]
        for name, args, stdin, rc in cases:
            p = a.run(*args, stdin=stdin, ok=False)
            self.assertEqual(p.returncode, rc, name + ": " + p.stderr)
            self.assertTrue(p.stderr.startswith("xrq-admin: "), name)
        names = [p["fullname"][0] for p in a.json("user", "list")]
        self.assertNotIn("CN=Argv/O=Acme", names)
        self.assertNotIn("CN=Empty/O=Acme", names)

    def test_user_list(self):
        persons = {p["shortname"][0]: p for p in self.admin.json("user", "list") if p["shortname"]}
        jane = persons["jdoe"]
        self.assertEqual(jane["fullname"], ["CN=Jane Doe/OU=Sales/O=Acme", "Jane Doe/Sales/Acme"])
        self.assertEqual(jane["internetaddress"], ["jane@acme.example"])
        self.assertTrue(jane["password"])
        self.assertEqual(set(jane), {"directory", "noteid", "fullname", "shortname", "internetaddress", "password"})
        text = self.admin.run("user", "list").stdout
        self.assertIn("Jane Doe/Dev/Acme", text)

    def test_groups(self):
        a = self.admin
        a.run("group", "add", "Editors", "Bob/Acme", "Jane Doe/Sales/Acme")
        a.run("group", "add", "editors", "Carol/Acme", "bob/acme")
        self.assertEqual(a.json("group", "members", "EDITORS"),
                         ["CN=Bob/O=Acme", "CN=Jane Doe/OU=Sales/O=Acme", "CN=Carol/O=Acme"])
        self.assertEqual(a.run("group", "members", "Uploaders").stdout.splitlines(),
                         ["CN=Jane Doe/OU=Sales/O=Acme", "Admins"])
        groups = [e["columns"]["ListName"] for e in a.json("view", "names.nsf", "($VIMGroups)")]
        self.assertIn("Editors", groups)

    def test_second_init_keeps_everything(self):
        before = {}
        for f in ("xrqcfg.ntf", "xrqlog.ntf", "xrqdb.ntf"):
            with open(os.path.join(self.data, f), "rb") as fh:
                before[f] = fh.read()
        self.admin.run("init", "--server", "xrq/Local")
        for f, content in before.items():
            with open(os.path.join(self.data, f), "rb") as fh:
                self.assertEqual(fh.read(), content, f)
        self.assertEqual(self.check("jdoe", PASSWORDS["jane"]).returncode, 0, "salt kept")

    def test_zz_no_password_anywhere_in_the_data_directory(self):
        # Runs last (unittest sorts by name): every command above has
        # written what it writes.
        secrets = list(PASSWORDS.values()) + ["first-Pw-1", "Argv-Pw-9"]
        for root, _, files in os.walk(self.data):
            for f in files:
                with open(os.path.join(root, f), "rb") as fh:
                    content = fh.read()
                for s in secrets:
                    for form in (s.encode(), s.encode("utf-16-le")):
                        self.assertNotIn(form, content, "%s found in %s" % (s, f))


if __name__ == "__main__":
    unittest.main(verbosity=2)
