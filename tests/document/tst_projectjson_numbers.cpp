// Every number the project reader takes is the file's number, whole: a number given as text, as a
// switch, as a list, as null where no blank is meant, with a fraction where a count or an id is
// meant, beyond an int, or too large for a double refuses the project with a sentence that names
// the record and the key. Never a 0, a default, a blank or an integer part in its place.
#include "DocumentSamples.h"

#include "document/DocumentJson.h"
#include "document/ProjectJson.h"

#include <QtTest>

#include <nlohmann/json.hpp>

using json = nlohmann::json;

// Data columns travel through QVariant, so std::string is registered as a metatype before
// addColumn and QFETCH use it for the pointer column.
Q_DECLARE_METATYPE(std::string)

namespace {

// Decides which replacement texts the test expects to be refused for a member. It crosses the data
// table as a plain int, because the column is declared as int, and is compared with these
// enumerators after the fetch.
enum Kind {
    Real,        // a number; null is refused
    RealOrBlank, // a number, or null for a blank the user left
    Whole,       // a whole number that fits an int
    Mask,        // a whole number, of which only the low bits count
};

// The rich sample with a reinforcement element, so that every section of the file is there.
json richProject() {
    // The project goes through the writer and is parsed back, so the JSON pointers used below
    // address keys exactly as the writer spells them. Each call builds a new tree, which a test
    // may change freely.
    tarvelo::ProjectState state = samples::richState();
    slope_stability::Reinforcement anchor;
    anchor.x1 = 1;
    anchor.y1 = 2;
    anchor.x2 = -4;
    anchor.y2 = 0;
    anchor.capacity = 50;
    // The list is replaced, not extended, so index 0 is the one valid reinforcement index in the
    // pointers below.
    state.reinforcements = {anchor};
    return json::parse(tarvelo::projectToJsonString(state));
}

// Turns both outcomes into one string, so a single comparison tells an unexpected acceptance from
// a wrong sentence. Any exception other than ProjectFormatError is not caught here and fails the
// test.
QString refusalOf(const std::string &text, bool asDocument = false) {
    try {
        // The two readers are told apart because the open case and the stored factors of safety
        // belong to the document, not to the project.
        if (asDocument)
            tarvelo::documentFromJsonString(text);
        else
            tarvelo::projectFromJsonString(text);
    } catch (const tarvelo::ProjectFormatError &error) {
        return QString::fromUtf8(error.what());
    }
    return QStringLiteral("accepted");
}

} // namespace

// Both table-driven tests damage one member of the rich sample at a time and compare the whole
// refusal sentence. The first works on the parsed tree; the second has to work on the text,
// because the tree cannot hold a number beyond a double. The last test goes through the document
// reader instead of the project reader.
class TestProjectJsonNumbers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyNumberIsTakenWholeOrRefused_data();
    void everyNumberIsTakenWholeOrRefused();
    void aNumberTooLargeForADoubleIsNamedAtItsKey_data();
    void aNumberTooLargeForADoubleIsNamedAtItsKey();
    void documentMembersAreTakenWholeOrRefused();
};

