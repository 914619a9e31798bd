/*
** The adventure the explorer searches, read as kqm reads it: the source when there
** is one (compiled with the trace on, so that findings can name where a text or a
** script line is written), else the compiled file.  Also the goal, which is a
** condition line of the script language compiled by the compiler itself, the
** variables that tell states apart, and the first state when the search starts
** from a saved game.
*/
#include "explore/internal.h"

#include "advfile/advfile.h"
#include "base/files.h"
#include "base/printable.h"
#include "check/check.h"
#include "compiler/compiler.h"
#include "play/play.h"
#include "base/utf8.h"
#include "base/cp437.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Fills the global world from a source or a compiled file, then derives the fact layout, the mask
// of kept variables and the root record that states are measured against. The root is taken
// through the mask, and the mask depends on the scripts and the goal, so a new goal or keep-all
// setting rebuilds both. A first state from a saved game or a test file is stored as a difference
// from the root and so has to be set after those. It ends as one message in first_states, with its
// keys in start_keys. Other functions here write source places and text for reports.
int have_trace = 0;
Bytes first_states = {nullptr, 0, 0};
int first_states_given = 0;
/* The keys that bring the game to the first state of the search: those that
   restore the saved game it started from (the yes key and the slot's digit, when
   the file is a slot file), or those of the test file played first. */
char start_keys[1 << 16] = "";
/* The test file played first, as a kqm-test file's first line names it. */
char start_test[1024] = "";

/* Which variables a state keeps: those a condition reads, in the scripts or the
   goal, and the score while it is the goal. */
static void choose_kept_vars(int all)
{
    // Rebuilt from nothing at each call, so no mark of an earlier goal stays. The calloc leaves
    // each variable dropped until something below marks it, and the extra byte keeps the size
    // above zero when the world has no variables.
    free(var_mask);
    var_mask = static_cast<unsigned char *>(calloc(static_cast<size_t>(world.vars.count) + 1, 1));
    if (!var_mask) return;
    const ScriptList *lists[2] = {&world.events, &world.actions};
    for (const ScriptList *list : lists)
        for (int i = 0; i < list->count; i++) {
            const ScriptLine *l = &list->rows[i];
            // The slots of a KIND_DO line are not conditions, so their codes must not be read as
            // comparisons.
            if (l->kind == KIND_DO) continue;
            for (int s = 0; s < SCRIPT_SLOTS; s++) {
                // A negated test is stored as the negative code and reads its variable just the
                // same, so -COND_GT marks the variable as COND_GT does.
                int code = abs(l->op[s]);
                int v = l->arg1[s];
                if ((code == COND_EQ || code == COND_GT || code == COND_LT) && v >= 0
                    && v < world.vars.count)
                    var_mask[v] = 1;
            }
        }
    for (int s = 0; goal_set && s < SCRIPT_SLOTS; s++) {
        int code = abs(goal_line.op[s]);
        int v = goal_line.arg1[s];
        if ((code == COND_EQ || code == COND_GT || code == COND_LT) && v >= 0 && v < world.vars.count)
            var_mask[v] = 1;
    }
    // Index 0 stands for no score variable. With a goal set, the score is kept only if a condition
    // or the goal itself reads it; otherwise two states that differ in score alone have the same
    // record.
    if (!goal_set && score_var > 0) var_mask[score_var] = 1;
    for (int v = 0; all && v < world.vars.count; v++) var_mask[v] = 1;
}

// Remembered here so that a later load or a new goal, which both rebuild the mask, keep to the
// same choice.
static int all_vars_kept = 0;

// Sets record_size and root_record from the world at the start of a game, and leaves the world
// there. take_record applies var_mask, so choose_kept_vars has to run first. A difference made
// against an earlier root no longer fits after this call.
static int take_root(void)
{
    free(root_record);
    record_size = state_size();
    root_record = static_cast<unsigned char *>(malloc(record_size));
    if (!root_record) return -1;
    reset_world();
    take_record(root_record);
    return 0;
}

