/*
** kqm-check: the adventure's checker.  Compiles NAME.adv exactly as kqm does and
** reports, one per line, what is wrong or doubtful in it:
**
**   FILE:LINE:COLUMN: error|warning|note: TEXT
**
** The compiler's own messages come first, in words.  Run it in the adventure's
** folder, as kqm.  Exit status: 0 clean (notes allowed), 1 warnings, 2 errors;
** 2 too when the source cannot be opened.
*/
#include "check/check.h"

#include <cstdio>
#include <cstring>

enum { PATH_SIZE = 256 };

int main(int argc, char **argv)
{
    if (argc != 2 || argv[1][0] == '-') {
        fprintf(stderr, "usage: kqm-check NAME\n"
                        "checks NAME.adv in the current folder; exit status 0 clean,\n"
                        "1 warnings, 2 errors\n");
        return 2;
    }
    char path[PATH_SIZE];
    if (check_run(argv[1], path, sizeof path) < 0) {
        printf("%s:1:1: error: cannot open the source\n", shown_bytes(path, -1));
        return CHECK_ERRORS;
    }
    int status = check_print();
    if (check_finding_count() == 0 && check_findings_lost() == 0)
        printf("%s: clean: no errors, warnings or notes\n", shown_bytes(path, -1));
    check_unload();
    return status;
}