// Pointers count list entries from 0 while the sentences count from 1, so "/geometry/points/2/id"
// belongs to "Point 3". A new row needs a pointer that exists in the rich sample and the kind that
// matches how the reader treats null, fractions and range.
void TestProjectJsonNumbers::everyNumberIsTakenWholeOrRefused_data() {
    QTest::addColumn<std::string>("pointer");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("refusal"); // the sentence without the quoted member
    // The pointer doubles as the row's name, so a failure names the member at once.
    const auto row = [](const char *pointer, Kind kind, const char *refusal) {
        QTest::newRow(pointer) << std::string(pointer) << int(kind) << QString::fromUtf8(refusal);
    };
    row("/geometry/points/0/x", RealOrBlank, "Point 1 has no valid x coordinate");
    row("/geometry/points/2/id", Whole, "Point 3 has no valid id");
    row("/geometry/regions/0/unit_weight", RealOrBlank, "Region 1 has no valid unit weight");
    row("/geometry/regions/1/c", RealOrBlank, "Region 2 has no valid cohesion");
    row("/geometry/regions/0/material_id", Whole, "Region 1 has no valid material");
    // This pointer leads to a list of two numbers, not to a number; the test recognises it by its
    // key and wraps the values accordingly.
    row("/geometry/regions/1/label_offset", Real, "Region 2 has no valid label offset");
    row("/materials/0/phi_deg", RealOrBlank, "Material 1 has no valid friction angle");
    row("/materials/1/id", Whole, "Material 2 has no valid id");
    row("/water_table_points/0/x", Real, "Water table point 1 has no valid x coordinate");
    row("/pore_pressure/mode", Whole, "The project's pore pressure has no valid condition");
    row("/pore_pressure/ru", Real, "The project's pore pressure has no valid ru");
    row("/pore_pressure/ru_by_material/0/ru", Real, "The project's ru of material entry 1 has no valid ru");
    row("/pore_pressure/ru_by_material/0/material_id", Whole,
        "The project's ru of material entry 1 has no valid material");
    row("/project_settings/gamma_w", Real, "The project has no valid unit weight of water");
    row("/project_settings/gle_lambda_tol", Real, "The project has no valid lambda tolerance");
    row("/project_settings/water_levels/nwl", Real,
        "The project's setting of river levels has no valid normal water level");
    row("/live_loads/1/q", Real, "Live load 2 has no valid q");
    row("/seismic/kv", Real, "The project's seismic load has no valid kv");
    row("/tension_crack/water_fraction", Real, "The project's tension crack has no valid water fraction");
    row("/tension_crack/angle_deg", Real, "The project's tension crack has no valid angle");
    row("/tension_crack/line/1/y", Real, "Crack line point 2 has no valid y coordinate");
    row("/reinforcements/0/x2", Real, "Reinforcement element 1 has no valid second end x");
    // Null is a legal blank here, while for the element's end coordinate in the row above it is
    // refused.
    row("/reinforcements/0/anchor_spacing", RealOrBlank, "Reinforcement element 1 has no valid out-of-plane spacing");
    row("/reinforcements/0/pile_shear_capacity", RealOrBlank,
        "Reinforcement element 1 has no valid pile shear capacity");
    row("/trial_circle/r", RealOrBlank, "The project's trial circle has no valid radius");
    row("/trial_circle/n_slices", Whole, "The project's trial circle has no valid number of slices");
    row("/slip_surface/axis_x", Real, "The project's slip surface has no valid moment axis x");
    row("/slip_surface/points/1/x", RealOrBlank, "Slip surface point 2 has no valid x coordinate");
    row("/search/method", Whole, "The project's search has no valid method");
    row("/search/grid_x_inc", Whole, "The project's search has no valid grid increments");
    row("/search/n_radii", Whole, "The project's search has no valid number of radius lines");
    row("/search/grid_manual/xc_max", RealOrBlank, "The project's grid of centres has no valid largest centre x");
    row("/search/depth_manual/min_depth_y", RealOrBlank, "The project's depth range has no valid shallow end");
    row("/search/block/left/ul_x", Real, "The project's left block grid has no valid upper-left x");
    row("/search/block/right/ny", Whole, "The project's right block grid has no valid y increments");
    row("/search/optimize/segments", Whole, "The project's optimisation has no valid number of segments");
    row("/search/slopew_grid/x_inc", Whole, "The project's SLOPE/W grid has no valid x increments");
    row("/search/entry_exit/radius_inc", Whole, "The project's entry-exit search has no valid radius increments");
    row("/ui_prefs/contour_fs_min", Real, "The project has no valid smallest contour F.S.");
    row("/ui_prefs/snap_grid_size", Real, "The project has no valid snap spacing");
    row("/ui_prefs/axis_y_step", Real, "The project has no valid y axis interval");
    row("/ui_prefs/min_sliding_depth", Real, "The project has no valid minimum sliding depth");
    row("/ui_prefs/axis_font_size", Whole, "The project has no valid axis font size");
    // The mask kind leaves out the two integers beyond an int, which must be refused for an
    // ordinary count or id.
    row("/ui_prefs/view_groups_17", Mask, "The project has no valid view groups");
    row("/ui_prefs/axis_position/y", Real, "The axis position has no valid y coordinate");
    row("/text_annotations/1/x", RealOrBlank, "Text label 2 has no valid x coordinate");
    row("/arrow_annotations/0/y2", RealOrBlank, "Arrow 1 has no valid head y coordinate");
    row("/background/page", Whole, "The background drawing has no valid page");
    row("/background/dpi", Real, "The background drawing has no valid resolution");
    row("/background/points/1/u", Real, "Reference point 2 of the background drawing has no valid pixel column");
    row("/background/points/0/x", RealOrBlank, "Reference point 1 of the background drawing has no valid x coordinate");
    row("/background/placement/a22", Real, "The background drawing's placement has no valid factor a22");
}

