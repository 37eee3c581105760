/*
 * Builds physics property lists as text, writes them where the game looks for them, loads them
 * through the BodyShapeCache singleton and inspects the fixtures that arrive on Box2D bodies. The
 * text helpers nest: points go into a polygon fixture, fixtures into a body, bodies into a file.
 * Good shapes are checked in metres, at 32 file units to the metre. Bad ones go through
 * expectRejected, which wants the damaged shape refused as a whole while its neighbour still
 * loads. As the cache is shared by all tests, it is emptied after each one.
 */
#include "game/BodyShapeCache.h"
#include "support/ContentDirFixture.h"
#include "support/LogCapture.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

using rr::test::ContentDirFixture;

namespace {

// Writes each point as "{x,y}" with the six decimals of std::to_string, so (-32, 32) becomes
// {-32.000000,32.000000}. An empty list gives an empty array.
std::string pointList(const std::vector<std::pair<float, float>>& points) {
    std::string text = "<array>";
    for (const auto& [x, y] : points) {
        text += "<string>{" + std::to_string(x) + "," + std::to_string(y) + "}</string>";
    }
    return text + "</array>";
}

// Apart from the density the material is fixed, and the fixture test expects these very values.
// Mask 65533 is every one of the 16 bits except category 2, the fixture's own, so two fixtures
// with this filter do not collide; the shared negative group says the same. withMaterial searches
// this text, so keep each real directly behind its key.
std::string polygonFixture(const std::vector<std::pair<float, float>>& points, float density = 2) {
    return "<dict><key>density</key><real>" + std::to_string(density) +
           "</real><key>friction</key><real>0.5</real><key>restitution</key><real>0.1</real>"
           "<key>filter_categoryBits</key><integer>2</integer><key>filter_maskBits</key><integer>65533</"
           "integer>"
           "<key>filter_groupIndex</key><integer>-1</integer><key>isSensor</key><false/>"
           "<key>polygons</key><array>" +
           pointList(points) + "</array></dict>";
}

// The fixtures argument is plain concatenated dicts, which is why callers can join several with +.
std::string body(const std::string& anchor, const std::string& fixtures) {
    return "<dict><key>anchorpoint</key><string>" + anchor + "</string><key>fixtures</key><array>" +
           fixtures + "</array></dict>";
}

std::string shapeFile(const std::vector<std::pair<std::string, std::string>>& bodies) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>bodies</key><dict>";
    for (const auto& [name, content] : bodies) {
        text += "<key>" + name + "</key>" + content;
    }
    return text + "</dict><key>metadata</key><dict><key>format</key><integer>1</integer>"
                  "<key>ptm_ratio</key><real>32</real></dict></dict></plist>";
}

// Counter-clockwise, and 2 m on a side at 32 units per metre: the corners lie at -1 and 1 and the
// area is 4 square metres.
const std::vector<std::pair<float, float>> kSquare = {{-32, -32}, {32, -32}, {32, 32}, {-32, 32}};

class BodyShapeCacheTest : public ContentDirFixture {
protected:
    // The shapes go before the base class tears down its part; left in the singleton, they would
    // be found by the next test.
    void TearDown() override {
        BodyShapeCache::getInstance()->removeAllShapes();
        ContentDirFixture::TearDown();
    }
    // Dynamic, because Box2D gives a static body no mass and the fixture test checks the mass. The
    // world owns the body, so nobody deletes it.
    b2Body* dynamicBody() {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        return m_world.CreateBody(&def);
    }
    // A file whose driver_head holds `fixture` and then a good square: driver_head is refused by name, by
    // the reader and by addFixturesToBody, and driver_body beside it loads.
    void expectRejected(const std::string& fixture) {
        writeContent("physics/physics.plist",
                     shapeFile({{"driver_head", body("{0.5,0.5}", fixture + polygonFixture(kSquare))},
                                {"driver_body", body("{0.5,0.5}", polygonFixture(kSquare))}}));
        rr::test::LogCapture log;
        BodyShapeCache* cache = BodyShapeCache::getInstance();
        EXPECT_TRUE(cache->addShapesWithFile("physics/physics.plist"));
        EXPECT_FALSE(cache->hasShape("driver_head"));
        EXPECT_TRUE(cache->hasShape("driver_body"));
        EXPECT_TRUE(log.contains("shape driver_head"));
        b2Body* b = dynamicBody();
        EXPECT_FALSE(cache->addFixturesToBody(b, "driver_head"));
        // Refusal is all or nothing: not even the good square that follows the bad fixture may
        // reach the body.
        EXPECT_EQ(b->GetFixtureList(), nullptr);
    }
    b2World m_world{b2Vec2(0, -10)};
};

