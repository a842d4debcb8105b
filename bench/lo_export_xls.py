#!/usr/bin/python3
# Opens a book in a headless LibreOffice and times its export as an Excel 97-2003 book through
# Python-UNO; then reads the first sheet of that export and of each further book given, and
# digests their values. Prints JSON: the best time of the runs in milliseconds and the digests
# by file. lo_export_xls.py <source> <target.xls> <runs> <books to read...>
import hashlib
import json
import sys
import time

import uno
from lo_office import desktop, load, prop


def digest(doc):
    """Rows of the used area, numbers with 15 significant digits, cells by tabs."""
    sheet = doc.Sheets.getByIndex(0)
    cursor = sheet.createCursor()
    cursor.gotoEndOfUsedArea(False)
    end = cursor.getRangeAddress()
    data = sheet.getCellRangeByPosition(0, 0, end.EndColumn, end.EndRow).getDataArray()
    md5 = hashlib.md5()
    for row in data:
        md5.update(("\t".join("%.15g" % v if isinstance(v, float) else v for v in row) + "\n")
                   .encode("utf-8"))
    return "%d rows %s" % (len(data), md5.hexdigest())


def main():
    source, target, runs, books = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4:]
    url = uno.systemPathToFileUrl(target)
    with desktop() as desk:
        doc = load(desk, source)
        best = None
        for _ in range(runs):
            start = time.perf_counter()
            doc.storeToURL(url, (prop("FilterName", "MS Excel 97"), prop("Overwrite", True)))
            elapsed = time.perf_counter() - start
            best = elapsed if best is None else min(best, elapsed)
        doc.close(True)
        digests = {}
        for book in [target] + books:
            read = load(desk, book)
            digests[book] = digest(read)
            read.close(True)
    print(json.dumps({"ms": best * 1000.0, "digests": digests}))


if __name__ == "__main__":
    main()