void TestProjectJsonNumbers::everyNumberIsTakenWholeOrRefused() {
    QFETCH(std::string, pointer);
    QFETCH(int, kind);
    QFETCH(QString, refusal);
    const json::json_pointer at(pointer);
    const json rich = richProject();
    // Assigning through a pointer creates a member that is not there, so a misspelt pointer would
    // go unnoticed without this check.
    QVERIFY2(rich.contains(at), pointer.c_str());
    // The untouched sample has to be accepted first; only then does a later refusal show that the
    // changed member caused it.
    QCOMPARE(refusalOf(rich.dump()), QStringLiteral("accepted"));
    // The last part of the pointer is the key the sentence quotes: "/geometry/points/2/id" gives
    // "id".
    const std::string key = at.back();
    // A label offset is a pair: each of its numbers in turn, the pair quoted whole.
    const bool pair = key == "label_offset";

    std::vector<std::string> refused = {R"("12")", "true",       "[1]",      R"({"value": 1})",
                                        R"("")",   R"("20abc")", R"("3,5")", R"("NaN")"};
    // For the other three kinds a null must not pass as a blank.
    if (kind != RealOrBlank)
        refused.push_back("null");
    // 2.5 and -0.5 would turn into 2 and 0 if the fraction were cut off, and 1e20 does not fit
    // even a 64-bit integer.
    if (kind == Whole || kind == Mask)
        refused.insert(refused.end(), {"2.5", "-0.5", "1e20"});
    // 4294967296 is 2 to the power 32, whose low 32 bits are all 0, so a careless cast would give
    // a plausible 0. -2147483649 is one below the smallest 32-bit int.
    if (kind == Whole)
        refused.insert(refused.end(), {"4294967296", "-2147483649"});
    for (const std::string &text : refused) {
        // Copied anew for each text, so that one fault at a time is in the project.
        json project = rich;
        json value = json::parse(text);
        // The value under test stands beside a valid 2.0, so true becomes [true,2.0] and is quoted
        // in that form.
        if (pair)
            value = json::array({value, 2.0});
        project[at] = value;
        // The value is dumped again instead of quoting the text above, because the reader sees the
        // parsed value: 1e20 comes out as 1e+20. The last argument escapes non-ASCII characters.
        const QString quoted = QString::fromStdString("\"" + key + "\": " + value.dump(-1, ' ', true));
        // For the id of the third point and the value 2.5 the full sentence is: Point 3 has no
        // valid id ("id": 2.5).
        QCOMPARE(refusalOf(project.dump()), refusal + QStringLiteral(" (") + quoted + QStringLiteral(")."));
    }

    // Taken as written: a number, a whole number written with a point, and a blank where one is meant.
    std::vector<std::string> taken = {kind == Whole || kind == Mask ? "2.0" : "2.5"};
    // The counterpart of the refusal list: null is tested for every kind, either as refused or as
    // taken.
    if (kind == RealOrBlank)
        taken.push_back("null");
    for (const std::string &text : taken) {
        json project = rich;
        project[at] = pair ? json::array({json::parse(text), 2.0}) : json::parse(text);
        QCOMPARE(refusalOf(project.dump()), QStringLiteral("accepted"));
    }
}

