/*
 * Sets up the driving screen and opens its pause overlay. init resets the shared counters, reads
 * the stored bests and part levels, builds the Run from them, and only then wires the HUD, adds
 * the terrain and the car's sprites, and starts effects and recording. That order matters, because
 * later steps read what earlier ones leave in the members: the fuel bar asks the run for its fuel,
 * and the car's sprites hang from the map layer. The destructor closes the recording first, then
 * lets go of the recorder and the run.
 */
#include "game/GameScene.h"

#include "engine/base/Log.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"
#include "engine/ui/Button.h"
#include "game/FuelGaugeLook.h"
#include "game/MapLayer.h"
#include "game/record/RunRecorder.h"
#include "host/HostCodes.h"
#include "host/PlatfromUtil.h"
#include "screens/ScreenTable.h"
#include "state/AudioUtil.h"
#include "state/DataUtil.h"
#include "state/DesignTables.h"
#include "state/Progress.h"
#include "state/ReadFileUtil.h"
#include "state/SettingsKeys.h"
#include "state/TextFormat.h"

#include <box2d/box2d.h>

#include <cstdio>

namespace {

constexpr const char* kTag = "GameScene";

// A null parent, an absent child and a child of another type all end in a logged error and null,
// so callers test the result and the screen works without that widget.
template <class T> T* findWidget(rr::Node* parent, const char* name) {
    rr::Node* node = parent ? parent->getChildByName(name) : nullptr;
    T* widget = dynamic_cast<T*>(node);
    if (!widget) {
        rr::Log::error(kTag, "widget %s is missing from res/GameScene.csb", name);
    }
    return widget;
}

} // namespace

rr::RefPtr<rr::Scene> GameScene::createScene() {
    rr::RefPtr<rr::Scene> scene = rr::Scene::create();
    if (rr::RefPtr<GameScene> layer = create()) {
        scene->addChild(layer);
    }
    return scene;
}

rr::RefPtr<GameScene> GameScene::create() {
    rr::RefPtr<GameScene> layer(new GameScene);
    return layer->init() ? layer : nullptr;
}

GameScene::GameScene() = default;

GameScene::~GameScene() {
    // A run left through the pause menu is kept too, while the run it reads still exists.
    finishRecording(0);
    m_pRunRecorder.reset();
    // Everything in the world (bodies, fixtures, joints) goes with the run; the layer's sprites stay with
    // the node tree, which is torn down after this.
    m_pRun.reset();
}

bool GameScene::init() {
    if (!BaseScene::init()) {
        return false;
    }
    // Comes before showBackground and wireMenuPanel, which look up their widgets in this layout.
    initWithFile("res/GameScene.csb");
    // These statics outlast the scene, so the previous run's coins and distance would carry over
    // into this one.
    DataUtil::iCurrentCoins = 0;
    DataUtil::iCurrentDistance = 0;
    DataUtil::bIsGameStart = false;
    const rr::ValueVector mapRecord =
        ReadFileUtil::getValueVectorByKey(textWithNumber(kKeyMapFormat, DataUtil::iCurrentMapId));
    const rr::ValueVector carRecord =
        ReadFileUtil::getValueVectorByKey(textWithNumber(kKeyCarFormat, DataUtil::iCurrentCarId));
    // Slot 1 of both the map's and the car's record is the best distance. buildRun copies the two
    // clamped values into the run's setup, so they must be set before it.
    DataUtil::iCurrentMapBest = Progress::clampBest(ReadFileUtil::intAt(mapRecord, 1));
    DataUtil::iCurrentCarBest = Progress::clampBest(ReadFileUtil::intAt(carRecord, 1));
    // Must precede buildRun, which hands m_levels to the run.
    readCarLevels();
    // Without a run there is nothing to show: create then returns null and createScene gives an
    // empty scene.
    if (!buildRun()) {
        return false;
    }
    m_strMetre = DataUtil::getInstance()->getStringByKey("m");
    m_strBestLabel =
        DataUtil::getInstance()->getStringByKey("best") + DataUtil::getInstance()->getStringByKey("colon");
    showBackground();
    wireMenuPanel();
    prepareBlinks();
    showTaskTips();
    if (m_pMenuPanel) {
        // One above the order initMap gives the terrain layer.
        m_pMenuPanel->setLocalZOrder(2);
    }
    // The layer has to exist before initCar, or the car's sprites would be added to the scene
    // itself and not to the terrain.
    initMap();
    initCar();
    setUpEffects();
    preparePickUps();
    startRecording();
    scheduleUpdate();
    PlatfromUtil::goSpecificPlatfrom(kRequestSceneStarted);
    PlatfromUtil::goSpecificPlatfrom(kRequestClearRewardFlags);
    return true;
}

void GameScene::showBackground() {
    // A map id outside 1 to kMapCount shows the first background; id 0, for example, gives 1.
    const int shown =
        DataUtil::iCurrentMapId >= 1 && DataUtil::iCurrentMapId <= kMapCount ? DataUtil::iCurrentMapId : 1;
    // Visits each background, not just the chosen one, so that whatever the layout left visible is
    // hidden.
    for (int i = 1; i <= kMapCount; ++i) {
        const std::string name = textWithNumber("Image_Bg%d", i);
        if (rr::Node* image = findWidget<rr::Node>(m_pRootNode, name.c_str())) {
            image->setVisible(i == shown);
        }
    }
}

