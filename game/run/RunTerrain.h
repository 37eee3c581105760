#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Random.h"
#include "game/run/HillCurve.h"
#include "game/run/RunNotice.h"

#include <box2d/b2_math.h>

#include <cstdint>
#include <utility>
#include <vector>

class b2Body;
class b2Fixture;
class b2World;

// Pixels per metre of the driving game.
constexpr float kPixelsPerMetre = 32.0f;

// A coin or canister on the road: where it stands and the box the car must meet to take it (layer pixels).
struct PickUp {
    float x = 0;
    float y = 0;
    rr::Rect box;
};

// The road of a run as the simulation has it: the map's key points, the window of them around the car,
// the static ground body of edges 8 px below the window's curve, and the coins and canisters laid ahead
// of the car from the run's own random stream. The window moves with the car's x after every physics
// step; its width comes from the visible width, so the ground a run drives on is the one the screen
// shows. Positions are layer pixels; nothing here draws.
class RunTerrain {
public:
    using PickUpList = std::vector<PickUp>;
    // One edge of the ground body, in metres, with its fixture.
    struct GroundEdge {
        b2Vec2 v1;
        b2Vec2 v2;
        b2Fixture* fixture;
    };
    // The pictures' sizes of the coin kinds and the canister (layer pixels); an empty size is a picture
    // that is missing, and its pick-ups are not laid.
    struct PickUpSizes {
        rr::Size coin[4];
        rr::Size canister;
    };
    struct Setup {
        b2World* world = nullptr; // not owned; must outlive the terrain
        HillCurve::KeyPoints keyPoints;
        int mapId = 1;
        uint64_t pickUpSeed = 0; // the random stream's state the pick-ups are drawn from
        PickUpSizes sizes;
        float visibleWidth = 960;
        float scale = 1;
    };

    // Builds the first window (terrain x 0 at the screen's eighth) with its ground and first coins.
    // Pick-ups laid are told to `notices` when set.
    void init(const Setup& setup, std::vector<RunNotice>* notices);
    // Moves the window to terrain x offsetMetres * 32 (the car's x less the lag), with the visible width
    // and the layer's scale; rebuilds the ground and lays pick-ups when the window changed.
    void follow(float offsetMetres, float visibleWidth, float scale);
    void setNotices(std::vector<RunNotice>* notices) { m_pNotices = notices; }

    // Pick-ups still on the road, by list (coin kinds 1..4, then canisters), each in order of x.
    PickUpList& pickUps(int list) { return m_pickUps[list]; }
    const PickUpList& pickUps(int list) const { return m_pickUps[list]; }
    // The index range [first, last) of `list` whose boxes may reach into terrain x [minX, maxX]; every
    // pick-up whose box does is in it.
    std::pair<size_t, size_t> pickUpsNear(const PickUpList& list, float minX, float maxX) const;
    // The farthest any laid pick-up's box reaches from its x.
    float pickUpReach() const { return m_fPickUpReach; }
    void removePickUp(int list, size_t index);
    // Lays a pick-up of `list` at (x, y), in order of x, told like every other (tests and tools place one
    // where they want it).
    void placePickUp(int list, float x, float y);

    int getOffsetX() const { return m_iOffsetX; }
    int getFromKeyPointIndex() const { return m_iFromKeyPointI; }
    int getToKeyPointIndex() const { return m_iToKeyPointI; }
    int getHillSegmentWidth() const { return m_iHillSegmentWidth; }
    int getBorderVertexCount() const { return m_nBorderVertices; }
    const rr::Vec2* getBorderVertices() const { return m_borderVertices; }
    float getLastGasX() const { return m_fLastGasX; }
    float getLastCoinX() const { return m_fLastCoinX; }
    b2Body* getGroundBody() const { return m_pGroundBody; }
    const HillCurve::KeyPoints& getHillKeyPoints() const { return m_vecHillKeyPoints; }
    uint64_t getRandomSeed() const { return m_uRandomSeed; }
    // Number of rebuilds so far (an unchanged window does not count).
    int getRebuildCount() const { return m_nRebuilds; }

private:
    void updateWindow(float visibleWidth, float scale);
    void rebuild();
    void buildBorder();
    void resetBox2DBody();
    int collectGroundEdges(GroundEdge* edges) const;
    void placePickUps();
    void addGasStation();
    void addCoins();
    void reservePickUps();

    b2World* m_pWorld = nullptr;
    std::vector<RunNotice>* m_pNotices = nullptr;
    PickUpSizes m_sizes;
    int m_iMapId = 1;
    rr::RandomStream m_random;
    uint64_t m_uRandomSeed = 0;
    b2Body* m_pGroundBody = nullptr;
    int m_iOffsetX = 0;
    int m_iFromKeyPointI = 0;
    int m_iToKeyPointI = 0;
    int m_nBorderVertices = 0;
    int m_iHillSegmentWidth = 10;
    int m_iPrevFromKeyPointI = -1;
    int m_iPrevToKeyPointI = -1;
    int m_nRebuilds = 0;
    float m_fLastGasX = 0;
    float m_fLastCoinX = 0;
    float m_fPickUpReach = 0;
    PickUpList m_pickUps[kPickUpListCount];
    HillCurve::KeyPoints m_vecHillKeyPoints;
    // How many key points from the first run left to right without a step back.
    int m_nSortedKeyPoints = 0;
    rr::Vec2 m_borderVertices[kMaxHillVertices];
    // The ground body's edges in order along the road, and room to work out the next set.
    GroundEdge m_groundEdges[kMaxHillVertices];
    GroundEdge m_nextGroundEdges[kMaxHillVertices];
    int m_nGroundEdges = 0;
};
