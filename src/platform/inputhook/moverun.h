#pragma once

#include <cmath>
#include <cstdint>

// Moves of the pointer that follow one another, folded into one: how many,
// the first position and the pixels travelled from move to move. The last
// position is that of the record that carries the run.
struct MoveRun
{
    std::uint32_t moves = 0; // 0: the record is no move
    std::int16_t firstX = 0;
    std::int16_t firstY = 0;
    double travel = 0;

    static MoveRun single(std::int16_t x, std::int16_t y) { return {1, x, y, 0}; }

    // Appends next, which follows this run's last move at (lastX, lastY).
    void join(std::int16_t lastX, std::int16_t lastY, const MoveRun &next)
    {
        const double dx = double(next.firstX) - lastX;
        const double dy = double(next.firstY) - lastY;
        travel += std::sqrt(dx * dx + dy * dy) + next.travel;
        moves += next.moves;
    }
};
