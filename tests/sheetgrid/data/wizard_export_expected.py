#!/usr/bin/env python3
# Writes wizard-export-expected.csv: what the export wizard must write for the sheet the export
# test builds (title, data and memo on; items 摘要, 測点, 土量, 単距離, 区分), by Python's own
# CSV writer and CP932 codec.
import csv
import os

rows = [
    ["摘要", "測点", "土量(m3)", "距離(m)", "区分"],
    ["", "No.0", "1.25", "0", ""],
    ["", "", "12.5", "", ""],
    ['"旧"道路, 右岸', "No.1+5", "", "25", ""],
    ["", "", "1234.5", "", ""],
    ["終点～①", "No.2", "", "", ""],
    ["", "", "6", "", ""],
]
here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "wizard-export-expected.csv"), "w", encoding="cp932", newline="") as f:
    csv.writer(f, lineterminator="\r\n").writerows(rows)
