// The tips the loading panels of the menu and of the level show, one picked at random.
#pragma once
#include <string>
#include <vector>

namespace game {

inline std::vector<std::string> loadingTips() {
    return {
        "Always choose fastest vehicles to complete on time",
        "Use of Seat Belt Safety Restraint Saves Lives",
        "Wearing your seat belt is legally required and for good reason",
        "Wear Your Seat Belt While Driving",
        "Upgrade your  vehicle for better performance ",
        "Rate if you like the game, Rating will help improve the game ",
        "Follow us on facebook to get new free games",
        "Subscribe to our channel for tip and trick for game play",
    };
}

}  // namespace game