int explore_load(const char *name)
{
    char path[300];
    // The name is cut at its first dot, so an extension does not choose the file: "quest.kqm"
    // gives len 5, and quest.adv is still tried before quest.kqm.
    size_t len = strcspn(name, ".");
    snprintf(world.adventure_name, sizeof world.adventure_name, "%.*s", static_cast<int>(len), name);
    have_trace = 0;
    snprintf(path, sizeof path, "%.*s.adv", static_cast<int>(len), name);
    FILE *source = open_regular(path, "rb");
    if (source) {
        /* Read as kqm-check reads it: the compiler with its trace on, quietly. */
        if (pool_alloc() < 0) {
            fclose(source);
            fprintf(stderr, "kqm-explore: no memory for the text pool\n");
            return -1;
        }
        init_world();
        reset_compiler_state();
        // The trace has to be on before the source is read, or there would be no lines for
        // place_of_record and place_of_script to look up.
        trace_begin(1);
        read_source(source, path);
        fclose(source);
        check_index_build();
        have_trace = 1;
        // Compiler messages do not stop the load; the search goes on with what was compiled.
        if (compile_trace.message_count > 0)
            fprintf(stderr, "kqm-explore: the source has compiler messages (kqm-check names them); "
                            "the search plays it as kqm would\n");
    } else {
        snprintf(path, sizeof path, "%.*s.kqm", static_cast<int>(len), name);
        if (pool_alloc() < 0) {
            fprintf(stderr, "kqm-explore: no memory for the text pool\n");
            return -1;
        }
        init_world();
        if (read_compiled_file(path) != 0) {
            char shown[1300];
            printable_source_text(name, static_cast<int>(len), shown, sizeof shown);
            fprintf(stderr, "kqm-explore: cannot find file %s.adv nor file %s.kqm\n", shown, shown);
            return -1;
        }
    }
    // Written again because init_world and the reading have run since the first time; whatever
    // they left there, the name ends without its extension.
    snprintf(world.adventure_name, sizeof world.adventure_name, "%.*s", static_cast<int>(len), name);
    score_var = find_var("score");
    // Loading drops an earlier goal, so explore_set_goal has to come after the load. It is cleared
    // before the mask is chosen, so that the score is kept for the default goal.
    goal_set = 0;
    facts_layout();
    choose_kept_vars(all_vars_kept);
    return take_root();
}

void explore_unload(void)
{
    explore_free();
    facts_release();
    commands_release();
    bytes_free(&first_states);
    first_states_given = 0;
    free(root_record);
    free(var_mask);
    root_record = nullptr;
    var_mask = nullptr;
    // Only a load from source began a trace and built the index, so have_trace decides whether
    // they are ended, and it is cleared after that.
    if (have_trace) {
        check_index_free();
        trace_end();
    }
    free_world();
    pool_free();
    have_trace = 0;
}

// Needs a loaded world. The root has to be taken again because variables that were masked to 0 in
// the old one may now count, or the other way round.
void explore_keep_all_vars(int all)
{
    all_vars_kept = all;
    choose_kept_vars(all);
    take_root();
}

int explore_set_goal(const char *condition)
{
    ScriptList list = {nullptr, 0, 0};
    char text[1024];
    snprintf(text, sizeof text, "%s", condition);
    // The goal is no line of the adventure's source, so the trace is switched off while it is
    // compiled and then put back as it was.
    int was = compile_trace.on;
    compile_trace.on = 0;
    int r = compile_line_body(text, KIND_IF, &list);
    compile_trace.on = was;
    int usable = r == 0 && list.count == 1;
    int slots = 0;
    if (usable) {
        goal_line = list.rows[0];
        for (int s = 0; s < SCRIPT_SLOTS; s++) {
            int code = abs(goal_line.op[s]);
            // A blank marks an empty slot. Only filled slots are counted, and a line with none is
            // refused below, since it would test nothing.
            if (code == ' ') continue;
            slots++;
            /* Tests of the command or of chance say nothing about a state. */
            if (code == COND_VERB || code == COND_NOUN || code == COND_NOUN2 || code == COND_NOUN3
                || code == COND_ANYNOUN || code == COND_MOVE || code == COND_RANDOM || code == COND_BEGIN
                || code == COND_CONTINUED)
                usable = 0;
        }
    }
    free(list.rows);
    if (!usable || slots == 0) return -1;
    goal_set = 1;
    // The goal may read variables no script condition reads. They have to be in the mask, or
    // states that differ only in them would count as one, and the root has to follow the new mask.
    choose_kept_vars(all_vars_kept);
    return take_root();
}

