# Archives made by Python's zipfile, for the reader's tests: the same members stored, deflated and
# deflated into an unseekable stream (local headers without sizes, data descriptors after the
# data), and one member compressed with bzip2. Writes them and each member's bytes into the folder
# given and prints one tab-separated line per member: archive, member name, file of its bytes.
import io, os, random, sys, zipfile
out = sys.argv[1]
rnd = random.Random(5)
words = [b'<Point ID="1" X="2.5" Y="-3"/>', b'\n', b'<Region>', b'</Region>', b'  ', b'\xc3\xa9']
model = b''.join(rnd.choice(words) for _ in range(300))
members = [('model.xml', model), ('Pictures/thumb.bmp', rnd.randbytes(700)), ('empty.txt', b''),
           ('notes.txt', b'a' * 900)]

class Unseekable(io.RawIOBase):
    def __init__(self):
        self.data = io.BytesIO()
    def writable(self):
        return True
    def write(self, b):
        return self.data.write(b)
    def seekable(self):
        return False

def write(name, compression, items, unseekable=False):
    target = Unseekable() if unseekable else open(os.path.join(out, name), 'wb')
    with zipfile.ZipFile(target, 'w', compression) as z:
        for member, data in items:
            if unseekable:
                with z.open(member, 'w') as f:
                    f.write(data)
            else:
                z.writestr(member, data)
    if unseekable:
        open(os.path.join(out, name), 'wb').write(target.data.getvalue())
    for i, (member, data) in enumerate(items):
        path = os.path.join(out, '%s.%d' % (name, i))
        open(path, 'wb').write(data)
        print('\t'.join([os.path.join(out, name), member, path]))

write('stored.zip', zipfile.ZIP_STORED, members)
write('deflated.zip', zipfile.ZIP_DEFLATED, members)
write('streamed.zip', zipfile.ZIP_DEFLATED, members, unseekable=True)
write('bzip2.zip', zipfile.ZIP_BZIP2, [('model.xml', model)])
