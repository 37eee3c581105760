#pragma once

#include "engine/base/Random.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

#include <box2d/b2_math.h>

#include <utility>
#include <vector>

class b2Body;
class b2Fixture;
class b2World;

// Capacity of each of the terrain's point arrays; they live inside the layer, so no rebuild allocates.
constexpr int kMaxHillVertices = 10000;

// Pixels per metre of the driving game.
constexpr float kPixelsPerMetre = 32.0f;

// The terrain of a run: the map's key points, the visible window of them drawn as a half-cosine hill
// curve with a deep ground strip and a thin surface strip, a static body of edges 8 px below the curve,
// and the coins and canisters placed ahead of the car. Everything that scrolls with the road (car,
// driver, stations, pick-ups) is a child of this layer. Positions are layer pixels.
class MapLayer : public rr::Layer {
public:
    using SpriteList = std::vector<rr::RefPtr<rr::Sprite>>;
    // One edge of the ground body, in metres, with its fixture.
    struct GroundEdge {
        b2Vec2 v1;
        b2Vec2 v2;
        b2Fixture* fixture;
    };

    // Null when the base initialisation fails. The world is not owned and must outlive the layer.
    static rr::RefPtr<MapLayer> createLayerWithWorld(b2World* world);
    virtual bool initWithWorld(b2World* world);

    // v: (car body x - 6, car body y) in metres, after every physics step. Scrolls the layer so that
    // terrain x = m_iOffsetX sits one eighth of the visible width from the visible area's left edge
    // (never right of its start, where terrain x = 0 meets that edge), then rebuilds if the window moved.
    void setOffsetX(const rr::Vec2& v);
    // Rebuilds curve, strips and ground body when the window of key points changed, then places
    // canisters and coins ahead; does nothing for an unchanged window.
    void resetHillVertices();
    void fitGroundFloor();
    void resetBox2DBody();
    void addCoins();
    void addGasStation();

    // Pick-ups still on the road, by coin kind 1..4 and canisters, each list in order of x; the game
    // removes picked items. Only the pick-ups near the window of the road are children of the layer, so
    // neither drawing nor the pick-up test grows with the pick-ups passed or still far ahead.
    SpriteList& getCoin1Array() { return m_pCoin1Array; }
    SpriteList& getCoin2Array() { return m_pCoin2Array; }
    SpriteList& getCoin3Array() { return m_pCoin3Array; }
    SpriteList& getCoin4Array() { return m_pCoin4Array; }
    SpriteList& getGasArray() { return m_pGasArray; }
    // Puts a pick-up on the road where it stands: into `list` in order of x (before any at the same x),
    // and a child of the layer while near the window. It must not move or change size while on the road.
    void placePickUp(SpriteList& list, rr::Sprite* sprite);
    // The index range [first, last) of `list` whose bounding boxes may reach into terrain x [minX, maxX];
    // every pick-up whose box does is in it.
    std::pair<size_t, size_t> pickUpsNear(const SpriteList& list, float minX, float maxX) const;

    // Setting the same sprite again does nothing.
    virtual rr::Sprite* getSurface() const { return m_pSurface.get(); }
    virtual void setSurface(rr::Sprite* sprite);
    virtual rr::Sprite* getGround() const { return m_pGround.get(); }
    virtual void setGround(rr::Sprite* sprite);

    void draw(rr::Renderer* renderer, const rr::AffineTransform& transform, uint32_t flags) override;
    void onDraw(const rr::AffineTransform& transform, uint32_t flags);
    // The ground strip's vertex pairs [first, last] (floor indices) that the screen shows, and the lowest of
    // their tops, in layer pixels. Empty for a turned or mirrored layer or a strip not across the screen.
    struct GroundSpan {
        int first = 0;
        int last = -1;
        float lowestTop = 0;
        bool empty() const { return last < first; }
    };
    GroundSpan visibleGroundSpan(const rr::AffineTransform& transform) const;
    // Tells the renderer what of the screen the ground will hide (see Renderer::addOccluder), from the span
    // visibleGroundSpan gives for the same transform.
    void addGroundOccluder(rr::Renderer* renderer, const rr::AffineTransform& transform,
                           const GroundSpan& span) const;