TEST_F(BodyShapeCacheTest, AddsPolygonAndCircleFixturesInMetres) {
    // This fixture has no filter keys and no isSensor, and gives y as an integer where x is a
    // real, so the loader has to cope with both.
    const std::string circle =
        "<dict><key>density</key><real>1</real><key>friction</key><real>0.3</real>"
        "<key>restitution</key><real>0</real><key>circle</key><dict><key>radius</key><real>16</real>"
        "<key>x</key><real>32</real><key>y</key><integer>64</integer></dict></dict>";
    writeContent("physics/physics.plist",
                 shapeFile({{"box2d_car1", body("{0.25,0.75}", polygonFixture(kSquare) + circle)}}));
    BodyShapeCache* cache = BodyShapeCache::getInstance();
    ASSERT_TRUE(cache->addShapesWithFile("physics/physics.plist"));
    EXPECT_EQ(cache->anchorPointForShape("box2d_car1"), rr::Vec2(0.25f, 0.75f));

    b2Body* b = dynamicBody();
    ASSERT_TRUE(cache->addFixturesToBody(b, "box2d_car1"));
    int polygons = 0, circles = 0;
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
        // Box2D puts new fixtures at the head of the list, so they are told apart by type and not
        // by position.
        if (f->GetType() == b2Shape::e_polygon) {
            ++polygons;
            const b2PolygonShape* p = static_cast<const b2PolygonShape*>(f->GetShape());
            EXPECT_EQ(p->m_count, 4);
            // Box2D may begin the polygon at another corner than the file does. Only the size of x
            // is compared, which is 32 / 32 = 1 at all four corners.
            EXPECT_FLOAT_EQ(std::fabs(p->m_vertices[0].x), 1.0f);
            EXPECT_FLOAT_EQ(f->GetDensity(), 2.0f);
            EXPECT_FLOAT_EQ(f->GetFriction(), 0.5f);
            EXPECT_FLOAT_EQ(f->GetRestitution(), 0.1f);
            EXPECT_EQ(f->GetFilterData().categoryBits, 2);
            EXPECT_EQ(f->GetFilterData().maskBits, 65533);
            EXPECT_EQ(f->GetFilterData().groupIndex, -1);
        } else {
            ++circles;
            const b2CircleShape* c = static_cast<const b2CircleShape*>(f->GetShape());
            // Radius 16 / 32 = 0.5, centre (32, 64) / 32 = (1, 2).
            EXPECT_FLOAT_EQ(c->m_radius, 0.5f);
            EXPECT_FLOAT_EQ(c->m_p.x, 1.0f);
            EXPECT_FLOAT_EQ(c->m_p.y, 2.0f);
        }
    }
    EXPECT_EQ(polygons, 1);
    EXPECT_EQ(circles, 1);
    // Density 2 over 4 m^2 plus the circle.
    EXPECT_NEAR(b->GetMass(), 8.0f + b2_pi * 0.25f, 1e-3f);
}

struct BadPolygonCase {
    // Becomes the end of the test's name, where GoogleTest takes only letters, digits and
    // underscores.
    const char* label;
    std::vector<std::pair<float, float>> points;
};

class BadPolygonTest : public BodyShapeCacheTest, public testing::WithParamInterface<BadPolygonCase> {};

TEST_P(BadPolygonTest, RejectsTheShapeByNameAndKeepsTheOthers) {
    expectRejected(polygonFixture(GetParam().points));
}

// Nine vertices are one more than Box2D's limit of eight. In nearly_coincident, (20, 0) and
// (20.05, 0.05) lie about 0.07 units or 0.0022 m apart, less than the 0.0025 m within which Box2D
// merges points. The star of winds_twice turns the same way at every corner, so a check of the
// corner turns alone would pass it; it is wrong because it goes round twice.
INSTANTIATE_TEST_SUITE_P(
    Polygons, BadPolygonTest,
    testing::Values(
        BadPolygonCase{
            "nine_vertices",
            {{0, -40}, {28, -28}, {40, 0}, {28, 28}, {0, 40}, {-28, 28}, {-40, 0}, {-28, -28}, {-10, -38}}},
        BadPolygonCase{"two_vertices", {{0, 0}, {10, 0}}},
        BadPolygonCase{"collinear_all", {{0, 0}, {10, 0}, {20, 0}}},
        BadPolygonCase{"collinear_on_edge", {{0, 0}, {10, 0}, {20, 0}, {20, 20}, {0, 20}}},
        BadPolygonCase{"nearly_coincident", {{0, 0}, {20, 0}, {20.05f, 0.05f}, {20, 20}, {0, 20}}},
        BadPolygonCase{"concave", {{0, 0}, {40, 0}, {40, 40}, {20, 10}, {0, 40}}},
        BadPolygonCase{"self_crossing", {{0, 0}, {40, 40}, {40, 0}, {0, 40}}},
        BadPolygonCase{"winds_twice", {{0, 40}, {24, -32}, {-38, 12}, {38, 12}, {-24, -32}}},
        BadPolygonCase{"sliver", {{0, 0}, {0.2f, 0}, {0.1f, 0.2f}}}),
    [](const testing::TestParamInfo<BadPolygonCase>& info) { return std::string(info.param.label); });

