/*
 * Keeps the one settings object of the process, built at the first call and shared by reference.
 */
#include "frame/GameConfig.h"

GameConfig& gameConfig() {
    static GameConfig config;
    return config;
}
