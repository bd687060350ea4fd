# Packs files into an archive with Python's zipfile: zip_pack.py ARCHIVE stored|deflated MEMBER FILE ...
import sys, zipfile
method = zipfile.ZIP_DEFLATED if sys.argv[2] == 'deflated' else zipfile.ZIP_STORED
with zipfile.ZipFile(sys.argv[1], 'w', method) as z:
    for member, path in zip(sys.argv[3::2], sys.argv[4::2]):
        z.write(path, member)