/* The message a start would send for this record (see start_states); the world
   holds the record. */
static void set_first_state(const unsigned char *record, unsigned char *diff)
{
    uint64_t h[2];
    record_hash(record, h);
    // The caller's diff buffer has to hold diff_bound() bytes, the most a difference can take.
    size_t d = diff_from_root(record, diff);
    /* The message a start would send: see start_states. */
    unsigned char head[64];
    // The head takes 39 of the 64 bytes: 1 for the kind, 4 for the parent, 8 for the command, 1
    // zero byte, 1 for the flags, 2 each for location and score, 16 for the hash and 4 for the
    // size of the difference.
    size_t at = 0;
    head[at++] = MSG_CHILD;
    // Four 0xFF bytes are NO_STATE: the first state has no parent.
    memset(head + at, 0xFF, 4);
    at += 4;
    int16_t parts[4] = {START_COMMAND, 0, 0, 0};
    for (int16_t p : parts) {
        head[at++] = static_cast<unsigned char>(p);
        head[at++] = static_cast<unsigned char>(static_cast<uint16_t>(p) >> 8);
    }
    head[at++] = 0;
    // goal_holds, the location and goal_score are read from the world and not from the record,
    // which is why the world has to hold the same state.
    head[at++] = static_cast<unsigned char>(goal_holds() ? OUT_GOAL : 0);
    int16_t location = world.current_location, score = static_cast<int16_t>(goal_score());
    head[at++] = static_cast<unsigned char>(location);
    head[at++] = static_cast<unsigned char>(static_cast<uint16_t>(location) >> 8);
    head[at++] = static_cast<unsigned char>(score);
    head[at++] = static_cast<unsigned char>(static_cast<uint16_t>(score) >> 8);
    for (int lane = 0; lane < 2; lane++)
        for (int k = 0; k < 8; k++) head[at++] = static_cast<unsigned char>(h[lane] >> (8 * k));
    // Numbers go low byte first whatever the machine: a difference of 300 bytes is written as 44,
    // 1, 0, 0.
    for (int k = 0; k < 4; k++) head[at++] = static_cast<unsigned char>(d >> (8 * k));
    // The size goes back to 0, so a second call replaces the first state instead of adding
    // another.
    first_states.size = 0;
    bytes_add(&first_states, head, at);
    bytes_add(&first_states, diff, d);
    first_states_given = 1;
}

/* A saved game's record as the first state.  The bytes go through the loader of
   saved games, so a record of another size is fitted as a load fits it. */
int explore_start_at_save(const char *path)
{
    FILE *f = open_regular(path, "rb");
    if (!f) {
        fprintf(stderr, "kqm-explore: cannot read the saved game\n");
        return -1;
    }
    Bytes data = {nullptr, 0, 0};
    unsigned char block[4096];
    size_t n;
    // Reading stops once 64 MiB are held, which bounds the memory a wrong file can take.
    while ((n = fread(block, 1, sizeof block, f)) > 0 && data.size < (64u << 20))
        bytes_add(&data, block, n);
    fclose(f);
    reset_world();
    // An empty file is refused here, before the loader is called.
    int bad = data.size == 0 || load_state(data.data, data.size) < 0;
    bytes_free(&data);
    if (bad) {
        fprintf(stderr, "kqm-explore: the saved game cannot be read\n");
        return -1;
    }
    unsigned char *record = static_cast<unsigned char *>(malloc(record_size));
    unsigned char *diff = static_cast<unsigned char *>(malloc(diff_bound()));
    if (!record || !diff) {
        free(record);
        free(diff);
        return -1;
    }
    take_record(record);
    size_t len = strlen(path);
    start_keys[0] = '\0';
    // Only names ending in .sv1 to .sv9 are slot files. For "quest.sv3" the keys are the yes key
    // and 3; for another name start_keys stays empty, though the state is still used.
    if (len >= 4 && strncmp(path + len - 4, ".sv", 3) == 0 && path[len - 1] >= '1'
        && path[len - 1] <= '9')
        snprintf(start_keys, sizeof start_keys, "%c%c", world.settings.yes_key, path[len - 1]);
    set_first_state(record, diff);
    first_states_given = 1;
    free(record);
    free(diff);
    return 0;
}

