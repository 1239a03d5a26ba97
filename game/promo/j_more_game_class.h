// JMoreGameClass: one promoted game as the catalogue and the big ad keep it, made from a
// MoreGameDetail of the ad configuration. Plain record.
#pragma once
#include <string>

#include "game/ads/ads_config.h"

namespace game {

struct JMoreGameClass {
    std::string marketUrl;          // opened when the game's picture is tapped
    std::string gameId;             // first part of its picture names
    std::string comId;              // carried along, not used
    std::string appExtraImageName;  // suffix of its icon's picture name

    static JMoreGameClass from(const MoreGameDetail& d) { return {d.url, d.appId, d.comId, d.extraImageName}; }
};

}  // namespace game
