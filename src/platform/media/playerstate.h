#pragma once

#include <QMetaType>

// The states of the media player: what its state reports carry.
enum class PlayerState : int {
    Stopped = 0,
    Playing = 1,
    Paused = 2,
};

Q_DECLARE_METATYPE(PlayerState)