void place_of_record(char section, int n, char *out, int size)
{
    out[0] = '\0';
    if (!have_trace) return;
    // This is an index into the trace's lines, not a line number of the file; the number printed
    // comes from that entry. A negative index leaves out empty.
    int line = record_line(section, n);
    if (line < 0) return;
    snprintf(out, static_cast<size_t>(size), "%s:%d:1", file_of_line(line),
             compile_trace.lines[line].number);
}

void place_of_script(char list, int index, char *out, int size)
{
    out[0] = '\0';
    if (!have_trace) return;
    int line = script_trace_line(list, index);
    if (line < 0) return;
    const TraceWord *first = nullptr;
    // The column is that of the line's first word, past its indentation, or 1 when the trace has
    // no words for the line.
    int column = words_of_line(line, &first) > 0 && first ? first->column : 1;
    snprintf(out, static_cast<size_t>(size), "%s:%d:%d", file_of_line(line),
             compile_trace.lines[line].number, column);
}

void put_world_text(FILE *out, const char *text)
{
    if (!text) return;
    int len = static_cast<int>(strlen(text));
    // A byte can grow to four when shown, as a control byte does in the form \xHH, so 10 bytes
    // need 41 with the NUL.
    char *shown = static_cast<char *>(malloc(4 * static_cast<size_t>(len) + 1));
    if (!shown) return;
    printable_world_text(text, len, shown, 4 * len + 1);
    fputs(shown, out);
    free(shown);
}

void put_source_text(FILE *out, const char *text)
{
    int len = static_cast<int>(strlen(text));
    char *shown = static_cast<char *>(malloc(4 * static_cast<size_t>(len) + 1));
    if (!shown) return;
    printable_source_text(text, len, shown, 4 * len + 1);
    fputs(shown, out);
    free(shown);
}

// Runs on text already made printable, so a backslash from that step is doubled here: byte 7 in a
// path is shown as \x07 and written as \\x07, which a JSON reader turns back into \x07. Bytes from
// 128 up pass through as UTF-8.
static void put_json_shown(FILE *out, const char *shown)
{
    for (const char *p = shown; *p; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\')
            fprintf(out, "\\%c", c);
        else if (c < 32)
            fprintf(out, "\\u%04x", c);
        else
            fputc(c, out);
    }
}

void put_json_path(FILE *out, const char *text)
{
    int len = static_cast<int>(strlen(text));
    char *shown = static_cast<char *>(malloc(4 * static_cast<size_t>(len) + 1));
    // The quotes are written even when there is no memory for the text, so the JSON stays well
    // formed with an empty string.
    fputc('"', out);
    if (shown) {
        printable_source_text(text, len, shown, 4 * len + 1);
        put_json_shown(out, shown);
        free(shown);
    }
    fputc('"', out);
}

void put_json_string(FILE *out, const char *text)
{
    fputc('"', out);
    int len = text ? static_cast<int>(strlen(text)) : 0;
    char *shown = static_cast<char *>(malloc(4 * static_cast<size_t>(len) + 1));
    if (shown) {
        printable_world_text(text ? text : "", len, shown, 4 * len + 1);
        put_json_shown(out, shown);
        free(shown);
    }
    fputc('"', out);
}

void put_json_bytes(FILE *out, const char *text)
{
    fputc('"', out);
    // Read as unsigned, so that bytes from 128 up meet the test for 127 and are escaped by number;
    // nothing is converted to UTF-8 here.
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; p++) {
        if (*p == '"' || *p == '\\')
            fprintf(out, "\\%c", *p);
        else if (*p == '\n')
            fputs("\\n", out);
        else if (*p < 32 || *p >= 127)
            fprintf(out, "\\u%04x", *p);
        else
            fputc(*p, out);
    }
    fputc('"', out);
}

/* A kqm-test file played from the start: its commands and answers, and those of the
   files it starts from ('<' lines), as kqm-test plays them; its checks are not
   looked at.  Steps go to *steps (the first one the start), keys to start_keys. */
struct TestSteps {
    Step *steps;
    int count, cap;
    Bytes answers; /* every step's answer letters, NUL after each */
    // Offsets into answers and not pointers, because the buffer can move as it grows. They become
    // the steps' choices once nothing more is added.
    size_t *answer_at;
};

