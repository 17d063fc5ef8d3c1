// The data reader and writer: paths that name the place of a value, typed reads that check the
// range, nesting limits, and text that is always valid JSON.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/data.h"

namespace {

// Turns a DataError into its text so that whole messages can be compared. With no error the fixed
// text makes the comparison fail readably; other exceptions pass through.
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const rs::DataError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(DataReader, PathsNameEveryStepAndLabels) {
    rs::DataDocument doc = rs::DataDocument::parse(
        R"({"entities": [{"components": [{"type": "Gun", "odd key": [1, "x"]}]}], "2d": {"a-b": true}})",
        "f.json");
    rs::DataReader gun = doc.root()["entities"][0]["components"][0];
    // The label follows the element in the path of this reader and of readers taken from it
    // afterwards, as "components[0] (Gun)".
    gun.label("Gun");
    // Keys that are not plain identifiers are quoted in brackets: a space here, a leading digit
    // and a dash in the next check.
    EXPECT_EQ(
        errorOf([&] { gun["odd key"][1].asInt(); }),
        R"(f.json: entities[0].components[0] (Gun)["odd key"][1]: expected an integer, got string "x")");
    EXPECT_EQ(errorOf([&] { doc.root()["2d"]["a-b"].asFloat(); }),
              R"(f.json: ["2d"]["a-b"]: expected a number, got boolean true)");
    // A missing key fails at the lookup itself, before any typed read.
    EXPECT_EQ(errorOf([&] { gun["speed"]; }), R"(f.json: entities[0].components[0] (Gun): missing "speed")");
    EXPECT_EQ(errorOf([&] { gun["odd key"][2]; }),
              R"(f.json: entities[0].components[0] (Gun)["odd key"]: the list has no element 2)");
    EXPECT_EQ(errorOf([&] { doc.root().allowKeys({"entities"}); }), R"(f.json: unknown key "2d")");
    // An error without a place gets the reader's; one that names another file keeps its own too.
    EXPECT_EQ(gun.locate(rs::DataError("no entity at \"X\"")).what(),
              std::string(R"(f.json: entities[0].components[0] (Gun): no entity at "X")"));
    EXPECT_EQ(gun.locate(rs::DataError("t.json: a: bad", "t.json")).what(),
              std::string("f.json: entities[0].components[0] (Gun): t.json: a: bad"));
}

TEST(DataReader, IntegersAndFloatsAreReadWithTheirRange) {
    rs::DataDocument doc = rs::DataDocument::parse(
        R"([3.0, 2.5, 2147483648, -2147483648, 18446744073709551615, -1, 9.2e18, 1e19, 3.4e38, 3.5e38])",
        "<n>");
    rs::DataReader n = doc.root();
    // A number written with a decimal point counts as an integer when its fraction is zero.
    EXPECT_EQ(n[0].asInt(), 3);
    EXPECT_NE(errorOf([&] { n[1].asInt(); }).find("expected an integer, got number 2.5"), std::string::npos);
    // 2147483648 is one above the largest int; the same element reads well as a 64-bit integer
    // below.
    EXPECT_NE(errorOf([&] { n[2].asInt(); }).find("expected an integer from -2147483648 to 2147483647"),
              std::string::npos);
    EXPECT_EQ(n[3].asInt(), INT32_MIN);
    EXPECT_EQ(n[2].asInt64(), 2147483648);
    EXPECT_EQ(n[4].asUInt64(), UINT64_MAX);
    EXPECT_NE(errorOf([&] { n[4].asInt64(); }).find("expected a 64-bit integer"), std::string::npos);
    EXPECT_NE(errorOf([&] { n[5].asUInt64(); }).find("expected an integer of at least 0"), std::string::npos);
    // The signed limit is about 9.223e18, so 9.2e18 fits and 1e19 does not, although both are
    // written with exponents.
    EXPECT_EQ(n[6].asInt64(), 9200000000000000000);
    EXPECT_NE(errorOf([&] { n[7].asInt64(); }).find("expected a 64-bit integer"), std::string::npos);
    // The largest float is about 3.403e38, which lies between this value and the refused 3.5e38.
    EXPECT_EQ(n[8].asFloat(), 3.4e38f);
    EXPECT_NE(errorOf([&] { n[9].asFloat(); }).find("expected a number from -3.4e38 to 3.4e38"),
              std::string::npos);
    EXPECT_NE(errorOf([&] { n[2].asInt(0, 31); }).find("from 0 to 31"), std::string::npos);
}

TEST(DataReader, DeepNestingIsRefusedWhileParsing) {
    auto nested = [](int depth) {
        // nested(3) gives "[[[]]]".
        return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
    };
    // 512 is the deepest level accepted, so this pins the limit from below.
    EXPECT_NO_THROW(rs::DataDocument::parse(nested(512), "<deep>"));
    EXPECT_EQ(errorOf([&] { rs::DataDocument::parse(nested(100000), "<deep>"); }),
              "<deep>: nested deeper than 512 levels");
    // rfind with position 0 tests for a prefix, leaving the rest of the message free. On the
    // second line the space, the 2 and the first comma fill columns 1 to 3, so the stray comma is
    // at 4.
    EXPECT_EQ(errorOf([&] {
                  rs::DataDocument::parse("{\"a\": [1,\n 2,, 3]}", "<bad>");
              }).rfind("<bad>: line 2, column 4: syntax error", 0),
              0u);
}

TEST(DataWriter, BuildsWhatTheReaderReadsBack) {
    rs::DataWriter w;
    // Both extremes need all their digits; passing through a double would round UINT64_MAX.
    w.beginObject().member("big", UINT64_MAX).member("low", INT64_MIN).member("f", 0.5f).member("yes", true);
    // After key() comes exactly one value, which may be a null or a whole list.
    w.key("none").null().key("list").beginList().value("a").value(2).endList();
    // Text that is not UTF-8 (a name typed on a broken keyboard) still makes valid JSON.
    w.member("name", std::string("\xff\xfe"));
    w.endObject();
    rs::DataDocument doc = rs::DataDocument::parse(w.text(), "<w>");
    rs::DataReader r = doc.root();
    EXPECT_EQ(r["big"].asUInt64(), UINT64_MAX);
    EXPECT_EQ(r["low"].asInt64(), INT64_MIN);
    EXPECT_EQ(r["f"].asFloat(), 0.5f);
    EXPECT_TRUE(r["yes"].asBool());
    EXPECT_TRUE(r["none"].isNull());
    EXPECT_EQ(r["list"][0].asString(), "a");
    // Each of the two invalid bytes becomes one U+FFFD, three bytes in UTF-8.
    EXPECT_EQ(r["name"].asString(), "\xEF\xBF\xBD\xEF\xBF\xBD") << "replacement characters";
    rs::DataWriter copy;
    // A reader's value can be written straight into another writer, nested elements included.
    copy.value(r["list"]);
    EXPECT_EQ(copy.text(), R"(["a",2])");
    EXPECT_EQ(errorOf([&] { copy.document("<copy>").root()[1].asString(); }),
              "<copy>: [1]: expected a string, got number 2");
}

}  // namespace