// Fixtures that Box2D would abort on, or turn into NaN contacts, though every polygon in them is good.
struct BadFixtureCase {
    const char* label;
    // The whole fixture dict as text, so that a case can spoil the material as well as the points.
    std::string fixture;
};

class BadFixtureTest : public BodyShapeCacheTest, public testing::WithParamInterface<BadFixtureCase> {};

TEST_P(BadFixtureTest, RejectsTheShapeByNameAndKeepsTheOthers) {
    expectRejected(GetParam().fixture);
}

// Swaps the text between the key's opening real tag and the next closing one:
// withMaterial("friction", "-0.5") turns 0.5 into -0.5 and leaves the rest alone. The key must be
// density, friction or restitution, the ones polygonFixture writes as reals.
std::string withMaterial(const char* key, const char* value) {
    std::string fixture = polygonFixture(kSquare);
    const std::string from = std::string("<key>") + key + "</key><real>";
    const size_t at = fixture.find(from) + from.size();
    return fixture.replace(at, fixture.find("</real>", at) - at, value);
}

// 1e39 is above the largest float, about 3.4e38, so it becomes infinity once it is narrowed to
// one.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, BadFixtureTest,
    testing::Values(BadFixtureCase{"negative_density", polygonFixture(kSquare, -1)},
                    BadFixtureCase{"negative_friction", withMaterial("friction", "-0.5")},
                    BadFixtureCase{"infinite_restitution", withMaterial("restitution", "1e39")},
                    // 100 km out, a metre square: its inertia about its centre cancels to nothing in
                    // float, which Box2D aborts on; the good square after it comes too late.
                    BadFixtureCase{
                        "far_off_square",
                        polygonFixture({{3.2e6f, 0}, {3.2e6f + 32, 0}, {3.2e6f + 32, 32}, {3.2e6f, 32}})}),
    [](const testing::TestParamInfo<BadFixtureCase>& info) { return std::string(info.param.label); });

TEST_F(BodyShapeCacheTest, AcceptsEitherWindingAndEightVertices) {
    // The same eight points that begin the nine_vertices case, so there the ninth alone makes the
    // difference.
    const std::vector<std::pair<float, float>> octagon = {{0, -40}, {28, -28}, {40, 0},  {28, 28},
                                                          {0, 40},  {-28, 28}, {-40, 0}, {-28, -28}};
    std::vector<std::pair<float, float>> clockwise(kSquare.rbegin(), kSquare.rend());
    writeContent("physics/physics.plist", shapeFile({{"a", body("{0.5,0.5}", polygonFixture(octagon))},
                                                     {"b", body("{0.5,0.5}", polygonFixture(clockwise))}}));
    BodyShapeCache* cache = BodyShapeCache::getInstance();
    ASSERT_TRUE(cache->addShapesWithFile("physics/physics.plist"));
    b2Body* b = dynamicBody();
    EXPECT_TRUE(cache->addFixturesToBody(b, "a"));
    EXPECT_TRUE(cache->addFixturesToBody(b, "b"));
}

TEST_F(BodyShapeCacheTest, UnknownShapeAndMissingFileAreLogged) {
    rr::test::LogCapture log;
    BodyShapeCache* cache = BodyShapeCache::getInstance();
    EXPECT_FALSE(cache->addShapesWithFile("physics/physics.plist"));
    // An unknown name gives the middle of the sprite, not zero, so a caller gets a usable anchor
    // even without a shape.
    EXPECT_EQ(cache->anchorPointForShape("box2d_car9"), rr::Vec2(0.5f, 0.5f));
    EXPECT_FALSE(cache->addFixturesToBody(dynamicBody(), "box2d_car9"));
    EXPECT_TRUE(log.contains("box2d_car9"));
}

} // namespace
