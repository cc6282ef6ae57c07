// The game's requests to its host application: the host's two classes, the advertising unit
// handed over before each level, and the five static methods with their signatures and the
// class the game calls each one on.
// Data only: the game, the desktop host and the tests all read it from here.
#pragma once

#include <array>

namespace host_methods {

inline constexpr const char* kHostActivityClass = "org/casefile/game/AppActivity";
inline constexpr const char* kActivityBaseClass = "org/casefile/engine/EngineActivity";
inline constexpr const char* kAdUnitId = "ca-app-pub-3940256099942544/1033173712";

inline constexpr const char* kOpenUrlSignature = "(Ljava/lang/String;)V";
inline constexpr const char* kVoidSignature = "()V";
inline constexpr const char* kShareSignature =
    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/"
    "String;)V";

struct HostMethod {
    const char* name;
    const char* signature;
    const char* classPath;  // the class the game calls it on
};

inline constexpr HostMethod kOpenUrl{"openURL", kOpenUrlSignature, kActivityBaseClass};
inline constexpr HostMethod kExitByBackKey{"exitByBackKey", kVoidSignature, kHostActivityClass};
inline constexpr HostMethod kShowBanner{"showBanner", kVoidSignature, kHostActivityClass};
inline constexpr HostMethod kHideBanner{"hideBanner", kVoidSignature, kHostActivityClass};
inline constexpr HostMethod kShare{"Share", kShareSignature, kHostActivityClass};

inline constexpr std::array<HostMethod, 5> kMethods{
    {kOpenUrl, kExitByBackKey, kShowBanner, kHideBanner, kShare}};

}  // namespace host_methods
