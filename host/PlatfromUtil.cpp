#include "host/PlatfromUtil.h"
#include "host/HostCodes.h"

#include "engine/io/SettingsStore.h"
#include "engine/platform/NativeBridge.h"
#include "state/SettingsKeys.h"

#ifndef RIDGERUN_HOST_CLASS
#define RIDGERUN_HOST_CLASS "org/ridgerun/app/AppActivity"
#endif

namespace {

constexpr const char* kHostClass = RIDGERUN_HOST_CLASS;

} // namespace

bool PlatfromUtil::isAppInstalled(std::string packageName) {
    return rr::NativeBridge::get()->callStaticBoolean(kHostClass, "isAppInstalled", "(Ljava/lang/String;)Z",
                                                      {std::move(packageName)});
}

void PlatfromUtil::umengEvent(int type, std::string id, std::string value) {
    rr::NativeBridge::get()->callStaticVoid(kHostClass, "umengEvent",
                                            "(ILjava/lang/String;Ljava/lang/String;)V",
                                            {type, std::move(id), std::move(value)});
}

void PlatfromUtil::goAppStore(int code, std::string packageName) {
    rr::NativeBridge::get()->callStaticVoid(kHostClass, "goAppStore", "(ILjava/lang/String;)V",
                                            {code, packageName});
    if (code == kStoreCodePromotedApp) {
        umengEvent(kAnalyticsEventType, "ad", std::move(packageName));
    }
}

void PlatfromUtil::goSpecificPlatfrom(int code) {
    if (code == kRequestClearRewardFlags) {
        // A reward still pending when a scene starts is dropped without a credit; both flags in one
        // transaction, so the host never sees one cleared without the other (and it costs one sync).
        rr::SettingsStore::getInstance()->setValuesForKeys(
            {{kKeyGetReward, rr::Value(false)}, {kKeyCloseRewardAd, rr::Value(false)}});
        return;
    }
    rr::NativeBridge::get()->callStaticVoid(kHostClass, "androidPlatfrom", "(I)V", {code});
    umengEvent(kAnalyticsEventType, "type", std::to_string(code));
}
