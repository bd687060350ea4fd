# Random documents inside the reader's XML subset (declarations, comments and processing
# instructions before elements, a document type, quoted attributes, text with references, CDATA)
# with the tree Python's xml.etree reads from each: prints a JSON list of {"doc", "tree"}, where a
# tree is {"name", "attrs", "text" (the element's text and its children's tails, trimmed), "children"}.
import json, random, sys
from xml.etree import ElementTree as ET
rnd = random.Random(int(sys.argv[1]))
names = ['GSIData', 'Point', 'Region', 'a', 'b-c', 'd.e', 'f_g', 'X1']
texts = ['', ' ', 'Hello', '  12.5 ', 'a &amp; b', '&lt;x&gt;', '&#233;', '&#x41;', '&quot;q&apos;', '\u00e9',
         '\n  line\n', 'tab\there', '&#x263A;', '&#65;&#66;']
values = ['', 'v', ' 1.5 ', 'a &amp; b', '&lt;', '\u00e9', '&#x263A;', "it's", 'say "hi"', '&#10;']
def attrs():
    out = []
    for key in rnd.sample(['ID', 'X', 'Y', 'Name', 'k-1', 'z.z'], rnd.randint(0, 3)):
        v = rnd.choice(values)
        q = "'" if '"' in v else '"'
        out.append('%s%s=%s%s%s' % (' ' * rnd.randint(1, 2), key, q, v, q))
    return ''.join(out)
def element(depth):
    name = rnd.choice(names)
    a = attrs()
    if rnd.random() < 0.2:
        return '<%s%s%s/>' % (name, a, rnd.choice(['', ' ']))
    parts = []
    for _ in range(rnd.randint(0, 4)):
        r = rnd.random()
        if r < 0.4:
            parts.append(rnd.choice(texts))
        elif r < 0.5:
            parts.append('<![CDATA[%s]]>' % rnd.choice([' 1<2 ', 'x > y', '"q"', '']))
        elif depth < 5:
            lead = rnd.choice(['', '', '<!-- note -->', '<?pi data?>'])
            parts.append(lead + element(depth + 1))
    return '<%s%s>%s</%s%s>' % (name, a, ''.join(parts), name, rnd.choice(['', ' ']))
def tree(e):
    text = (e.text or '') + ''.join(c.tail or '' for c in e)
    return {'name': e.tag, 'attrs': dict(e.attrib), 'text': text.strip(' \t\n\v\f\r'),
            'children': [tree(c) for c in e]}
docs = []
for _ in range(int(sys.argv[2])):
    head = rnd.choice(['', '<?xml version="1.0" encoding="UTF-8"?>\n', '<!-- head -->\n',
                       '<!DOCTYPE GSIData [<!ELEMENT GSIData ANY>]>\n'])
    doc = head + element(0) + rnd.choice(['', '\n', '\n<!-- tail -->\n'])
    docs.append({'doc': doc, 'tree': tree(ET.fromstring(doc.encode('utf-8')))})
print(json.dumps(docs))
