// What the look at the world before every key found.
#ifndef KQM_TEST_WATCH_H
#define KQM_TEST_WATCH_H

#include <string>

struct WatchReport {
    long checks = 0; // keys handed out, each after a look at the world
    long failures = 0;
    std::string first; // the first broken invariant, with its key number
};

extern WatchReport watch_report;

/* Looks at the world once and adds what it found to watch_report. */
void watch_world(void);

#endif