    // Read access for the game, tests and tools.
    int getOffsetX() const { return m_iOffsetX; }
    int getFromKeyPointIndex() const { return m_iFromKeyPointI; }
    int getToKeyPointIndex() const { return m_iToKeyPointI; }
    int getHillSegmentWidth() const { return m_iHillSegmentWidth; }
    int getHillVertexCount() const { return m_nHillVertices; }
    int getBorderVertexCount() const { return m_nBorderVertices; }
    const rr::Vec2* getBorderVertices() const { return m_borderVertices; }
    const rr::Vec2* getHillVertices() const { return m_hillVertices; }
    const rr::Vec2* getHillTexCoords() const { return m_hillTexCoords; }
    const rr::Vec2* getSurfaceVertices() const { return m_surfaceVertices; }
    const rr::Vec2* getSurfaceTexCoords() const { return m_surfaceTexCoords; }
    float getLastGasX() const { return m_fLastGasX; }
    float getLastCoinX() const { return m_fLastCoinX; }
    b2Body* getGroundBody() const { return m_pGroundBody; }
    const std::vector<std::pair<int, int>>& getHillKeyPoints() const { return m_vecHillKeyPoints; }
    // Number of rebuilds so far (an unchanged window does not count).
    // The state the run's pick-up stream started from (a recording keeps it to lay the same coins).
    uint64_t getRandomSeed() const { return m_uRandomSeed; }
    int getRebuildCount() const { return m_nRebuilds; }

protected:
    MapLayer() = default;
    ~MapLayer() override;

private:
    void updateWindow(float visibleWidth, float scale);
    void buildCurve();
    bool isFull() const;
    void appendStripStep(const rr::Vec2& pt0, const rr::Vec2& pt1);
    void appendStripPoint(const rr::Vec2& pt);
    void placePickUps();
    // The edges the ground body should have for the current curve (fixtures not set); returns the count.
    int collectGroundEdges(GroundEdge* edges) const;
    SpriteList* coinListOfKind(int kind);
    // Makes the pick-ups within reach of the window (and of the screen) children and the rest not.
    void attachPickUpsNearWindow();
    bool isNearWindow(float x) const { return x >= m_fAttachedFromX && x <= m_fAttachedToX; }
    // Sprites made as the run starts, as many as the map's pick-ups can need, and the room to hold them,
    // so that laying pick-ups while driving allocates nothing.
    void preparePickUpSprites();
    // Fills the ground's draw strip for this frame (block under the span, columns above); returns its count.
    int layGroundDrawStrip(const GroundSpan& span);
    // A new sprite showing `frameName`, from those made ahead while they last; null (with a log line) when
    // the frame does not exist.
    rr::RefPtr<rr::Sprite> newPickUpSprite(const std::string& frameName);

    rr::RefPtr<rr::Sprite> m_pSurface;
    rr::RefPtr<rr::Sprite> m_pGround;
    rr::CustomCommand m_drawCommand;
    rr::TexturedPositionShader* m_pShader = nullptr;
    b2World* m_pWorld = nullptr;
    rr::RandomStream m_random;
    uint64_t m_uRandomSeed = 0;
    b2Body* m_pGroundBody = nullptr;
    int m_iOffsetX = 0;
    int m_iFromKeyPointI = 0;
    int m_iToKeyPointI = 0;
    int m_nHillVertices = 0;
    int m_nBorderVertices = 0;
    int m_iHillSegmentWidth = 10;
    int m_iPrevFromKeyPointI = -1;
    int m_iPrevToKeyPointI = -1;
    float m_fLastGasX = 0;
    // The strips' floor: the usual depth, or deeper where the visible area reaches lower.
    float m_fGroundFloorY = 0;
    float m_fLastCoinX = 0;
    SpriteList m_pCoin1Array;
    SpriteList m_pCoin2Array;
    SpriteList m_pCoin3Array;
    SpriteList m_pCoin4Array;
    SpriteList m_pGasArray;
    SpriteList m_unusedSprites;
    // The farthest any placed pick-up's box reaches from its x, and the x range whose pick-ups are children.
    float m_fPickUpReach = 0;
    float m_fAttachedFromX = 0;
    float m_fAttachedToX = -1;
    std::vector<std::pair<int, int>> m_vecHillKeyPoints;
    // How many key points from the first run left to right without a step back.
    int m_nSortedKeyPoints = 0;
    rr::Vec2 m_hillVertices[kMaxHillVertices];
    rr::Vec2 m_hillTexCoords[kMaxHillVertices];
    rr::Vec2 m_surfaceVertices[kMaxHillVertices];
    rr::Vec2 m_surfaceTexCoords[kMaxHillVertices];
    rr::Vec2 m_borderVertices[kMaxHillVertices];
    // What the ground is drawn from (see layGroundDrawStrip): six block and joining vertices, then the strip.
    static constexpr int kGroundBlockVertices = 6;
    rr::Vec2 m_groundDrawVertices[kMaxHillVertices + kGroundBlockVertices];
    rr::Vec2 m_groundDrawTexCoords[kMaxHillVertices + kGroundBlockVertices];
    GroundSpan m_visibleGround;
    int m_nRebuilds = 0;
    // The ground body's edges in order along the road, and room to work out the next set.
    GroundEdge m_groundEdges[kMaxHillVertices];
    GroundEdge m_nextGroundEdges[kMaxHillVertices];
    int m_nGroundEdges = 0;
};
