# Texts of 0 bytes to 1 MiB (words of a model file, random bytes, zeros), each deflated by zlib at
# levels 0, 1, 6 and 9, with the fixed-code, Huffman-only and run-length strategies, in pieces with
# sync flushes (empty stored blocks between), and by zopfli where it is installed. Writes them into
# the folder given and prints one line per stream: text file, stream file, CRC-32 of the text.
import os, random, shutil, subprocess, sys, zlib
out = sys.argv[1]
rnd = random.Random(31)
words = [b'<Point ID="', b'" X="', b'12.5', b'-3.25e1', b'"/>', b'\n', b'  ', b'Material', b'&amp;', b'\xc3\xa9']
def text(kind, n):
    if kind == 'random':
        return rnd.randbytes(n)
    if kind == 'zeros':
        return bytes(n)
    parts, size = [], 0
    while size < n:
        w = rnd.choice(words); parts.append(w); size += len(w)
    return b''.join(parts)[:n]
configs = [('l0', 0, zlib.Z_DEFAULT_STRATEGY), ('l1', 1, zlib.Z_DEFAULT_STRATEGY), ('l6', 6, zlib.Z_DEFAULT_STRATEGY),
           ('l9', 9, zlib.Z_DEFAULT_STRATEGY), ('fixed', 6, zlib.Z_FIXED), ('huffman', 6, zlib.Z_HUFFMAN_ONLY),
           ('rle', 6, zlib.Z_RLE)]
zopfli = shutil.which('zopfli')
n = 0
for kind in ['words', 'random', 'zeros']:
    for size in [0, 1, 2, 258, 4000, 65535, 65536, 70000, 1 << 20]:
        t = text(kind, size)
        tname = os.path.join(out, '%s-%d.txt' % (kind, size))
        open(tname, 'wb').write(t)
        streams = []
        for name, level, strategy in configs:
            c = zlib.compressobj(level, zlib.DEFLATED, -15, 8, strategy)
            streams.append((name, c.compress(t) + c.flush()))
        c = zlib.compressobj(6, zlib.DEFLATED, -15)
        pieces = [c.compress(t[i:i + 1000]) + c.flush(zlib.Z_SYNC_FLUSH) for i in range(0, min(len(t), 10000), 1000)]
        streams.append(('sync', b''.join(pieces) + c.compress(t[10000:]) + c.flush()))
        if zopfli and size <= 70000:
            streams.append(('zopfli', subprocess.run([zopfli, '--deflate', '--i1', '-c', tname], check=True,
                                                     stdout=subprocess.PIPE).stdout))
        for name, data in streams:
            sname = os.path.join(out, '%s-%d.%s' % (kind, size, name))
            open(sname, 'wb').write(data)
            print(tname, sname, zlib.crc32(t))