static int add_step(TestSteps *t, Command c)
{
    if (t->count == t->cap) {
        int cap = t->cap ? t->cap * 2 : 64;
        void *p = realloc(t->steps, sizeof(Step) * static_cast<size_t>(cap));
        void *q = realloc(t->answer_at, sizeof(size_t) * static_cast<size_t>(cap));
        // Each block is stored as soon as it has grown, even if the other failed, since realloc
        // has already given up the old one. cap rises only when both succeeded.
        if (p) t->steps = static_cast<Step *>(p);
        if (q) t->answer_at = static_cast<size_t *>(q);
        if (!p || !q) return -1;
        t->cap = cap;
    }
    // A new step closes the answers of the one before it. If the start has the answer Y, the
    // buffer becomes Y, NUL and the next step begins at offset 2. The last step is closed by
    // explore_start_after_test.
    if (t->count > 0) {
        unsigned char nul = 0;
        bytes_add(&t->answers, &nul, 1);
    }
    t->answer_at[t->count] = t->answers.size;
    t->steps[t->count].command = c;
    t->steps[t->count].choices = "";
    t->count++;
    return 0;
}

static void add_keys(const char *keys)
{
    size_t n = strlen(start_keys);
    snprintf(start_keys + n, sizeof start_keys - n, "%s", keys);
}

static void trim(char *s)
{
    size_t n = strlen(s);
    while (n > 0 && (s[n - 1] == '\n' || s[n - 1] == '\r' || s[n - 1] == ' ' || s[n - 1] == '\t'))
        s[--n] = '\0';
    size_t k = 0;
    while (s[k] == ' ' || s[k] == '\t') k++;
    // The two ranges overlap, hence memmove; the added 1 takes the NUL along.
    memmove(s, s + k, strlen(s + k) + 1);
}

/* The line as the line editor makes it of the command's keys: printable bytes
   and {BS}; other special keys are refused. */
static int command_line(const char *text, char *out, int size)
{
    int n = 0;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    while (*p) {
        unsigned long ch;
        if (strncmp(reinterpret_cast<const char *>(p), "{{}", 3) == 0) {
            ch = '{';
            p += 3;
        } else if (strncmp(reinterpret_cast<const char *>(p), "{BS}", 4) == 0) {
            // {BS} takes effect at once, so "gexx{BS}{BS}t" gives "get"; on an empty line it does
            // nothing.
            if (n > 0) n--;
            p += 4;
            continue;
        } else if (*p == '{')
            return -1;
        else {
            int len = utf8_decode(p, static_cast<int>(strlen(reinterpret_cast<const char *>(p))), &ch);
            if (len <= 0) return -1;
            p += len;
        }
        int b = cp437_byte_of(ch);
        // Characters outside this range are refused, not replaced: é is byte 130 in code page 437,
        // so a line with it fails.
        if (b < 32 || b > 127) return -1;
        if (n < COMMAND_MAX && n < size - 1) out[n++] = static_cast<char>(b);
    }
    out[n] = '\0';
    return 0;
}

