#!/usr/bin/python3
# Opens a workbook in a headless LibreOffice and times a full recalculation (calculateAll)
# through Python-UNO. Prints the best time of the runs in milliseconds, then the values of the
# cells named, one a line, as a check: lo_calculate_all.py <book> <runs> <cells, e.g. A100,B7>.
import sys
import time

from lo_office import desktop, load


def main():
    book = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    cells = (sys.argv[3] if len(sys.argv) > 3 else "A1").split(",")
    with desktop() as desk:
        doc = load(desk, book)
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


if __name__ == "__main__":
    main()
