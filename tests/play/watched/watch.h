// What the watching backend found, and where it jumps when the keys run out.
#ifndef KQM_TEST_WATCH_H
#define KQM_TEST_WATCH_H

#include <csetjmp>
#include <string>

struct WatchReport {
    long checks = 0;            // keys handed out, each after a look at the world
    long failures = 0;
    std::string first;          // the first broken invariant, with its key number
};

extern WatchReport watch_report;
extern jmp_buf *watch_end;

#endif
