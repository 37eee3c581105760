#pragma once

#include <string>

// The entries of the downloaded configuration files, as ReadFileUtil reads them.

// One promoted app of "ad_conf.json": featured is non-zero for a featured app.
struct AdConfStruct {
    int id;
    int featured;
};

// One store identity of "game_url.json".
struct HttpUrlStruct {
    int id;
    std::string packageName;
};
