"""Decodes a formula-sheet payload file on its own (zlib, base64, ElementTree) and prints what
it holds, one fact a line, for the tests to compare."""
import base64
import sys
import xml.etree.ElementTree as ET
import zlib


def container(data, magic):
    assert data[:4] == magic, data[:4]
    length = int.from_bytes(data[8:16], "little")
    raw = zlib.decompress(data[16:])
    assert len(raw) == length
    return raw


def parse(raw):
    text = raw.decode("cp932") if isinstance(raw, bytes) else raw
    if text.startswith("<?xml"):
        text = text[text.index("?>") + 2:]
    return ET.fromstring(text)


def stream(text):
    data = base64.b64decode(text)
    if data[:4] == b"PBIN":
        data = container(data, b"PBIN")
    if data[:4] == b"POLE":
        data = container(data, b"POLE")
    return data


def object_facts(prefix, obj):
    for ls in obj.findall("LsObj"):
        print(prefix, "LsNo", ls.findtext("LsNo"), "LsNam", ls.findtext("LsNam"))
    for name in ("TRW", "SLW"):
        for rec in obj.findall(name):
            keys = [rec.findtext(k) for k in ("TREENO", "SUMLISTNO") if rec.find(k) is not None]
            print(prefix, name, *keys)
    for name, key in (("CLW", "CALCLISTNO"), ("TLW", "TANSLISTNO")):
        for rec in obj.findall(name + "/DATA"):
            print(prefix, name, key, rec.findtext(key), "SUMLISTNO", rec.findtext("SUMLISTNO"))
    for child in obj:
        if child.tag in ("cllvar", "claval", "clbval", "clcval", "cldval", "clval", "xlvar"):
            print(prefix, child.tag, child.text)
    for name in ("fig", "fnm", "ffr", "fhd"):
        if obj.find(name) is not None:
            print(prefix, name, obj.findtext(name))


def item_facts(item):
    print("LsTyp", item.findtext("LsTyp"))
    print("TreeNo", item.findtext("TreeNo"), "ListNo", item.findtext("ListNo"))
    for name in ("TRW", "CLW", "TLW"):
        for rec in item.findall(name + "/DATA"):
            print(name, "key", rec[0].tag, rec[0].text)
    print("Sub/Name", item.findtext("Sub/Name"))
    print("price blocks", len(item.findall("blktankakeiyaku")), len(item.findall("blztankakeiyaku")))
    body = parse(item.findtext("ListSansiki"))
    for block in ("blcalc", "blcalc_old"):
        for line in body.findall(block + "/line"):
            typ = line.findtext("typ") or "formula"
            facts = [block, typ]
            for key in ("cln", "fig"):
                if line.find(key) is not None:
                    facts += [key, line.findtext(key)]
            if line.find("OLEBIN") is not None:
                data = stream(line.findtext("OLEBIN"))
                facts += ["OLETYPE", line.findtext("OLETYPE"), "picture", data[:2].decode()]
                facts += ["FigWidth", line.findtext("OLEINFO/FigWidth")]
            print(*facts)
            for obj in line.findall("OBJITEM"):
                object_facts("  " + typ, obj)


def main():
    root = parse(container(open(sys.argv[1], "rb").read(), b"PXML"))
    for item in root.findall("item"):
        item_facts(item)
    for line in root.findall("LINE"):
        print("LINE", line.get("TYPE"))
        for obj in line.findall("OBJITEM"):
            print("  OBJITEM children", len(list(obj)))
            object_facts("  ", obj)


main()
