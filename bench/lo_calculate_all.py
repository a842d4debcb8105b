#!/usr/bin/python3
# Opens a workbook in a headless LibreOffice and times a full recalculation (calculateAll)
# through Python-UNO. Prints the best time of the runs in milliseconds, then the values of the
# cells named, one a line, as a check: lo_calculate_all.py <book> <runs> <cells, e.g. A100,B7>.
import os
import shutil
import subprocess
import sys
import tempfile
import time

import uno
from com.sun.star.beans import PropertyValue
from com.sun.star.connection import NoConnectException


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def main():
    book = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    cells = (sys.argv[3] if len(sys.argv) > 3 else "A1").split(",")
    profile = tempfile.mkdtemp(prefix="zq-lo-profile-")
    pipe = "zqbench%d" % os.getpid()
    office = subprocess.Popen(
        ["soffice", "--headless", "--invisible", "--nologo", "--norestore", "--nodefault",
         "--nolockcheck", "-env:UserInstallation=" + uno.systemPathToFileUrl(profile),
         "--accept=pipe,name=%s;urp;" % pipe],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", local)
        context = None
        for _ in range(1200):
            try:
                context = resolver.resolve(
                    "uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
                break
            except NoConnectException:
                time.sleep(0.1)
        if context is None:
            raise RuntimeError("LibreOffice did not answer")
        desktop = context.ServiceManager.createInstanceWithContext(
            "com.sun.star.frame.Desktop", context)
        doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(book), "_blank", 0,
                                           (prop("Hidden", True),))
        best = None
        for _ in range(runs):
            start = time.perf_counter()
            doc.calculateAll()
            elapsed = time.perf_counter() - start
            best = elapsed if best is None else min(best, elapsed)
        sheet = doc.Sheets.getByIndex(0)
        print("%.3f" % (best * 1000.0))
        for cell in cells:
            print("%.17g" % sheet.getCellRangeByName(cell).getValue())
        doc.close(True)
        try:
            desktop.terminate()
        except Exception:
            pass
    finally:
        try:
            office.wait(timeout=30)
        except subprocess.TimeoutExpired:
            office.kill()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    main()
