#!/usr/bin/env python3
"""FTP upload throughput: 1,000 small files and one large file, sent with
Python's ftplib in active mode in one session, to a real xrq-server on
loopback. Where vsftpd is installed, the same client runs against it too
and the ratio is printed.

    XRQ_BIN=build/release python3 bench/ftp_upload_bench.py [--files N] [--small BYTES] [--large MB]

Run by hand; never part of the tests."""

import argparse
import ftplib
import io
import os
import pwd
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

BIN = os.environ.get("XRQ_BIN", "build/release")
PASSWORD = "Bench-Pw-1234"


def free_port():
    while True:
        s1, s2 = socket.socket(), socket.socket()
        try:
            s1.bind(("", 0))
            port = s1.getsockname()[1]
            s2.bind(("", port - 1))
            return port
        except OSError:
            pass
        finally:
            s1.close()
            s2.close()


def wait_listening(port, proc, timeout=30):
    end = time.time() + timeout
    while time.time() < end:
        if proc.poll() is not None:
            raise RuntimeError("server ended early")
        s = socket.socket()
        try:
            s.bind(("", port))
        except OSError:
            return
        finally:
            s.close()
        time.sleep(0.05)
    raise RuntimeError("server not listening on %d" % port)


def run_client(port, user, password, args, workdir=None):
    """One session: MKD, the small files, then the large file. Returns
    (seconds for the small files, seconds for the large file)."""
    small = os.urandom(args.small)
    large = os.urandom(1024 * 1024)
    f = ftplib.FTP()
    f.connect("127.0.0.1", port, timeout=60)
    f.set_pasv(False)
    f.login(user, password)
    if workdir:
        f.cwd(workdir)
    f.mkd("files")
    f.cwd("files")
    start = time.perf_counter()
    for i in range(args.files):
        f.storbinary("STOR f%04d.html" % i, io.BytesIO(small))
    small_time = time.perf_counter() - start

    class Repeat(io.RawIOBase):
        """args.large MB of data without holding it all in memory."""
        def __init__(self):
            self.left = args.large

        def readable(self):
            return True

        def read(self, n=-1):
            if self.left == 0:
                return b""
            self.left -= 1
            return large

    start = time.perf_counter()
    f.storbinary("STOR large.bin", Repeat(), blocksize=1024 * 1024)
    large_time = time.perf_counter() - start
    f.quit()
    return small_time, large_time


def bench_xrq(args, tmp):
    data = os.path.join(tmp, "xrq-data")
    admin = os.path.join(BIN, "xrq-admin")
    run = lambda *a, **kw: subprocess.run([admin, "--data", data, *a], check=True, capture_output=True,
                                          text=True, **kw)
    run("init", "--server", "bench/Local")
    run("user", "add", "Bench User/Local", "--short", "bench", "--password-stdin", input=PASSWORD + "\n")
    port = free_port()
    run("config", "set", "XRQFTPListenPort", str(port))
    run("config", "set", "XRQPurgeSandbox", "1")
    with open(os.path.join(tmp, "xrq.out"), "w") as out:
        proc = subprocess.Popen([os.path.join(BIN, "xrq-server"), "--data", data], stdout=out,
                                stderr=subprocess.STDOUT)
        try:
            wait_listening(port, proc)
            return run_client(port, "bench", PASSWORD, args)
        finally:
            proc.send_signal(signal.SIGTERM)
            proc.wait(timeout=120)


def find_vsftpd():
    for path in (shutil.which("vsftpd"), "/usr/sbin/vsftpd"):
        if path and os.path.exists(path):
            return path
    return None


def bench_vsftpd(path, args, tmp):
    """Anonymous uploads into a directory owned by the ftp user; needs root."""
    if os.geteuid() != 0:
        print("vsftpd: skipped (needs root)")
        return None
    try:
        ftp_user = pwd.getpwnam("ftp")
    except KeyError:
        print("vsftpd: skipped (no ftp user)")
        return None
    root = os.path.join(tmp, "vsftpd-root")
    upload = os.path.join(root, "upload")
    os.makedirs(upload)
    os.chmod(tmp, 0o755)
    os.chmod(root, 0o555)
    os.chown(upload, ftp_user.pw_uid, ftp_user.pw_gid)
    empty = os.path.join(tmp, "vsftpd-empty")
    os.makedirs(empty)
    port = free_port()
    conf = os.path.join(tmp, "vsftpd.conf")
    with open(conf, "w") as f:
        f.write("\n".join([
            "listen=YES", "listen_ipv6=NO", "listen_port=%d" % port, "background=NO",
            "anonymous_enable=YES", "local_enable=NO", "write_enable=YES", "anon_upload_enable=YES",
            "anon_mkdir_write_enable=YES", "anon_root=" + root, "no_anon_password=YES",
            "pasv_enable=NO", "port_enable=YES", "connect_from_port_20=NO", "secure_chroot_dir=" + empty,
            "seccomp_sandbox=NO", "xferlog_enable=NO", "dual_log_enable=NO", "syslog_enable=NO",
            "vsftpd_log_file=" + os.path.join(tmp, "vsftpd.log"), ""]))
    proc = subprocess.Popen([path, conf], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_listening(port, proc)
        return run_client(port, "anonymous", "", args, workdir="upload")
    finally:
        proc.terminate()
        proc.wait(timeout=30)


def report(name, times, args):
    small_time, large_time = times
    files_per_s = args.files / small_time
    mb_per_s = args.large / large_time
    print("%-8s %6d small files (%d bytes): %8.1f files/s    %d MB file: %8.1f MB/s"
          % (name, args.files, args.small, files_per_s, args.large, mb_per_s))
    return files_per_s, mb_per_s


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--files", type=int, default=1000)
    p.add_argument("--small", type=int, default=2048, help="bytes per small file")
    p.add_argument("--large", type=int, default=200, help="size of the large file in MB")
    args = p.parse_args()
    tmp = tempfile.mkdtemp(prefix="xrq-ftp-bench-")
    try:
        xrq = report("xrq", bench_xrq(args, tmp), args)
        path = find_vsftpd()
        if path is None:
            print("vsftpd: not installed; no comparison")
            return
        times = bench_vsftpd(path, args, tmp)
        if times is None:
            return
        peer = report("vsftpd", times, args)
        print("ratio xrq/vsftpd: %.2f for small files, %.2f for the large file" % (xrq[0] / peer[0], xrq[1] / peer[1]))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
