/*
 * Checks AnimationCurve from two sides: evaluating curves built in code against hand-computed
 * values, and reading curves from JSON through readCurve. Evaluation finds the segment around t,
 * maps t to s in 0..1 and blends the two keys with their tangents; outside the keys the nearest
 * end value holds. Malformed data has to raise a DataError that tells where the fault lies.
 */
#include <gtest/gtest.h>

#include "platform/animation/curve.h"

namespace {

using rs::AnimationCurve;
using rs::Keyframe;

struct CurveCase {
    const char* what;
    AnimationCurve curve;
    float t;
    float expected;
};

// Expected values worked out by hand from the Hermite basis
// h00 = 2s^3 - 3s^2 + 1, h10 = s^3 - 2s^2 + s, h01 = -2s^3 + 3s^2, h11 = s^3 - s^2.
TEST(AnimationCurve, EvaluatesHermiteSegmentsAndHoldsTheEnds) {
    // Keys are {t, v, in, out}. Tangents are slopes per unit of t, so they are multiplied by the
    // segment's span: with span 2 and both slopes 1, the middle is 0.125*2 - 0.125*2 = 0.
    const CurveCase cases[] = {
        {"linear, a quarter in", AnimationCurve::linear(0, 0, 1, 1), 0.25f, 0.25f},
        {"linear over a longer span", AnimationCurve::linear(2, 10, 6, 30), 3.0f, 15.0f},
        {"ease in-out, midpoint", AnimationCurve::easeInOut(0, 0, 1, 1), 0.5f, 0.5f},
        {"ease in-out, a quarter in: h01(0.25)", AnimationCurve::easeInOut(0, 0, 1, 1), 0.25f, 0.15625f},
        {"out slope 2: h10(0.5)*2 + h01(0.5)", AnimationCurve({{0, 0, 0, 2}, {1, 1, 0, 0}}), 0.5f, 0.75f},
        {"in slope 2 at the end: h11(0.5)*2 + h01(0.5)", AnimationCurve({{0, 0, 0, 0}, {1, 1, 2, 0}}), 0.5f,
         0.25f},
        {"tangents scale with a span of 2", AnimationCurve({{0, 0, 0, 1}, {2, 0, 1, 0}}), 1.0f, 0.0f},
        {"span 2, out slope 1: h10(0.5)*2*1", AnimationCurve({{0, 0, 0, 1}, {2, 0, 0, 0}}), 1.0f, 0.25f},
        {"three keys, middle key exact", AnimationCurve({{0, 0, 0, 0}, {0.5f, 3, 0, 0}, {1, 1, 0, 0}}), 0.5f,
         3.0f},
        {"three keys, second segment midpoint", AnimationCurve({{0, 0, 0, 0}, {0.5f, 3, 0, 0}, {1, 1, 0, 0}}),
         0.75f, 2.0f},
        {"before the first key", AnimationCurve::linear(1, 5, 2, 7), -3.0f, 5.0f},
        {"after the last key", AnimationCurve::linear(1, 5, 2, 7), 9.0f, 7.0f},
        {"one key is a constant", AnimationCurve({{0.3f, 4, 1, 1}}), 0.9f, 4.0f},
        {"empty curve reads 0", AnimationCurve(), 0.5f, 0.0f},
        {"keys given out of order are sorted", AnimationCurve({{1, 1, 1, 1}, {0, 0, 1, 1}}), 0.5f, 0.5f},
    };
    for (const CurveCase& c : cases) EXPECT_NEAR(c.curve.evaluate(c.t), c.expected, 1e-5f) << c.what;
}

TEST(AnimationCurve, TangentModesShapeTheSegments) {
    AnimationCurve c({{0, 0}, {1, 2}, {2, 0}});
    c.setTangents("linear");
    // Linear slopes are 2 up and -2 down, so the middle of the first segment is 0.125*2 + 0.5*2 -
    // 0.125*-2 with the inner slope taken per side, which stays on the straight line.
    EXPECT_NEAR(c.evaluate(0.5f), 1.0f, 1e-5f);
    EXPECT_NEAR(c.evaluate(1.5f), 1.0f, 1e-5f);
    c.setTangents("smooth");  // the middle key's slope is (0 - 0) / 2 = 0: a rounded top
    EXPECT_FLOAT_EQ(c.keys()[1].outTangent, 0.0f);
    // With the middle slope at 0 the value here is 1 + 0.125 * the first key's out slope, so the
    // check holds only if that end slope is positive.
    EXPECT_GT(c.evaluate(0.5f), 1.0f);
    c.setTangents("flat");
    EXPECT_NEAR(c.evaluate(0.5f), 1.0f, 1e-5f);  // h01(0.5) * 2
}

TEST(AnimationCurve, ReadsSceneDataForms) {
    const char* forms[] = {
        R"([[0, 0, 1, 1], [1, 1, 1, 1]])",
        R"([{"t": 0, "v": 0, "in": 1, "out": 1}, {"time": 1, "value": 1, "in": 1, "out": 1}])",
        R"({"keys": [[0, 0], [1, 1]], "tangents": "linear"})",
    };
    // Each form describes v = t. Sampling at 0.3 matters, because flat tangents would also give
    // 0.5 at the midpoint but give 0.216 here.
    for (const char* text : forms)
        EXPECT_NEAR(rs::readCurve(rs::DataDocument::parse(text, "<curve>").root()).evaluate(0.3f), 0.3f,
                    1e-5f)
            << text;
}

TEST(AnimationCurve, BadSceneDataSaysWhere) {
    struct Bad {
        const char* json;
        const char* fragment;
    } cases[] = {
        {R"([[0, 0], [1]])", "[1]: a key is [t, v] or [t, v, in, out]"},
        {R"([[0, "x"]])", "<curve>: [0][1]: expected a number, got string \"x\""},
        {R"({"keys": [[0, 0]], "tangents": "wobbly"})", "tangents"},
        {R"([{"t": 0, "speed": 2}])", "unknown key field \"speed\""},
        {R"(3)", "expected a list of keys"},
    };
    for (const Bad& b : cases) {
        // Reaching ADD_FAILURE means nothing was thrown; an exception of another type is not
        // caught here and fails the test too.
        try {
            rs::readCurve(rs::DataDocument::parse(b.json, "<curve>").root());
            ADD_FAILURE() << b.json << " was accepted";
        } catch (const rs::DataError& e) {
            EXPECT_NE(std::string(e.what()).find(b.fragment), std::string::npos) << e.what();
        }
    }
}

}  // namespace
