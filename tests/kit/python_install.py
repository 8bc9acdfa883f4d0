#!/usr/bin/env python3
"""The package installs offline with pip and the setuptools at hand, and works installed.

usage: python_install.py SOURCE WORK  (run with the Python to install for)
"""

import io
import os
import shutil
import subprocess
import sys

source, work = sys.argv[1], sys.argv[2]
# pip builds in the source folder: a copy keeps the repository clean.
copy, target = os.path.join(work, "source"), os.path.join(work, "target")
shutil.rmtree(work, ignore_errors=True)
shutil.copytree(source, copy)
subprocess.run([sys.executable, "-m", "pip", "install", "--quiet", "--no-build-isolation",
                "--no-index", "--target", target, copy], check=True)

program = ("import io, quorvane as qv\n"
           "out = io.BytesIO()\n"
           "t = qv.open(io.BytesIO(bytes(8)), out)\n"
           "t.color(255, 0, 0)\n"
           "t.rect(10, 10)\n"
           "t.flush()\n"
           "print(qv.__file__)\n"
           "print(out.getvalue().hex())\n")
done = subprocess.run([sys.executable, "-c", program], capture_output=True, text=True, check=True,
                      env=dict(os.environ, PYTHONPATH=target), cwd=work)
where, written = done.stdout.split()
if not where.startswith(os.path.abspath(target)):
    sys.exit("imported %s, not the installed package" % where)
if written != "01090000ffff110a000a00":
    sys.exit("the installed package wrote %s" % written)
print("installed into %s and drew" % target)
