#!/usr/bin/env python3
"""Whole imports: the fixture sites of tests/fixtures/ uploaded with a real FTP
client (ftplib, active mode) to a real xrq-server. Each import must leave
exactly one session note in xrqlog.nsf, read back with xrq-admin, holding the
entries of its path through the import in order, ending in "SITE IMPORT DONE",
with status "Closed" and the home page URL. At LogLevel 5 the server log also
shows the site tree and the URL of every reference, which is checked against
where the map files and the site tags put each page."""

import io
import json
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ftp_harness as h  # noqa: E402

SOURCE = os.environ.get("XRQ_SOURCE", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
FIXTURES = os.path.join(SOURCE, "tests", "fixtures")
HOST = "www.example.test"
LINEAR = "No HotSauce MCF or sitemapper located, running site linearly"
NO_DB = "NO DATABASE SPECIFIED (Add a Site Component)"
DONE = "SITE IMPORT DONE"

# name, fixture folder, files in upload order (the file list's order), the
# session log, the home page URL, the site tree as (page, database, parent)
# in page-list order, and {reference key below the Sandbox: new URL}.
SITES = [
    ("linear site", "linear", ["index.html", "about.html", "images/logo.gif"],
     [LINEAR, DONE], "http://%s/linear/site.nsf" % HOST,
     [("index.html", "linear/site.nsf", None), ("about.html", "linear/site.nsf", None)],
     {"!index.html": "/linear/site.nsf/htmlmedia/index.html",
      "!about.html": "/linear/site.nsf/htmlmedia/about.html",
      "!images!logo.gif": "/linear/site.nsf/htmlmedia/logo.gif/$file/logo.gif",
      "!index.html#top": "/linear/site.nsf/htmlmedia/index.html#top",
      "http:!!example.com!x.html": "http://example.com/x.html"}),
    ("HotSauce map", "hotsauce", ["index.html", "products.html", "widget.html", "about.html", "site.mcf"],
     [DONE], "http://%s/hot/site.nsf" % HOST,
     [("index.html", "hot/site.nsf", None), ("products.html", "hot/products.nsf", "index.html"),
      ("widget.html", "hot/products.nsf", "products.html"), ("about.html", "hot/site.nsf", None)],
     {"!widget.html": "/hot/products.nsf/htmlmedia/widget.html",
      "!about.html": "/hot/site.nsf/htmlmedia/about.html"}),
    ("sitemapper in subdirectories", "sitemapper",
     ["index.html", "products.html", "about.html", "XRQSite.html", "products/widget.html", "products/page.html",
      "about/team.html", "about/page.html"],
     [DONE], "http://%s/sm/site.nsf" % HOST,
     [("index.html", "sm/site.nsf", None), ("products.html", "sm/site.nsf", "index.html"),
      ("about.html", "sm/about.nsf", "index.html"), ("XRQSite.html", "sm/site.nsf", None),
      ("widget.html", "sm/site.nsf", "products.html"), ("page.html", "sm/site.nsf", "products.html"),
      ("team.html", "sm/about.nsf", "about.html"), ("page.html", "sm/about.nsf", "about.html")],
     {"!about!page.html": "/sm/about.nsf/htmlmedia/page.html",
      "!products!page.html": "/sm/site.nsf/htmlmedia/page.html",
      "!products.html": "/sm/site.nsf/htmlmedia/products.html",
      "!index.html": "/sm/site.nsf/htmlmedia/index.html"}),
    ("no database tag", "nodatabase", ["index.html", "page.html", "pic.gif"],
     [LINEAR, NO_DB, DONE], "", None, {}),
    ("no HTML page", "nodatabase", ["pic.gif"],
     ["NO HTML PAGES UPLOADED!", NO_DB, DONE], "", None, {}),
]


def upload(ftp, folder, files):
    """Stores each file in its directory of the Sandbox, creating it."""
    made = set()
    for rel in files:
        parts = rel.split("/")
        for i, d in enumerate(parts[:-1]):
            if "/".join(parts[:i + 1]) not in made:
                ftp.mkd(d)
                made.add("/".join(parts[:i + 1]))
            ftp.cwd(d)
        with open(os.path.join(FIXTURES, folder, rel), "rb") as f:
            ftp.storbinary("STOR " + parts[-1], io.BytesIO(f.read()))
        for _ in parts[:-1]:
            ftp.cwd("..")


def log_texts(server):
    """The server log's texts without their time stamps."""
    return [line[21:] for line in server.log().splitlines()]


def site_tree(texts):
    """(page, database, parent) of every page of the site tree dump."""
    start = texts.index("XRQIMP: DUMPING SITE TREE...")
    pages = []
    for t in texts[start + 1:]:
        if t.startswith("XRQIMP: page '"):
            name, rest = t[len("XRQIMP: page '"):].split("' db->", 1)
            pages.append([name, None if rest == "NULL" else rest.strip("'"), None])
        elif t.startswith("XRQIMP:     page->parent='"):
            pages[-1][2] = t[len("XRQIMP:     page->parent='"):-1]
        elif not t.startswith("XRQIMP:     "):
            break
    return [tuple(p) for p in pages]


def asset_urls(texts):
    out = {}
    for t in texts:
        if t.startswith("XRQIMP: asset ourl->'"):
            ourl, nurl = t[len("XRQIMP: asset ourl->'"):].split("'  nurl->'", 1)
            out[ourl] = nurl[:-1]
    return out


class ImportSitesTest(unittest.TestCase):
    def session_note(self, server):
        """Items of the one session note, once the import has closed it."""
        end = time.time() + 30
        while True:
            notes = json.loads(h.admin(server.data, "notes", "xrqlog.nsf", "--form", "Session", "--json").stdout)
            self.assertEqual(len(notes), 1, notes)
            note = json.loads(h.admin(server.data, "note", "xrqlog.nsf", str(notes[0]["id"]), "--json").stdout)
            items = {i["name"]: i["value"] for i in note["items"]}
            if items.get("SessionStatus") == "Closed" or time.time() > end:
                return items
            time.sleep(0.1)

    def test_fixture_sites(self):
        for name, folder, files, entries, home, tree, urls in SITES:
            with self.subTest(name):
                server = h.XrqServer(config={"XRQPurgeSandbox": "0", "XRQDNSName": HOST, "XRQLogLevel": "5"})
                self.addCleanup(server.cleanup)
                ftp = server.ftp("jane")
                upload(ftp, folder, files)
                ftp.quit()
                server.wait_log("XRQIMP: SITE IMPORT DONE", timeout=60)
                items = self.session_note(server)
                session = server.sandboxes()[0]
                self.assertEqual(items["SessionLog"], entries, name)
                self.assertEqual(items["SessionStatus"], "Closed", name)
                self.assertEqual(items["HomePageURL"], home, name)
                self.assertEqual(items["SessionNumber"], session, name)
                self.assertEqual(items["User"], h.USERS["jane"][1], name)
                self.assertEqual(items["Readers"], h.USERS["jane"][1], name)
                self.assertEqual(items["AdditionalReaders"], "[AllDocReaders]", name)
                texts = log_texts(server)
                if tree is not None:
                    self.assertEqual(site_tree(texts), tree, name)
                base = os.path.join(os.path.realpath(server.ftp_dir), session).replace("/", "!")
                mapped = asset_urls(texts)
                for key, url in urls.items():
                    ourl = key if not key.startswith("!") else base + key
                    self.assertEqual(mapped.get(ourl), url, "%s: %s in %s" % (name, ourl, sorted(mapped)))
                self.assertEqual(server.stop(), 0, name)


if __name__ == "__main__":
    unittest.main()
