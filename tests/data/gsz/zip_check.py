# Reads an archive with Python's zipfile: prints what testzip() finds ("None" when every member's
# CRC-32 checks), then one line per member: its name encoded back as cp437 (the code page of names
# without the UTF-8 flag) in hexadecimal, its general purpose flags, method, size and the CRC-32 of
# the bytes read.
import sys, zipfile, zlib
with zipfile.ZipFile(sys.argv[1]) as z:
    print(z.testzip())
    for info in z.infolist():
        data = z.read(info)
        name = info.filename.encode('utf-8' if info.flag_bits & 0x800 else 'cp437')
        print(name.hex(), info.flag_bits, info.compress_type, len(data), zlib.crc32(data))