// A number beyond the largest double never reaches the reader: the parse stops at it, and the
// sentence names where it is.
void TestProjectJsonNumbers::aNumberTooLargeForADoubleIsNamedAtItsKey_data() {
    QTest::addColumn<std::string>("pointer");
    QTest::addColumn<QString>("path");
    // The path in the sentence keeps the pointer's count from 0, so index 3 stays [3] here, unlike
    // the "Point 4" of the other sentences.
    QTest::newRow("a point's coordinate") << std::string("/geometry/points/3/y") << "geometry.points[3].y";
    QTest::newRow("a region's unit weight")
        << std::string("/geometry/regions/2/unit_weight") << "geometry.regions[2].unit_weight";
    QTest::newRow("a reinforcement's capacity")
        << std::string("/reinforcements/0/capacity") << "reinforcements[0].capacity";
    QTest::newRow("a view preference") << std::string("/ui_prefs/contour_interval") << "ui_prefs.contour_interval";
    QTest::newRow("a reference point") << std::string("/background/points/2/v") << "background.points[2].v";
}

void TestProjectJsonNumbers::aNumberTooLargeForADoubleIsNamedAtItsKey() {
    QFETCH(std::string, pointer);
    QFETCH(QString, path);
    json project = richProject();
    // A marker that is easy to find in the text. The large number cannot be set in the tree, since
    // 1e400 has no finite double and the library dumps a non-finite number as null.
    project[json::json_pointer(pointer)] = 123456.789;
    std::string text = project.dump();
    const std::size_t at = text.find("123456.789");
    QVERIFY(at != std::string::npos);
    // A positive exponent form, a negative one, and a plain decimal of 401 digits before the
    // point, which is too large without any exponent.
    for (const std::string &large :
         {std::string("1e400"), std::string("-2.5e309"), "1" + std::string(400, '0') + ".5"}) {
        // The marker's position is valid only in the unchanged text, so each number goes into a
        // new copy.
        std::string written = text;
        // 10 is the length of "123456.789"; changing the marker means changing this count too.
        written.replace(at, 10, large);
        // The number is quoted as the file spells it, all 401 digits of the last one included,
        // because no double exists that could be printed in its place.
        QCOMPARE(refusalOf(written), QStringLiteral("The project text holds a number too large to read: ") + path +
                                         QStringLiteral(" is ") + QString::fromStdString(large) +
                                         QStringLiteral(", beyond the largest number a double holds (about 1.8e308)."));
    }
}

// The members the document adds to a project: the open case and each case's stored F.S.
void TestProjectJsonNumbers::documentMembersAreTakenWholeOrRefused() {
    json document = richProject();
    // Two empty cases are enough for an accepted document, so a case without a stored factor of
    // safety is no fault.
    document["cases"] = json::array({json::object(), json::object()});
    document["current_case"] = 1.0;
    QCOMPARE(refusalOf(document.dump(), true), QStringLiteral("accepted"));
    for (const char *text : {"1.5", "\"1\"", "null", "true", "1e20"}) {
        document["current_case"] = json::parse(text);
        // The refused value is quoted as dumped, so the row 1e20 expects 1e+20.
        QCOMPARE(refusalOf(document.dump(), true),
                 QStringLiteral("The project has no valid open case number (\"current_case\": %1).")
                     .arg(QString::fromStdString(document["current_case"].dump())));
    }
    // Made valid again, so that the refusal below can come only from the case.
    document["current_case"] = 0;
    document["cases"][0] = {{"critical_fs", "1.25"}, {"inputs_print", "p"}};
    QCOMPARE(refusalOf(document.dump(), true),
             QStringLiteral("Case 1 has no valid factor of safety (\"critical_fs\": \"1.25\")."));
}

QTEST_GUILESS_MAIN(TestProjectJsonNumbers)
#include "tst_projectjson_numbers.moc"