void GameScene::wireMenuPanel() {
    if (auto* gas = findWidget<rr::ui::Widget>(m_pMenuPanel, "Button_Gas")) {
        gas->addTouchEventListener(
            [this](rr::Ref* sender, rr::ui::Widget::TouchEventType type) { gasCallBack(sender, type); });
    }
    if (auto* brake = findWidget<rr::ui::Widget>(m_pMenuPanel, "Button_Brake")) {
        brake->addTouchEventListener(
            [this](rr::Ref* sender, rr::ui::Widget::TouchEventType type) { brakeCallBack(sender, type); });
    }
    if (auto* pause = findWidget<rr::ui::Widget>(m_pMenuPanel, "Button_Pause")) {
        pause->addTouchEventListener(
            [this](rr::Ref* sender, rr::ui::Widget::TouchEventType type) { pauseCallBack(sender, type); });
    }
    FuelGaugeLook::apply(m_pMenuPanel);
    if ((m_pFuelBar = findWidget<rr::ui::LoadingBar>(m_pMenuPanel, "LoadingBar_Fuel"))) {
        m_pFuelBar->setPercent(getFuel());
    }
    if ((m_pFuelWarning = findWidget<rr::Sprite>(m_pMenuPanel, "Sprite_FuelWarning"))) {
        m_pFuelWarning->setVisible(false);
    }
    // The cached count is set together with the text, so the two agree before the first coin.
    if ((m_pCoinText = findWidget<rr::ui::Text>(m_pMenuPanel, "Text_GameCoin"))) {
        m_pCoinText->setString("0");
        m_iShownCoins = 0;
    }
    m_pDistanceText = findWidget<rr::ui::Text>(m_pMenuPanel, "Text_Distance");
    m_pBestText = findWidget<rr::ui::Text>(m_pMenuPanel, "Text_Best");
    m_pTaskText = findWidget<rr::ui::Text>(m_pMenuPanel, "Text_Task");
    m_pRewardText = findWidget<rr::ui::Text>(m_pMenuPanel, "Text_Reward");
}

// If the layer cannot be made, m_pMapLayer stays null and init carries on; users of the pointer
// have to test it. A missing surface, ground or gate picture only leaves that piece out.
void GameScene::initMap() {
    rr::RefPtr<MapLayer> layer = MapLayer::createLayerWithTerrain(m_pRun->terrain());
    if (!layer) {
        rr::Log::error(kTag, "the terrain layer could not be created");
        return;
    }
    // A borrowed pointer: the node tree owns the layer once it has been added.
    m_pMapLayer = layer.get();
    (m_pRootNode ? m_pRootNode : static_cast<rr::Node*>(this))->addChild(layer, 1);

    // The surface strip repeats its picture along x and stretches it across the band in y; the ground
    // picture's repetition is the map layer's.
    const rr::TexParams params{rr::TextureFilter::Linear, rr::TextureFilter::Linear, rr::TextureWrap::Repeat,
                               rr::TextureWrap::ClampToEdge};
    const int map = DataUtil::iCurrentMapId;
    if (rr::RefPtr<rr::Sprite> surface = rr::Sprite::create(textWithNumber("scence/surface%d.png", map))) {
        surface->getTexture()->setTexParameters(params);
        m_pMapLayer->setSurface(surface);
    }
    if (rr::RefPtr<rr::Sprite> ground = rr::Sprite::create(textWithNumber("scence/terrain%d.png", map))) {
        m_pMapLayer->setGround(ground);
    }
    // The gates stand on their bottom edges, 50 px under the ground line (y = 100), behind the terrain.
    if (rr::RefPtr<rr::Sprite> start = rr::Sprite::createWithSpriteFrameName("station_start.png")) {
        start->setAnchorPoint({0.5f, 0.0f});
        start->setPosition(150, 50);
        m_pMapLayer->addChild(start, -3);
    }
    if (rr::RefPtr<rr::Sprite> end = rr::Sprite::createWithSpriteFrameName("station_end.png")) {
        end->setAnchorPoint({0.5f, 0.0f});
        end->setPosition(Course::endStationTerrainX(map), 50);
        m_pMapLayer->addChild(end, -3);
    }
}

// One press sends several event types; acting on ENDED alone pauses once, on release.
void GameScene::pauseCallBack(rr::Ref*, rr::ui::Widget::TouchEventType type) {
    if (type != rr::ui::Widget::TouchEventType::ENDED) {
        return;
    }
    AudioUtil::playSound("sound/button.mp3", false);
    pauseRun();
}

void GameScene::pauseRun() {
    // The first test prevents a second overlay on top of the first. isRunOver is also true when
    // there is no run, and it blocks pausing in the wait between the run's end and its result.
    if (DataUtil::bIsPaused || isRunOver()) {
        return;
    }
    AudioUtil::stopAllSound();
    DataUtil::bIsPaused = true;
    if (rr::RefPtr<rr::Node> overlay = ScreenTable::make(OverlayId::Pause)) {
        addChild(overlay, 1);
    }
}
