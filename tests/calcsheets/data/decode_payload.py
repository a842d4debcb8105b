"""Decodes the formula editor's clipboard payload with Python's own zlib, base64 and
ElementTree: one line per LINE's type, text, figure kind, picture and figure record."""
import base64
import re
import sys
import xml.etree.ElementTree as ET
import zlib

raw = open(sys.argv[1], 'rb').read()
assert raw[:4] == b'PXML', raw[:4]
length = int.from_bytes(raw[8:16], 'little')
xml = zlib.decompress(raw[16:])
assert len(xml) == length
# The declaration names Shift_JIS, which expat does not read itself.
text = re.sub(r'^\s*<\?xml[^>]*\?>', '', xml.decode('cp932'))
root = ET.fromstring(text)
out = []
for line in root.findall('LINE'):
    kind = line.get('TYPE')
    out.append('TYPE=' + kind)
    if kind == '2':
        out.append('TEXT=' + (line.text or '').replace('\r\n', '|').replace('\n', '|'))
    packed = line.find('OLEBIN')
    if packed is not None:
        data = base64.b64decode(packed.text)
        if data[:4] == b'PBIN':
            data = zlib.decompress(data[16:])
        assert data[:4] == b'POLE', data[:4]
        picture = zlib.decompress(data[16:])
        out.append('OLETYPE=' + line.find('OLETYPE').text)
        out.append('PICTURE=' + picture[:2].decode('latin1') + ' ' + str(len(picture)))
        for field in line.find('OLEINFO'):
            out.append(field.tag + '=' + (field.text or ''))
sys.stdout.write('\n'.join(out) + '\n')
