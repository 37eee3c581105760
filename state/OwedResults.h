#pragma once

#include <map>
#include <string>

// Run results that the settings store did not take (a full disk): owed to the player until a later
// transaction carries them. Progress keeps them in the process and, when there is room, in a pending
// record beside the store, so that a later start pays them too.
//
// The record is a small text file, one "name value" pair a line:
//   id 5f0c3a9e1b2d4c67        names this record; the transaction that pays it stores the id
//   coins 4305                 coins owed (the sum of the runs')
//   games 1                    results owed to the game count
//   best map1 1180             a best distance owed to a map or car record (the largest run's)
// A start that finds a record whose id the store already holds removes it: it was paid before the file
// could be removed, and is never paid twice.
struct OwedResults {
    int coins = 0;
    int games = 0;
    // Record key ("map1", "car2") to the best distance owed to it.
    std::map<std::string, int> bests;
    // The id of the pending record on disk that these results include; empty when none was written.
    std::string recordId;

    bool empty() const { return coins == 0 && games == 0 && bests.empty(); }
    // Adds one run's results; the bests keep the larger distance.
    void addRun(int runCoins, const std::string& mapKey, int mapBest, const std::string& carKey, int carBest);

    // The record's text with a new id (set as recordId only once the file is written).
    std::string recordText(const std::string& id) const;
    // Reads a record's text; false for a text that is no record (it is then left alone).
    static bool parseRecord(const std::string& text, OwedResults& out);
    // A fresh id for the next record.
    static std::string newRecordId();
};
