#pragma once

#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/run/RunTerrain.h"

#include <memory>
#include <utility>
#include <vector>

class b2Body;
class b2World;

// The picture of a run's road (RunTerrain): the window of key points drawn as a deep ground strip and a
// thin surface strip along the hill curve, and a sprite for every coin and canister the terrain laid.
// Everything that scrolls with the road (car, driver, stations, pick-ups) is a child of this layer.
// Positions are layer pixels. A layer made with a world has a terrain of its own (tests, tools); the
// driving screen's layer shows the run's.
class MapLayer : public rr::Layer {
public:
    using SpriteList = std::vector<rr::RefPtr<rr::Sprite>>;

    // A layer with a terrain of its own in `world` (map DataUtil::iCurrentMapId, pick-ups from the
    // process's random source, sizes from the loaded sprite frames); null when the base initialisation
    // fails. The world is not owned and must outlive the layer.
    static rr::RefPtr<MapLayer> createLayerWithWorld(b2World* world);
    // A layer showing `terrain`, which must outlive it; its pick-ups so far get their sprites now, the
    // later ones through showPickUpNotice.
    static rr::RefPtr<MapLayer> createLayerWithTerrain(RunTerrain& terrain);
    // The coin and canister pictures' sizes, as the loaded sprite frames have them.
    static RunTerrain::PickUpSizes pickUpSizesOfFrames();

    // v: (car body x - 6, car body y) in metres. An own terrain follows the car first; then the layer
    // scrolls so that terrain x = the terrain's offset sits one eighth of the visible width from the visible
    // area's left edge (never right of its start, where terrain x = 0 meets that edge), and the picture
    // follows the terrain's window.
    void setOffsetX(const rr::Vec2& v);
    // Redraws the strips when the terrain's window changed since the last call, and lets the pick-ups near
    // it be children; does nothing for an unchanged window.
    void resetHillVertices();
    void fitGroundFloor();
    // Mirrors a pick-up notice of the terrain (laid, taken or removed) in the sprite lists; returns the
    // sprite taken or removed (still a child; the caller animates or removes it), else null.
    rr::Sprite* showPickUpNotice(const RunNotice& notice);

    // Pick-ups still on the road, by coin kind 1..4 and canisters, each list in order of x; the game
    // removes picked items. Only the pick-ups near the window of the road are children of the layer, so
    // neither drawing nor the pick-up test grows with the pick-ups passed or still far ahead.
    SpriteList& getCoin1Array() { return m_pCoin1Array; }
    SpriteList& getCoin2Array() { return m_pCoin2Array; }
    SpriteList& getCoin3Array() { return m_pCoin3Array; }
    SpriteList& getCoin4Array() { return m_pCoin4Array; }
    SpriteList& getGasArray() { return m_pGasArray; }
    SpriteList& spritesOfList(int list);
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

    // Read access for the game, tests and tools; the road's own figures are the terrain's.
    RunTerrain& terrain() const { return *m_pTerrain; }
    int getOffsetX() const { return m_pTerrain->getOffsetX(); }
    int getFromKeyPointIndex() const { return m_pTerrain->getFromKeyPointIndex(); }
    int getToKeyPointIndex() const { return m_pTerrain->getToKeyPointIndex(); }
    int getHillSegmentWidth() const { return m_pTerrain->getHillSegmentWidth(); }
    int getHillVertexCount() const { return m_nHillVertices; }
    int getBorderVertexCount() const { return m_pTerrain->getBorderVertexCount(); }
    const rr::Vec2* getBorderVertices() const { return m_pTerrain->getBorderVertices(); }
    const rr::Vec2* getHillVertices() const { return m_hillVertices; }
    const rr::Vec2* getHillTexCoords() const { return m_hillTexCoords; }
    const rr::Vec2* getSurfaceVertices() const { return m_surfaceVertices; }
    const rr::Vec2* getSurfaceTexCoords() const { return m_surfaceTexCoords; }
    float getLastGasX() const { return m_pTerrain->getLastGasX(); }
    float getLastCoinX() const { return m_pTerrain->getLastCoinX(); }
    b2Body* getGroundBody() const { return m_pTerrain->getGroundBody(); }
    const std::vector<std::pair<int, int>>& getHillKeyPoints() const {
        return m_pTerrain->getHillKeyPoints();
    }
    // The state the run's pick-up stream started from (a recording keeps it to lay the same coins).
    uint64_t getRandomSeed() const { return m_pTerrain->getRandomSeed(); }
    // Number of rebuilds so far (an unchanged window does not count).
    int getRebuildCount() const { return m_pTerrain->getRebuildCount(); }

protected:
    MapLayer() = default;
    ~MapLayer() override;

private:
    bool initWithTerrain(RunTerrain* terrain);
    void buildCurve();
    void appendStripPoint(const rr::Vec2& pt);
    // The pick-up notices an own terrain gave, mirrored.
    void showOwnNotices();
    // Makes the pick-ups within reach of the window (and of the screen) children and the rest not.
    void attachPickUpsNearWindow();
    bool isNearWindow(float x) const { return x >= m_fAttachedFromX && x <= m_fAttachedToX; }
    // Sprites made as the run starts, as many as the map's pick-ups can need, and the room to hold them,
    // so that laying pick-ups while driving allocates nothing.
    void preparePickUpSprites();
    // Fills the ground's draw strip for this frame (block under the span, columns above); returns its count.
    int layGroundDrawStrip(const GroundSpan& span);
    // A new sprite showing `frameName`, from those made ahead while they last; an empty one (with a log
    // line) when the frame does not exist.
    rr::RefPtr<rr::Sprite> newPickUpSprite(const std::string& frameName);

    rr::RefPtr<rr::Sprite> m_pSurface;
    rr::RefPtr<rr::Sprite> m_pGround;
    rr::CustomCommand m_drawCommand;
    rr::TexturedPositionShader* m_pShader = nullptr;
    RunTerrain* m_pTerrain = nullptr;
    // A layer made with a world: its terrain and the notices it gives.
    std::unique_ptr<RunTerrain> m_ownTerrain;
    std::vector<RunNotice> m_ownNotices;
    int m_nShownRebuilds = -1;
    int m_nHillVertices = 0;
    // The strips' floor: the usual depth, or deeper where the visible area reaches lower.
    float m_fGroundFloorY = 0;
    SpriteList m_pCoin1Array;
    SpriteList m_pCoin2Array;
    SpriteList m_pCoin3Array;
    SpriteList m_pCoin4Array;
    SpriteList m_pGasArray;
    SpriteList m_unusedSprites;
    // The x range whose pick-ups are children.
    float m_fAttachedFromX = 0;
    float m_fAttachedToX = -1;
    rr::Vec2 m_hillVertices[kMaxHillVertices];
    rr::Vec2 m_hillTexCoords[kMaxHillVertices];
    rr::Vec2 m_surfaceVertices[kMaxHillVertices];
    rr::Vec2 m_surfaceTexCoords[kMaxHillVertices];
    // What the ground is drawn from (see layGroundDrawStrip): six block and joining vertices, then the strip.
    static constexpr int kGroundBlockVertices = 6;
    rr::Vec2 m_groundDrawVertices[kMaxHillVertices + kGroundBlockVertices];
    rr::Vec2 m_groundDrawTexCoords[kMaxHillVertices + kGroundBlockVertices];
    GroundSpan m_visibleGround;
};
