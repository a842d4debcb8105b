#!/usr/bin/python3
# The peer of the CSV table-file export: Python's csv module writes the same rows and the same
# side files. The rows and texts of an exported folder are read first, untimed; then the CSV
# file (CP932, CR LF, fields quoted only where needed) and each side file (CP932, the text as
# it stands) are written into the target folder, and the time that took is printed in
# milliseconds: csv_write.py <exported folder> <target folder> <CSV file name>.
import csv
import os
import sys
import time


def main():
    source, target, name = sys.argv[1], sys.argv[2], sys.argv[3]
    with open(os.path.join(source, name), encoding="cp932", newline="") as f:
        rows = list(csv.reader(f))
    sides = []
    ext = os.path.join(source, "EXT")
    for side in sorted(os.listdir(ext)) if os.path.isdir(ext) else []:
        with open(os.path.join(ext, side), encoding="cp932", newline="") as f:
            sides.append((side, f.read()))

    start = time.perf_counter()
    os.makedirs(os.path.join(target, "EXT"), exist_ok=True)
    with open(os.path.join(target, name), "w", encoding="cp932", newline="") as f:
        writer = csv.writer(f, lineterminator="\r\n")
        writer.writerows(rows)
    for side, text in sides:
        with open(os.path.join(target, "EXT", side), "w", encoding="cp932", newline="") as f:
            f.write(text)
    elapsed = time.perf_counter() - start
    print("%.3f" % (elapsed * 1000.0))


if __name__ == "__main__":
    main()
