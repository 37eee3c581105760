#pragma once

// How a run ended and what it made, as the driving screen hands it to the result overlay.
struct RunOutcome {
    // 1 out of fuel, 2 driver down, 3 end of the map reached.
    int endCode = 0;
    int mapId = 1;
    int carId = 1;
    int distance = 0;
    int coins = 0;
    // The map's and the car's best distances with this run counted.
    int mapBest = 0;
    int carBest = 0;
};
