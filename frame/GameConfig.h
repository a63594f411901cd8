#pragma once
// Settings the program hands the game at start-up (command line or
// environment), not stored between runs.
#include <cstdint>
#include <string>

struct GameConfig {
    // Base address of the promotion server ("http://host:port"); empty: no
    // server, so every promotion request fails at once.
    std::string promoServer;
    // Address the policy window's link opens; the program gives it (an
    // option with a default). Empty: the link opens nothing.
    std::string privacyPolicyUrl;
    // Seed of every random choice of the game (which promoted apps show).
    uint32_t seed = 1;
};

GameConfig& gameConfig();