// Adds to the same steps and keys at each level of '<' files. started is shared by all levels too:
// once a command line has been read, even in a nested file, later '<' lines are passed over. Lines
// that begin with none of the three marks are ignored.
static int read_test(const char *path, TestSteps *t, int depth, int *started)
{
    FILE *f = open_regular(path, "rb");
    if (!f) {
        fprintf(stderr, "kqm-explore: %s cannot be read\n", path);
        return -1;
    }
    char line[4096];
    int n = 0, bad = 0;
    while (!bad && fgets(line, sizeof line, f)) {
        n++;
        trim(line);
        if (line[0] == '>') {
            char buf[COMMAND_MAX + 8];
            const char *text = line[1] == ' ' ? line + 2 : line + 1;
            if (command_line(text, buf, sizeof buf) < 0) {
                fprintf(stderr, "kqm-explore: %s:%d: only typed text and {BS} can be followed\n", path,
                        n);
                bad = 1;
                break;
            }
            char keys[COMMAND_MAX + 16];
            snprintf(keys, sizeof keys, "%s\n", buf);
            add_keys(keys);
            *started = 1;
            // An empty line still puts its Enter into the keys but makes no step, so answers after
            // it go to the step before.
            if (!buf[0]) continue;
            int v, a, b, c;
            parse_command(buf, &v, &a, &b, &c);
            bad = add_step(t, Command{static_cast<int16_t>(v), static_cast<int16_t>(a),
                                      static_cast<int16_t>(b), static_cast<int16_t>(c)})
                  < 0;
        } else if (line[0] == '?') {
            char *a = line + 1;
            while (*a == ' ') a++;
            char letter = 0, key[8] = "";
            int yes = tolower(static_cast<unsigned char>(world.settings.yes_key));
            int no = tolower(static_cast<unsigned char>(world.settings.no_key));
            // The adventure's own keys are compared before the digits. With the yes key j, "? j"
            // gives the letter Y for the tape and the key j for the replay.
            if (compare_nocase(a, "yes") == 0
                || (a[0] && !a[1] && tolower(static_cast<unsigned char>(a[0])) == yes))
                letter = 'Y';
            else if (compare_nocase(a, "no") == 0
                     || (a[0] && !a[1] && tolower(static_cast<unsigned char>(a[0])) == no))
                letter = 'N';
            else if (compare_nocase(a, "esc") == 0)
                letter = '0';
            else if (a[0] >= '1' && a[0] <= '9' && !a[1])
                letter = a[0];
            if (!letter) {
                fprintf(stderr, "kqm-explore: %s:%d: an answer is y, n, yes, no, a digit or Esc\n", path,
                        n);
                bad = 1;
                break;
            }
            if (letter == '0')
                snprintf(key, sizeof key, "{Esc}");
            else
                snprintf(key, sizeof key, "%c",
                         letter == 'Y'   ? world.settings.yes_key
                         : letter == 'N' ? world.settings.no_key
                                         : letter);
            // Joins the step added last; before any command that is the start of the game.
            bytes_add(&t->answers, &letter, 1);
            add_keys(key);
        } else if (line[0] == '<' && !*started) {
            char *other = line + 1;
            while (*other == ' ') other++;
            char full[8192];
            const char *slash = strrchr(path, '/');
            // A relative name is taken from the folder of the file that names it: "< b.test" in
            // tests/a.test opens tests/b.test.
            int k = other[0] != '/' && slash ? snprintf(full, sizeof full, "%.*s/%s",
                                                        static_cast<int>(slash - path), path, other)
                                             : snprintf(full, sizeof full, "%s", other);
            // The depth limit ends a chain of files that start from one another in a circle.
            if (k < 0 || k >= static_cast<int>(sizeof full) || depth >= 16
                || read_test(full, t, depth + 1, started) < 0)
                bad = 1;
        }
    }
    fclose(f);
    return bad ? -1 : 0;
}

int explore_start_after_test(const char *path)
{
    TestSteps t = {nullptr, 0, 0, {nullptr, 0, 0}, nullptr};
    start_keys[0] = '\0';
    int started = 0;
    int ok = add_step(&t, Command{START_COMMAND, 0, 0, 0}) == 0 && read_test(path, &t, 0, &started) == 0;
    // Closes the last step's answers, which no later add_step does.
    unsigned char nul = 0;
    bytes_add(&t.answers, &nul, 1);
    unsigned char *record = static_cast<unsigned char *>(malloc(record_size));
    unsigned char *diff = static_cast<unsigned char *>(malloc(diff_bound()));
    if (ok && record && diff) {
        for (int i = 0; i < t.count; i++)
            t.steps[i].choices = reinterpret_cast<const char *>(t.answers.data + t.answer_at[i]);
        /* The restore question at the start is answered no, after the start's own answers. */
        size_t first = strlen(t.steps[0].choices);
        memmove(start_keys + first + 1, start_keys + first, strlen(start_keys + first) + 1);
        start_keys[first] = world.settings.no_key;
        // The seed is fixed at 1, so the same file leads to the same first state each time. A game
        // that is over has no state to search from, so it is refused.
        if (replay_steps(t.steps, t.count, 1, record) != 1) {
            fprintf(stderr, "kqm-explore: the game has ended by the end of the test file\n");
            ok = 0;
        } else {
            set_first_state(record, diff);
            if (!realpath(path, start_test)) snprintf(start_test, sizeof start_test, "%s", path);
        }
    } else {
        ok = 0;
    }
    free(record);
    free(diff);
    free(t.steps);
    free(t.answer_at);
    bytes_free(&t.answers);
    return ok ? 0 : -1;
}
