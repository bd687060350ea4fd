// The DEFLATE decoder against streams of independent encoders (zlib at its levels and strategies,
// zopfli), hand-made streams for every refusal and back-reference rule, the output limit, and a
// seeded mutation loop.
#include "gsz/GszArchive.h"
#include "gsztestsupport.h"
#include "tests/support/input_watchdog.h"

#include <QtTest>

using namespace gsz_test;

namespace {

const char *kEncoders = TARVELO_TEST_DATA "/gsz/deflate_streams.py";

// One line of the script's manifest, in its order: the file of the plain text, the file of its
// deflate stream, and the CRC-32 that the decoded bytes must give.
struct Encoded {
    std::string textPath;
    std::string streamPath;
    quint32 crc;
};

} // namespace

class TestGszInflate : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Filled once in initTestCase, then only read, by the byte-for-byte test and the mutation
    // loop. The paths point into dir_, which has to stay until the last test.
    std::vector<Encoded> encoded_;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        bool ok = false;
        QString error;
        const QByteArray manifest = runPython(kEncoders, {dir_.path()}, &ok, &error);
        QVERIFY2(ok, qPrintable(error));
        for (const QByteArray &line : manifest.split('\n')) {
            const QList<QByteArray> f = line.split(' ');
            // Only a line of exactly three fields counts, which drops the empty piece after a last
            // newline. A path must hold no space, as that would make a fourth field.
            if (f.size() == 3)
                encoded_.push_back({toStd(f[0]), toStd(f[1]), f[2].toUInt()});
        }
        // At least 216 streams, so that a script that writes few or no lines fails here instead of
        // leaving the later loops with nothing to check.
        QVERIFY(encoded_.size() >= 27 * 8);
    }

    void independentEncodersDecodeByteForByte() {
        int zopfliStreams = 0;
        for (const Encoded &e : encoded_) {
            const std::string text = readFile(e.textPath);
            const std::string stream = readFile(e.streamPath);
            std::string decoded;
            try {
                // The limit is exactly the text's size, so output that fills it to the last byte
                // must still decode. An empty text is left out of the refusal below, as 0 - 1
                // would wrap to the largest size.
                decoded = tarvelo::inflate(stream, text.size());
            } catch (const std::exception &error) {
                QFAIL(qPrintable(QString::fromStdString(e.streamPath + ": " + error.what())));
            }
            QVERIFY2(decoded == text, e.streamPath.c_str());
            QCOMPARE(tarvelo::crc32Of(decoded), e.crc);
            // One byte less room than the stream fills is refused, whatever the block types.
            if (!text.empty())
                QVERIFY_THROWS_EXCEPTION(tarvelo::InflateLimitExceeded, tarvelo::inflate(stream, text.size() - 1));
            zopfliStreams += e.streamPath.find(".zopfli") != std::string::npos;
        }
        // The test passes without zopfli; the warning keeps the narrower run visible.
        if (zopfliStreams == 0)
            qWarning("zopfli is not installed: only zlib's streams were decoded");
    }

    void handMadeStreams_data() {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QByteArray>("expected"); // decoded bytes, or the refusal
        QTest::addColumn<bool>("refused");

        // Takes std::string, so that streams and decoded bytes that hold zeros reach the columns
        // whole.
        auto add = [](const char *name, const std::string &stream, const std::string &expected, bool refused) {
            QTest::newRow(name) << QByteArray::fromStdString(stream) << QByteArray::fromStdString(expected) << refused;
        };
        add("empty input", "", "gsz: deflate stream ended mid-symbol", true);
        // The 01 is a final block of type 0 (stored), then come LEN 0000 and NLEN FFFF. The size 5
        // is given because a string made from the bare literal would end at its first zero byte.
        add("one empty final stored block", std::string("\x01\x00\x00\xFF\xFF", 5), "", false);
        add("NLEN not the complement of LEN",
            std::string("\x01\x03\x00\x00\x00"
                        "abc",
                        8),
            "abc", false);
        add("bytes after the final block",
            std::string("\x01\x02\x00\xFD\xFF"
                        "hiJUNK",
                        10),
            "hi", false);
        add("stored header cut short", std::string("\x01\x02\x00\xFD", 4), "gsz: truncated stored block header", true);
        // LEN is 5 and three bytes follow: refused, with no partial output. The literal is split
        // after \xFF because the hex escape would take a, b and c as further digits.
        add("stored data cut short",
            std::string("\x01\x05\x00\xFA\xFF"
                        "abc",
                        8),
            "gsz: deflate stored block runs past end", true);
        add("non-final block then nothing", std::string("\x00\x00\x00\xFF\xFF", 5),
            "gsz: deflate stream ended mid-symbol", true);
        // 07 sets three bits: one for the final block and 11 for the type, which deflate reserves.
        add("reserved block type", "\x07", "gsz: reserved deflate block type", true);

        {
            BitWriter w; // literals abc, then length 3 at distance 3: copies from the first byte
            // One bit marks the final block and the next two give type 1, the fixed Huffman codes.
            // The other fixed blocks below open the same way.
            w.bits(1, 1), w.bits(1, 2);
            for (char c : std::string("abc"))
                w.fixedSymbol(c);
            // Symbol 257 is length 3, distance code 2 is distance 3, and 256 ends the block.
            w.fixedSymbol(257), w.code(2, 5), w.fixedSymbol(256);
            add("distance equal to the output so far", w.bytes(), "abcabc", false);
        }
        {
            BitWriter w; // distance 4 after three bytes
            w.bits(1, 1), w.bits(1, 2);
            for (char c : std::string("abc"))
                w.fixedSymbol(c);
            w.fixedSymbol(257), w.code(3, 5), w.fixedSymbol(256);
            add("distance one past the output", w.bytes(), "gsz: deflate back-reference before start", true);
        }
        {
            BitWriter w; // distance 1, length 10 repeats the last byte
            w.bits(1, 1), w.bits(1, 2);
            // 264 is length 10 and distance code 0 is distance 1, so the copy reads bytes it has
            // just written: 1 + 10 = 11 times z.
            w.fixedSymbol('z'), w.fixedSymbol(264), w.code(0, 5), w.fixedSymbol(256);
            add("overlapping copy", w.bytes(), std::string(11, 'z'), false);
        }
        {
            BitWriter w; // a back-reference may reach into an earlier block
            // A stored block's LEN starts on a byte border, so the three header bits are padded
            // first.
            w.bits(0, 1), w.bits(0, 2), w.align();
            for (char c : std::string("\x02\x00\xFD\xFF"
                                      "xy",
                                      6))
                w.byte(std::uint8_t(c));
            // 258 is length 4 and distance code 1 is distance 2: "xy" from the stored block, then
            // four bytes more.
            w.bits(1, 1), w.bits(1, 2), w.fixedSymbol(258), w.code(1, 5), w.fixedSymbol(256);
            add("distance across blocks", w.bytes(), "xyxyxy", false);
        }
        for (int d : {30, 31}) {
            BitWriter w;
            w.bits(1, 1), w.bits(1, 2), w.fixedSymbol('a'), w.fixedSymbol(257), w.code(std::uint32_t(d), 5);
            w.bits(0, 16); // the decoder looks for a longer code before it gives up
            add(d == 30 ? "fixed distance code 30" : "fixed distance code 31", w.bytes(),
                "gsz: invalid Huffman code in deflate stream", true);
        }
        for (int s : {286, 287}) {
            BitWriter w;
            // The fixed code has code words for 286 and 287 but no length belongs to them, so the
            // symbol is found first and then refused.
            w.bits(1, 1), w.bits(1, 2), w.fixedSymbol(s);
            add(s == 286 ? "fixed length symbol 286" : "fixed length symbol 287", w.bytes(),
                "gsz: invalid length symbol", true);
        }
        {
            std::vector<int> lit(257, 9), dist(32, 5);
            BitWriter w;
            std::vector<int> lengths = lit;
            lengths.insert(lengths.end(), dist.begin(), dist.end());
            dynamicHeader(w, true, 257, 32, plainLengths(lengths));
            const auto litCodes = canonicalCodes(lit);
            // With equal lengths the canonical codes count up from 0, so 'a' is 97 in 9 bits. Only
            // 257 of the 512 codes of 9 bits are given out, and that gap must not refuse the
            // block.
            w.code(litCodes['a'], 9), w.code(litCodes[256], 9); // "a", end of block: fine so far
            add("dynamic block decodes", w.bytes(), "a", false);
        }
        {
            // HDIST 32: distance symbol 30 has a code (every distance code of length 5)
            std::vector<int> lengths(258, 9);
            lengths.insert(lengths.end(), 32, 5);
            BitWriter v;
            dynamicHeader(v, true, 258, 32, plainLengths(lengths));
            const auto codes = canonicalCodes(std::vector<int>(258, 9));
            // 257 is a length symbol, so a distance is read next. All 32 distances have 5 bits, so
            // the code 30 is symbol 30.
            v.code(codes['a'], 9), v.code(codes[257], 9), v.code(30, 5);
            add("dynamic distance symbol 30", v.bytes(), "gsz: invalid distance symbol", true);
        }
        {
            std::vector<int> lit(288, 9);
            std::vector<int> lengths = lit;
            lengths.push_back(5);
            BitWriter w;
            dynamicHeader(w, true, 288, 1, plainLengths(lengths));
            w.code(canonicalCodes(lit)[287], 9);
            add("dynamic length symbol 287", w.bytes(), "gsz: invalid length symbol", true);
        }
        {
            BitWriter w;
            // Symbol 16 repeats the length before it, and here there is none.
            dynamicHeader(w, true, 257, 1, {{16, 0}});
            add("repeat at the first length", w.bytes(), "gsz: deflate repeat with no previous length", true);
        }
        {
            BitWriter w; // 1 + 138 lengths, then 121 zeros where 119 remain of the 258
            dynamicHeader(w, true, 257, 1, {{8, 0}, {18, 127}, {18, 110}});
            add("code lengths overrun", w.bytes(), "gsz: deflate code lengths overrun", true);
        }
        {
            // Only the end-of-block symbol has a code ('0'): the code '1' matches nothing in 15 bits.
            std::vector<int> lengths(258, 0);
            lengths[256] = 1;
            BitWriter w;
            dynamicHeader(w, true, 257, 1, plainLengths(lengths));
            // The 16 spare bits let the search for a code run its course; without them the stream
            // would end first and give another refusal.
            w.code(1, 1), w.bits(0, 16);
            add("incomplete code", w.bytes(), "gsz: invalid Huffman code in deflate stream", true);
        }
        {
            // A repeat crossing the border between the two codes is allowed.
            std::vector<ClSymbol> symbols(255, ClSymbol{0, 0}); // literals 0..254 have no code
            symbols.push_back({2, 0});                          // 255: length 2
            symbols.push_back({2, 0});                          // 256
            symbols.push_back({16, 0});                         // 257, 258 (distance 0), 259 (distance 1): 2
            BitWriter w;
            dynamicHeader(w, true, 258, 2, symbols);
            // codes: 255 -> 00, 256 -> 01, 257 -> 10; distances 0 -> 00, 1 -> 01
            w.code(0, 2), w.code(2, 2), w.code(0, 2), w.code(1, 2);
            // 255 is written once, then 257 copies three bytes at distance 1, which makes four.
            add("repeat across the code border", w.bytes(), "\xFF\xFF\xFF\xFF", false);
        }
    }
    void handMadeStreams() {
        QFETCH(QByteArray, stream);
        QFETCH(QByteArray, expected);
        QFETCH(bool, refused);
        try {
            const std::string decoded = tarvelo::inflate(toStd(stream), 1 << 16);
            QVERIFY2(!refused, ("decoded instead of refused: " + decoded).c_str());
            QCOMPARE(QByteArray::fromStdString(decoded), expected);
        } catch (const tarvelo::InflateLimitExceeded &) {
            // This handler stands before the one for std::runtime_error, which would otherwise
            // take the limit for a refusal if its type derives from that class.
            QFAIL("hit the output limit");
        } catch (const std::runtime_error &error) {
            QVERIFY2(refused, error.what());
            // The whole message is compared, so a change of its wording in the decoder has to be
            // made in the table too.
            QCOMPARE(QByteArray(error.what()), expected);
        }
    }

    // A stream of about 1.5 MB that decodes to 1 GiB of zeros stops as soon as it passes its
    // recorded size, without the memory or the time of the whole.
    void smallStreamClaimingHugeOutputStopsAtTheLimit() {
        // 258001 is 1000 * 258 + 1, which checks the helper's stream, and a limit met exactly, on
        // a small size first.
        QCOMPARE(tarvelo::inflate(zerosStream(1000), 258001), std::string(258001, '\0'));

        // 2^30 / 258 rounds down to 4161790 runs, which with the first byte make 1073741821 zeros.
        const std::string bomb = zerosStream((std::uint64_t(1) << 30) / 258);
        QVERIFY(bomb.size() < 2'000'000);
        const test_support::ThreadCpuStopwatch spent;
        QVERIFY_THROWS_EXCEPTION(tarvelo::InflateLimitExceeded, tarvelo::inflate(bomb, 1024));
        QVERIFY_THROWS_EXCEPTION(tarvelo::InflateLimitExceeded, tarvelo::inflate(bomb, 4 << 20));
        // One bound for both refusals; building the stream is not in it, as the stopwatch starts
        // later.
        QVERIFY(spent.seconds() < 5.0);
    }

    // Seeded mutations of real streams: each ends decoded or refused with a sentence.
    void mutatedStreamsEndInAResultOrASentence() {
        std::vector<std::pair<std::string, std::size_t>> corpus;
        for (const Encoded &e : encoded_) {
            // Small streams of small texts: the loop is about damaged input, not long output.
            const std::string stream = readFile(e.streamPath);
            const std::size_t size = readFile(e.textPath).size();
            if (stream.size() <= 5000 && size <= 70000)
                corpus.push_back({stream, size});
        }
        QVERIFY(corpus.size() > 40);
        test_support::InputWatchdog watchdog;
        // A fixed seed and a fixed order of streams give the same inputs on each run, so a failing
        // index can be run again. One draw more or less changes all inputs after it.
        std::mt19937 rng(20261214);
        int decoded = 0, refused = 0, limited = 0;
        for (int i = 0; i < 200000; ++i) {
            const auto &[stream, size] = corpus[rng() % corpus.size()];
            const std::string input = mutate(stream, rng);
            // Held in a name so that it lives to the end of this turn of the loop; a temporary
            // would be gone before the decoding starts.
            const auto timed = watchdog.input("inflate input " + std::to_string(i));
            try {
                // Damage can lengthen the output, so there is some room beyond the text, yet the
                // limit still stops a runaway copy early.
                tarvelo::inflate(input, size + 4096);
                ++decoded;
            } catch (const tarvelo::InflateLimitExceeded &) {
                ++limited;
            } catch (const std::runtime_error &error) {
                // Only the reader's own sentences pass. An exception of another kind is caught by
                // neither handler and fails the run.
                QVERIFY2(isGszRefusal(error.what()), error.what());
                ++refused;
            }
        }
        // Both outcomes must occur, or the mutations are too mild or too harsh to test anything.
        // Hitting the limit is only reported.
        QVERIFY(decoded > 0 && refused > 0);
        qInfo("%d decoded, %d refused, %d over the limit", decoded, refused, limited);
    }
};

QTEST_APPLESS_MAIN(TestGszInflate)
#include "tst_gszinflate.moc"
