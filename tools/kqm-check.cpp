/*
** kqm-check: the adventure's checker.  Compiles NAME.adv exactly as kqm does and
** reports, one per line, what is wrong or doubtful in it:
**
**   FILE:LINE:COLUMN: error|warning|note: TEXT
**
** The compiler's own messages come first, in words.  Run it in the adventure's
** folder, as kqm.  Exit status: 0 clean (notes allowed), 1 warnings, 2 errors;
** 2 too when the source cannot be opened.  With --pictures it lists the picture
** files the adventure can show instead (for packing it for the browser).
*/
#include "base/output.h"
#include "check/check.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

enum { PATH_SIZE = 256 };

static int run(int argc, char **argv)
{
    int pictures = argc == 3 && strcmp(argv[1], "--pictures") == 0;
    if ((argc != 2 && !pictures) || argv[argc - 1][0] == '-') {
        fprintf(stderr, "usage: kqm-check NAME\n"
                        "checks NAME.adv in the current folder; exit status 0 clean,\n"
                        "1 warnings, 2 errors\n"
                        "       kqm-check --pictures NAME\n"
                        "lists the picture files the adventure can show, one a line\n");
        return 2;
    }
    char path[PATH_SIZE];
    if (pictures) {
        if (check_load(argv[2], path, sizeof path) < 0) {
            fprintf(stderr, "kqm-check: cannot open %s\n", path);
            return CHECK_ERRORS;
        }
        char *list = shown_pictures();
        if (list) fputs(list, stdout);
        free(list);
        check_unload();
        return list ? 0 : CHECK_ERRORS;
    }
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

int main(int argc, char **argv)
{
    int status = run(argc, argv);
    return output_kept("kqm-check") ? status : CHECK_ERRORS;
}
