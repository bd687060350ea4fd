// The .gsz exchange on the largest model XML the reader takes (45000 points, 15000 regions and
// 45000 slope-item data points, within the caps on points and elements): decoding it from zlib's
// DEFLATE, parsing the XML, reading the model, and writing the archive.
#include "gsz/GszArchive.h"
#include "gsz/GszExport.h"
#include "gsz/GszImporter.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <stdexcept>
#include <string>

namespace {

// Built on the first call and kept until the process ends. Every benchmark here asks for it before
// its timed loop, so none of them times the building.
const std::string &modelXml() {
    static const std::string xml = [] {
        std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GSIData Version=\"8.15\">\n"
                        "  <GeometryItems>\n    <Points>\n";
        // X grows with the ID, so no two points coincide, while Y repeats every 97 points: ID 98
        // gives X 12.25 and Y 0.5, the Y of ID 1.
        for (int id = 1; id <= 45000; ++id)
            s += "      <Point ID=\"" + std::to_string(id) + "\" X=\"" + std::to_string(id * 0.125) + "\" Y=\"" +
                 std::to_string((id % 97) * 0.5) + "\"/>\n";
        s += "    </Points>\n    <Regions>\n";
        // Region r names points r, r + 1 and r + 2. The last, 15000, ends at point 15002, within
        // the 45000 written above; keep it so if the counts change, or regions would name missing
        // points.
        for (int r = 1; r <= 15000; ++r)
            s += "      <Region><ID>" + std::to_string(r) + "</ID><PointIDs>" + std::to_string(r) + "," +
                 std::to_string(r + 1) + "," + std::to_string(r + 2) + "</PointIDs></Region>\n";
        s += "    </Regions>\n  </GeometryItems>\n  <Analyses><Analysis><ID>1</ID><Name>A &amp; B</Name>"
             "<Kind>SLOPE/W</Kind></Analysis></Analyses>\n  <SlopeItems><SlopeItem><AnalysisID>1</AnalysisID>"
             "<Entry><DataPoints>\n";
        for (int p = 1; p <= 45000; ++p)
            s += "<DataPoint Number=\"" + std::to_string(p) + "\" X=\"" + std::to_string(p * 0.25) + "\" Y=\"1\"/>\n";
        s += "</DataPoints></Entry></SlopeItem></SlopeItems>\n</GSIData>\n";
        return s;
    }();
    return xml;
}

// Returns bare DEFLATE data: the negative window bits, -15, ask zlib for a 32 KB window with no
// header or checksum around the stream.
std::string rawDeflate(const std::string &data, int level) {
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    // deflateBound needs the initialised stream, and its upper bound leaves room to finish in the
    // single Z_FINISH call below; total_out then cuts off the unused tail.
    std::string out(deflateBound(&z, uLong(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// The argument is the compression level, which changes the stream but not the text it decodes to.
// Bytes are counted as decoded text, so the rates of the three levels compare directly.
void BM_Inflate(benchmark::State &state) {
    const std::string &xml = modelXml();
    const std::string stream = rawDeflate(xml, int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(tarvelo::inflate(stream, xml.size()));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(xml.size()));
}
BENCHMARK(BM_Inflate)->Arg(1)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond);

void BM_Crc32(benchmark::State &state) {
    const std::string &xml = modelXml();
    for (auto _ : state)
        benchmark::DoNotOptimize(tarvelo::crc32Of(xml));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(xml.size()));
}
BENCHMARK(BM_Crc32)->Unit(benchmark::kMillisecond);

void BM_ParseXml(benchmark::State &state) {
    const std::string &xml = modelXml();
    for (auto _ : state)
        benchmark::DoNotOptimize(tarvelo::gszParseXml(xml));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(xml.size()));
}
BENCHMARK(BM_ParseXml)->Unit(benchmark::kMillisecond);

void BM_ModelFromXml(benchmark::State &state) {
    // Parsed once outside the loop, so the parsing is not timed; freeing the model is, as it dies
    // at the end of each pass.
    const tarvelo::GszXmlNode root = tarvelo::gszParseXml(modelXml());
    std::size_t points = 0;
    for (auto _ : state) {
        const tarvelo::GszModel model = tarvelo::gszModelFromXml(root);
        points = model.points.size();
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = double(points);
}
BENCHMARK(BM_ModelFromXml)->Unit(benchmark::kMillisecond);

void BM_ExportArchive(benchmark::State &state) {
    const std::string &xml = modelXml();
    for (auto _ : state)
        benchmark::DoNotOptimize(tarvelo::gszExportArchive("model.xml", xml));
    // Counts the XML going in, not the archive coming out.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(xml.size()));
}
BENCHMARK(BM_ExportArchive)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
