#pragma once

#include "engine/input/KeyCode.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Widget.h"

#include <functional>
#include <string>

namespace rr::ui {
class Button;
class Text;
} // namespace rr::ui

// The base layer of every screen and overlay: loads the screen's layout and fits its menu panel to the
// visible area, shows and refreshes the coin total, drives the sound switch, and credits a rewarded
// video that the host reports through the settings store.
class BaseScene : public rr::Layer {
public:
    BaseScene();

    bool init() override;
    // Loads the layout at path and wires "Panel_Coin" / "Text_Coin" and "Button_Sound" of its
    // "Panel_Menu". A layout that cannot be loaded, or that lacks "Panel_Menu", logs a line and leaves an
    // empty screen: false, and the layer stays usable.
    bool initWithFile(const std::string& path);

    // Touch handler of the sound button: on a tap, switches the sound off or on.
    void soundCallBack(rr::Ref* sender, rr::ui::Widget::TouchEventType type);
    // The once-a-second poll: credits a finished rewarded video, then refreshes the coin label.
    void updateCoin(float dt);
    // The cross-promotion panel (built in BaseScene_ads.cpp).
    void addOwnAds();
    // Places the menu panel and the promotion row against the new visible area, as if built there.
    void onVisibleAreaChanged() override;

protected:
    ~BaseScene() override;

    // A new scene whose single child is a new T set up by its init; when init fails the layer is
    // dropped and the scene stays empty. What every screen's createScene does.
    template <class T> static rr::RefPtr<rr::Scene> createSceneWithLayer() {
        rr::RefPtr<rr::Scene> scene = rr::Scene::create();
        rr::RefPtr<T> layer(new T());
        if (scene && layer->init()) {
            scene->addChild(layer);
        }
        return scene;
    }
    // Hands this layer's key releases to the handler (scene-graph priority).
    void listenForKeyReleases(std::function<void(rr::KeyCode, rr::Event*)> handler);

    rr::Size m_visibleSize;
    rr::Size m_winSize;
    rr::Node* m_pRootNode;          // child of this layer
    rr::Node* m_pMenuPanel;         // owned by the layout
    rr::ui::Button* m_pSoundButton; // owned by the layout; may be null
    rr::ui::Text* m_pTotalCoinText; // owned by the layout; may be null

private:
    void fitMenuPanel();
    void fitBackgrounds();
    void placeOwnAds();
    void showTotalCoins();
    void creditRewardIfFinished();
};
