/*
** What the search found, worked out from its tables and told three ways: a report
** for the author, JSON for tools, and key files that kqm-run replays.
**
** The goal is the condition given, or else the highest score any state reached.  A
** dead end is a state from which no goal state can be reached; the step into one
** from a state that could still reach the goal is what made it so, and steps are
** told apart by where they were taken and what was typed, each with its shortest
** example.  When the bounds stopped the search, states left unexpanded count as
** able to reach the goal, and what depends on having seen everything is said to
** hold within the bounds.
*/
#include "explore/internal.h"

#include <cstdlib>
#include <cstring>

/* The analysis, worked out once per search. */
static uint8_t *goal_of = nullptr; /* per state: the goal holds */
static uint8_t *live = nullptr;    /* per state: a goal state can still be reached */
// Cleared by the two report functions and set by analyse, so the writers of keys and tests reuse
// what the last report worked out.
static int analysed = 0;
// Set when a condition was given or when some state scores above 0. Without it nothing counts as
// won and no dead ends are looked for.
static int have_goal = 0;
// Looked for only when no condition was given; otherwise it stays 0.
static int best_score = 0;
static uint32_t first_win = NO_STATE;  /* the first won ending, else first_goal */
static uint32_t first_goal = NO_STATE; /* the first state where the goal holds */
extern int first_states_given;
extern char start_keys[1 << 16];
extern char start_test[1024];

// One way of losing the goal: the steps that lead from a live state to one that is not, and share
// both the place and the command. Steps that differ only in the answers given count as the same
// cause.
struct Cause {
    // The location of the state before the step, where the command was typed.
    int16_t location;
    Command command;
    // An index into result.edges. Among the cause's edges it is one whose target has the least
    // depth; at equal depth the edge found first stays.
    uint64_t edge; /* the shortest example */
    uint64_t times;
    int ends; /* the step ends the game */
};
// In the order the edges first show them. The index plus 1 is the number in the report and in the
// names of the dead-end files, so the order must not change between the two.
static Cause *causes = nullptr;
static int cause_count = 0;

// Compares the verb and all three nouns. The answers are not part of a command and so do not
// count.
static int same_command(const Command &a, const Command &b)
{
    return a.verb == b.verb && a.noun == b.noun && a.noun2 == b.noun2 && a.noun3 == b.noun3;
}

// Works in three passes: mark the goal states, walk the edges backwards from them to find which
// states are live, then collect the edges that leave the live part. Each pass needs the one before
// it complete.
static void analyse(void)
{
    if (analysed) return;
    analysed = 1;
    uint32_t n = result.node_count;
    free(goal_of);
    free(live);
    // One element more than needed, so that an empty table does not ask calloc for 0 bytes, for
    // which it may return null as if memory had run out.
    goal_of = static_cast<uint8_t *>(calloc(n + 1, 1));
    live = static_cast<uint8_t *>(calloc(n + 1, 1));
    if (!goal_of || !live) return;
    have_goal = goal_set;
    best_score = 0;
    // With no condition, the highest score serves as the goal, but only if it rises above 0.
    // Scores of 0, 5, 3 and 5 give best_score 5, and the second and fourth states are goal states;
    // if all are 0 there is no goal.
    if (!goal_set && score_var > 0) {
        for (uint32_t i = 0; i < n; i++)
            if (result.nodes[i].score > best_score) best_score = result.nodes[i].score;
        have_goal = best_score > 0;
    }
    for (uint32_t i = 0; i < n; i++) {
        const Node *s = &result.nodes[i];
        goal_of[i] = goal_set ? (s->flags & OUT_GOAL) != 0 : have_goal && s->score == best_score;
        // Takes the lowest index, not the least depth. The reports call its path the shortest,
        // which relies on the nodes being stored in order of depth.
        if (goal_of[i] && first_goal == NO_STATE) first_goal = i;
        if (goal_of[i] && (s->flags & OUT_ENDED) && first_win == NO_STATE) first_win = i;
    }
    // No ending is won, so the win shown is the first state where the goal holds, and the report
    // adds that the game goes on.
    if (first_win == NO_STATE) first_win = first_goal;
    if (!have_goal) return;

    /* Backwards from the goal states, and from every state not expanded. */
    uint32_t *in_at = static_cast<uint32_t *>(calloc(n + 2, sizeof(uint32_t)));
    // The sources of all edges, grouped by target: those of state s stand from in_at[s] up to, but
    // not including, in_at[s + 1]. This lets the walk below go backwards without searching the
    // edges for each state.
    uint32_t *from = static_cast<uint32_t *>(malloc((result.edge_count + 1) * sizeof(uint32_t)));
    uint32_t *queue = static_cast<uint32_t *>(malloc((n + 1) * sizeof(uint32_t)));
    if (!in_at || !from || !queue) {
        free(in_at);
        free(from);
        free(queue);
        return;
    }
    // Counts the edges into state t in slot t + 1, so that the running sum on the next line leaves
    // each group's start in slot t. With three states and the edges 0 to 1, 0 to 2 and 1 to 2, the
    // counts 0, 0, 1, 2 become 0, 0, 1, 3: state 2 has its sources at 1 and 2.
    for (uint64_t e = 0; e < result.edge_count; e++) in_at[result.edges[e].to + 1]++;
    for (uint32_t i = 0; i < n; i++) in_at[i + 1] += in_at[i];
    // A second copy of the starts, moved on as each group fills up; in_at itself must keep the
    // starts for the walk.
    uint32_t *fill = static_cast<uint32_t *>(malloc((n + 1) * sizeof(uint32_t)));
    if (fill) {
        memcpy(fill, in_at, n * sizeof(uint32_t));
        for (uint64_t e = 0; e < result.edge_count; e++)
            from[fill[result.edges[e].to]++] = result.edges[e].from;
        free(fill);
    }
    uint32_t head = 0, tail = 0;
    for (uint32_t i = 0; i < n; i++) {
        const Node *s = &result.nodes[i];
        // The walk starts from the goal states and from states whose steps are not all known,
        // since one of the unknown steps might reach the goal. An ended state has nothing after
        // it, so it starts the walk only if the goal holds there.
        if (goal_of[i] || ((!s->expanded || (s->flags & NODE_PARTIAL)) && !(s->flags & OUT_ENDED))) {
            live[i] = 1;
            queue[tail++] = i;
        }
    }
    // Breadth first over the sources. A state is marked live before it is queued, so it enters the
    // queue at most once and the queue cannot outgrow the number of states.
    while (head < tail) {
        uint32_t s = queue[head++];
        for (uint32_t k = in_at[s]; k < in_at[s + 1]; k++)
            if (!live[from[k]]) {
                live[from[k]] = 1;
                queue[tail++] = from[k];
            }
    }
    free(in_at);
    free(from);
    free(queue);

    free(causes);
    causes = nullptr;
    cause_count = 0;
    for (uint64_t e = 0; e < result.edge_count; e++) {
        const Edge *d = &result.edges[e];
        // Only the step from live to not live is a cause. A step between two states that are both
        // already lost changes nothing, and one from a lost state to a live one cannot occur after
        // a full walk.
        if (!live[d->from] || live[d->to]) continue;
        int16_t where = result.nodes[d->from].location;
        int k = 0;
        // Ends with k at the matching cause, or at cause_count if there is none yet.
        while (k < cause_count
               && !(causes[k].location == where && same_command(causes[k].command, d->command)))
            k++;
        if (k == cause_count) {
            void *p = realloc(causes, sizeof(Cause) * static_cast<size_t>(cause_count + 1));
            if (!p) break;
            causes = static_cast<Cause *>(p);
            // Starts with times at 0, because the count below runs for a new cause as well as for
            // a known one.
            causes[cause_count++] =
                Cause{where, d->command, e, 0, (result.nodes[d->to].flags & OUT_ENDED) != 0};
        }
        causes[k].times++;
        // Strictly less, so a tie keeps the earlier example. For a new cause this compares the
        // edge with itself and changes nothing.
        if (result.nodes[d->to].depth < result.nodes[result.edges[causes[k].edge].to].depth)
            causes[k].edge = e;
    }
}


/* The steps from the start to state s, then one more command if given; the count. */
static int path_to(uint32_t s, const Hit *extra, Step **out)
{
    // The parent links run from s back to the start, so the chain is counted first and the array
    // then filled from its end. The caller frees the array; its choices still point into the
    // search's tables or into the hit.
    int n = 0;
    for (uint32_t i = s; i != NO_STATE; i = result.nodes[i].parent) n++;
    // A hit whose verb is 0 or START_COMMAND adds no step of its own here, since no command was
    // typed for it after s.
    if (extra && extra->command.verb != 0 && extra->command.verb != START_COMMAND) n++;
    // One step more than counted, so that a count of 0 still gives an array that is not null.
    Step *steps = static_cast<Step *>(calloc(static_cast<size_t>(n) + 1, sizeof(Step)));
    if (!steps) return -1;
    int at = n;
    if (extra && extra->command.verb != 0 && extra->command.verb != START_COMMAND)
        steps[--at] = Step{extra->command, extra->choices};
    // The state without a parent gives a step too, and it comes first; this is how the answers
    // given at the start get into the path.
    for (uint32_t i = s; i != NO_STATE; i = result.nodes[i].parent)
        steps[--at] = Step{result.nodes[i].command, result.choice_strings[result.nodes[i].choices]};
    // A hit with no state before it happened at the start itself. The path is then that one step,
    // even if its verb kept it from being counted above.
    if (s == NO_STATE && extra) {
        free(steps);
        steps = static_cast<Step *>(calloc(1, sizeof(Step)));
        if (!steps) return -1;
        steps[0] = Step{extra->command, extra->choices};
        n = 1;
    }
    *out = steps;
    return n;
}

/* A dead end's shortest example as the step that makes it, with the choices it
   was made with; the state before the step.  The steps path_to makes of it point
   into the hit, so it must outlive them. */
static uint32_t cause_hit(const Cause *c, Hit *h)
{
    // The edge holds its choices as an index; the text is copied into the hit, so that path_to can
    // treat a dead end like any other hit.
    const Edge *e = &result.edges[c->edge];
    h->command = e->command;
    snprintf(h->choices, sizeof h->choices, "%s", result.choice_strings[e->choices]);
    return e->from;
}

/* The steps of a dead end's shortest example, through the hit as cause_hit
   fills it; the count, or -1 without memory. */
static int cause_path(const Cause *c, Hit *h, Step **out) { return path_to(cause_hit(c, h), h, out); }

/* Keys for one choice letter. */
static const char *choice_keys(char c, char *buf)
{
    // Returns either a fixed string or buf, which must hold at least two characters and last as
    // long as the result is used.
    switch (c) {
    case 'Y':
        buf[0] = world.settings.yes_key;
        buf[1] = '\0';
        break;
    case 'N':
    // Both are answered with the no key, so the keys do not tell Q from N.
    case 'Q':
        buf[0] = world.settings.no_key;
        buf[1] = '\0';
        break;
    case 'P': return " ";
    case 'E':
    case '0': return "{Esc}";
    // Outcomes of random tests, not answers: nothing is typed for them, and the empty string
    // leaves the keys as they are.
    case 'T':
    case 'F': return "";
    default:
        buf[0] = c;
        buf[1] = '\0';
        break;
    }
    // A brace opens a named key such as {Esc}, so a brace meant as a key has to be written as {{}.
    if (buf[0] == '{') return "{{}";
    return buf;
}

// Adds s and moves *at on, or returns -1 and leaves the text as it was. The end mark has to fit
// too: with size 10 and *at 4, five characters fit and six do not.
static int append(char *out, int size, int *at, const char *s)
{
    int n = static_cast<int>(strlen(s));
    if (*at + n >= size) return -1;
    memcpy(out + *at, s, static_cast<size_t>(n) + 1);
    *at += n;
    return 0;
}

/* The steps as kqm-run keys: each command and Enter, each answer as its key. */
static int steps_keys(const Step *steps, int n, int ended, char *out, int size)
{
    // Fails as a whole when the room runs out or a command has no words, since keys with a step
    // left out would play a different game. What is in out is then incomplete.
    int at = 0;
    out[0] = '\0';
    // When the start states were given, start_keys has to come before the steps, which begin only
    // from there.
    if (first_states_given && append(out, size, &at, start_keys) < 0) return -1;
    for (int i = 0; i < n; i++) {
        // The start types no words and no Enter, but its answers are still written below.
        if (steps[i].command.verb != START_COMMAND) {
            char words[64];
            if (command_words(&steps[i].command, words, sizeof words) < 0) return -1;
            if (append(out, size, &at, words) < 0 || append(out, size, &at, "\n") < 0) return -1;
        }
        char buf[4];
        for (const char *c = steps[i].choices; *c; c++)
            if (append(out, size, &at, choice_keys(*c, buf)) < 0) return -1;
    }
    // After an ending one more no is typed; write_test closes its file with the same answer.
    if (ended) {
        char buf[4];
        if (append(out, size, &at, choice_keys('N', buf)) < 0) return -1;
    }
    return 0;
}

// Whether the path holds the outcome of a random test, T or F, which the keys alone cannot bring
// about.
static int needs_chance(const Step *steps, int n)
{
    for (int i = 0; i < n; i++)
        if (strchr(steps[i].choices, 'T') || strchr(steps[i].choices, 'F')) return 1;
    return 0;
}

/* A sequence for a person: the commands, with their answers in brackets. */
enum { SHOWN_HEAD = 60, SHOWN_TAIL = 20 };

static void put_steps(FILE *out, const Step *steps, int n)
{
    int shown = 0;
    for (int i = 0; i < n; i++) {
        // With 100 steps, 0 to 59 are shown, then the text says 20 more, and i is set to 79 so
        // that the loop goes on at 80 and shows the last 20. Up to 80 steps are shown in full.
        if (n > SHOWN_HEAD + SHOWN_TAIL && i == SHOWN_HEAD) {
            fprintf(out, ", ... %d more ...", n - SHOWN_HEAD - SHOWN_TAIL);
            i = n - SHOWN_TAIL - 1;
            continue;
        }
        const char *ch = steps[i].choices;
        char answers[TAPE_MAX * 2 + 1];
        int a = 0;
        for (const char *c = ch; *c; c++) {
            // A last N at the start answers the restore question, which is of no interest to a
            // reader. A start with no other answer then prints nothing.
            if (steps[i].command.verb == START_COMMAND && *c == 'N' && c[1] == '\0') break;
            // A key pressed only to go on, not a choice worth showing.
            if (*c == 'P') continue;
            // Here, unlike in the keys, the outcomes of random tests are shown, as + and -, since
            // the reader has to know which way they went. Esc is shown as 0.
            answers[a++] = *c == 'Y'                ? world.settings.yes_key
                           : *c == 'N' || *c == 'Q' ? world.settings.no_key
                           : *c == 'T'              ? '+'
                           : *c == 'F'              ? '-'
                           : *c == 'E'              ? '0'
                                                    : *c;
        }
        answers[a] = '\0';
        if (steps[i].command.verb == START_COMMAND) {
            if (a) fprintf(out, "(start [%s])", answers);
            // A start that was printed counts as shown, so the first command after it gets its
            // comma.
            shown += a > 0;
            continue;
        }
        char words[64];
        // A command without words is shown as a question mark, so a report still comes out where
        // steps_keys would give up.
        if (command_words(&steps[i].command, words, sizeof words) < 0)
            snprintf(words, sizeof words, "?");
        fprintf(out, "%s", shown++ ? ", " : "");
        put_world_text(out, words);
        if (a) fprintf(out, " [%s]", answers);
    }
    // Nothing was printed, so the state is the start itself, reached without a command or an
    // answer worth showing.
    if (!shown) fprintf(out, "(the start)");
}

// The number is checked before the table is read, so any number may be passed; one without a named
// location gives a question mark.
static const char *location_name_of(int l)
{
    return is_location(l) && world.locations[l].name ? text_of(world.locations[l].name) : "?";
}

// Gives 0 with the keys in out, or -1 when there is no win, no memory, no words for a command, or
// too little room. It may be called before any report, since it runs the analysis itself if need
// be.
int explore_win_keys(char *out, int size)
{
    analyse();
    if (first_win == NO_STATE) return -1;
    Step *steps;
    int n = path_to(first_win, nullptr, &steps);
    if (n < 0) return -1;
    int r = steps_keys(steps, n, (result.nodes[first_win].flags & OUT_ENDED) != 0, out, size);
    free(steps);
    return r;
}

/* The kinds of facts as the report names them, with what never reaching one means. */
struct FactKind {
    // Also the index into fact_base, which tells where this kind's facts begin.
    int kind;
    // The letter place_of_record is given to find where the record was written.
    char section;
    const char *what;
    const char *never;
};
// The first three rows must stay the message, the system message and the show: the JSON list of
// what is shown takes rows 0 to 2 by position.
static const FactKind kinds[] = {
    {FACT_MESSAGE, 'm', "message", "is never shown"},
    {FACT_SYSMSG, 'y', "system message", "is never shown"},
    {FACT_SHOW, 'i', "show", "is never shown"},
    {FACT_DESCRIPTION, 'l', "the description of location", "is never shown"},
    {FACT_EXAMINE, 'o', "the examine text of object", "is never shown"},
    {FACT_ENTERED, 'l', "location", "is never entered"},
    {FACT_SEEN, 'o', "object", "is never seen"},
    {FACT_TAKEN, 'o', "object", "is never taken"},
};

/* Whether the fact names something the adventure has, that a player could reach. */
static int fact_exists(int kind, int n)
{
    // The fact tables have a slot for every number, used by the adventure or not. Without this
    // test, each unused number would be reported as never reached.
    switch (kind) {
    case FACT_MESSAGE: return n >= 1 && world.messages[n] != 0;
    case FACT_SYSMSG: return n >= 1 && world.sysmsgs[n] != 0;
    case FACT_SHOW: return n >= 1 && world.shows[n].picture != 0;
    case FACT_DESCRIPTION: return world.locations[n].name != 0 && world.locations[n].description != 0;
    case FACT_EXAMINE: return n >= 1 && world.objects[n].name != 0 && world.objects[n].examine != 0;
    case FACT_ENTERED: return n >= 1 && world.locations[n].name != 0;
    case FACT_SEEN: return n >= 1 && world.objects[n].name != 0;
    // An object that cannot be taken is left out, since never taking it is no finding.
    case FACT_TAKEN:
        return n >= 1 && world.objects[n].name != 0 && (world.objects[n].attributes & OBJECT_TAKEABLE);
    // Only the lines of kind KIND_DO count; the other rows of a script are not counted as lines
    // that could run.
    case FACT_EVENT_LINE: return world.events.rows[n].kind == KIND_DO;
    case FACT_ACTION_LINE: return world.actions.rows[n].kind == KIND_DO;
    default: return 0;
    }
}

// Added to each claim that something never happens or is the best, because a search that was
// stopped has not seen everything.
static const char *bounds_note(void) { return result.complete ? "" : " (within the bounds)"; }

// Begins a line of the form place, colon, note. A record with no known place is put under the
// adventure's name.
static void put_place(FILE *out, const char *place)
{
    put_source_text(out, place[0] ? place : world.adventure_name);
    fputs(": ", out);
}

static void report_search(FILE *out)
{
    const char *title = world.settings.title[0] ? world.settings.title : world.adventure_name;
    fprintf(out, "kqm-explore: ");
    put_world_text(out, title);
    fprintf(out, "\n");
    // A search too short to measure gives a rate of 0 instead of a division by 0.
    double rate = result.seconds > 0 ? result.commands / result.seconds : 0;
    if (result.complete)
        fprintf(out, "Search: complete: %u states, the farthest %u commands from the start; ",
                result.node_count, result.depth_done);
    else
        fprintf(out,
                "Search: stopped by the %s bound after %u states; every state up to %u commands "
                "from the start was expanded; ",
                result.stopped_by ? result.stopped_by : "?", result.node_count, result.depth_done);
    fprintf(out, "%llu commands tried in %.2f s by %d %s (%.0f a second)\n",
            static_cast<unsigned long long>(result.commands), result.seconds, result.jobs,
            result.jobs == 1 ? "process" : "workers", rate);
    if (options.random_mode == RANDOM_SAMPLED)
        fprintf(out,
                "Random tests: one outcome each, drawn with seed %u, so the search covers one luck of "
                "many\n",
                options.seed);
    if (result.beamed)
        fprintf(out,
                "Beam: only the %lld states of each layer with the highest score went on, so the "
                "win found may not be the shortest\n",
                options.beam);
    // These are the variables take_record sets to 0, so states that differ only in them were
    // counted as one. Variable 0 is not looked at.
    int left = 0;
    for (int v = 1; v < world.vars.count; v++) left += !var_mask[v];
    if (left) {
        fprintf(out, "States leave out the variables no condition reads:");
        // At most eight characters are read, so a name that fills all eight needs no end mark.
        for (int v = 1; v < world.vars.count; v++)
            if (!var_mask[v]) fprintf(out, " %.8s", world.vars.rows[v].name);
        fprintf(out, "\n");
    }
    if (result.cut)
        fprintf(out,
                "Note: %llu commands had more choices than are followed (%d a command); "
                "their first options were taken\n",
                static_cast<unsigned long long>(result.cut), BRANCH_MAX);
}

static void report_goal(FILE *out)
{
    if (!have_goal) {
        fprintf(out, "Goal: none (no --goal, and no variable named score rises above 0)\n");
        return;
    }
    if (goal_set)
        fprintf(out, "Goal: the condition given\n");
    else
        fprintf(out, "Goal: score %d, the highest score reached%s\n", best_score, bounds_note());
    if (first_win == NO_STATE) {
        fprintf(out, "Shortest win: none found%s\n", bounds_note());
        return;
    }
    Step *steps;
    int n = path_to(first_win, nullptr, &steps);
    if (n < 0) return;
    // A win need not be an ending: first_win may be a state where the goal holds and play
    // continues.
    int ends = (result.nodes[first_win].flags & OUT_ENDED) != 0;
    fprintf(out, "Shortest win%s: %u commands: ", ends ? "" : " (the game goes on)",
            result.nodes[first_win].depth);
    put_steps(out, steps, n);
    fprintf(out, "\n");
    if (needs_chance(steps, n))
        fprintf(out, "  (random tests must come out as marked: + holds, - fails)\n");
    free(steps);
    // The goal may hold before the game is won. If it first holds after 12 commands and the first
    // won ending comes after 15, both paths are given; if the two are equally deep, the second
    // would tell nothing new.
    if (first_goal != first_win && result.nodes[first_goal].depth < result.nodes[first_win].depth) {
        n = path_to(first_goal, nullptr, &steps);
        if (n < 0) return;
        fprintf(out, "The goal first holds after %u commands: ", result.nodes[first_goal].depth);
        put_steps(out, steps, n);
        fprintf(out, "\n");
        free(steps);
    }
}

// Counts ended states, not paths: two ways of playing that meet in the same final state are one.
// Without a goal no state is marked in goal_of, so all endings are listed as lost.
static void report_endings(FILE *out)
{
    uint32_t won = NO_STATE, lost = NO_STATE;
    uint64_t won_n = 0, lost_n = 0;
    for (uint32_t i = 0; i < result.node_count; i++) {
        if (!(result.nodes[i].flags & OUT_ENDED)) continue;
        if (goal_of[i]) {
            won_n++;
            // Keeps the first of each kind as the example, which is the shortest if the nodes
            // stand in order of depth.
            if (won == NO_STATE) won = i;
        } else {
            lost_n++;
            if (lost == NO_STATE) lost = i;
        }
    }
    fprintf(out, "Endings:\n");
    uint32_t which[2] = {won, lost};
    uint64_t counts[2] = {won_n, lost_n};
    const char *names[2] = {"won", "lost"};
    for (int k = 0; k < 2; k++) {
        fprintf(out, "  %s: ", names[k]);
        if (which[k] == NO_STATE) {
            fprintf(out, "never%s\n", bounds_note());
            continue;
        }
        Step *steps;
        int n = path_to(which[k], nullptr, &steps);
        if (n < 0) continue;
        fprintf(out,
                "%llu ways; the shortest, %u commands: ", static_cast<unsigned long long>(counts[k]),
                result.nodes[which[k]].depth);
        put_steps(out, steps, n);
        fprintf(out, "\n");
        free(steps);
    }
    char words[64];
    // Built only to look up the words for quitting, which the search's own endings do not cover.
    Command q = {23, 0, 0, 0};
    if (command_words(&q, words, sizeof words) == 0) {
        fprintf(out, "  quit: at any prompt, by ");
        put_world_text(out, words);
        fprintf(out, "\n");
    } else {
        fprintf(out, "  quit: no word for the quit command\n");
    }
}

static void report_dead_ends(FILE *out)
{
    // Without a goal the walk never ran and no state is live, so every state would be counted as
    // dead.
    if (!have_goal) return;
    uint32_t dead = 0;
    // Counts all lost states, including those reached long after the mistake; cause_count counts
    // only the steps that led in.
    for (uint32_t i = 0; i < result.node_count; i++) dead += !live[i];
    fprintf(out, "Dead ends%s: %u states from which the goal cannot be reached, by %d steps\n",
            bounds_note(), dead, cause_count);
    for (int k = 0; k < cause_count; k++) {
        const Cause *c = &causes[k];
        const Edge *e = &result.edges[c->edge];
        char words[64];
        if (command_words(&c->command, words, sizeof words) < 0) snprintf(words, sizeof words, "?");
        fprintf(out, "  %d. ", k + 1);
        put_world_text(out, words);
        fprintf(out, " at ");
        put_world_text(out, location_name_of(c->location));
        fprintf(out,
                " (%llu %s)%s; the shortest, %u commands: ", static_cast<unsigned long long>(c->times),
                c->times == 1 ? "time" : "times", c->ends ? ", the game ends" : "",
                result.nodes[e->to].depth);
        Hit h;
        Step *steps;
        int n = cause_path(c, &h, &steps);
        if (n < 0) continue;
        put_steps(out, steps, n);
        fprintf(out, "\n");
        free(steps);
    }
}

static void report_never(FILE *out)
{
    int any = 0;
    for (const FactKind &k : kinds) {
        // All kinds share one array of facts: those of a kind run from its own fact_base entry up
        // to that of the next kind, so number n is found at the base plus n.
        for (int n = 0; fact_base[k.kind] + n < fact_base[k.kind + 1]; n++) {
            int f = fact_base[k.kind] + n;
            // A depth of UINT32_MAX marks a fact the search did not come across.
            if (facts.first[f].depth != UINT32_MAX || !fact_exists(k.kind, n)) continue;
            // Descriptions are the one kind here for which fact_exists accepts number 0, so it is
            // left out by hand.
            if (k.kind == FACT_DESCRIPTION && n == 0) continue;
            // The heading goes out just before the first finding; if any is still 0 at the end,
            // the line with nothing is printed instead.
            if (!any++) fprintf(out, "Never reached%s:\n", bounds_note());
            char place[400];
            place_of_record(k.section, n, place, sizeof place);
            put_place(out, place);
            fprintf(out, "note: %s %d %s%s\n", k.what, n, k.never, bounds_note());
        }
    }
    if (!any) fprintf(out, "Never reached%s: nothing\n", bounds_note());
}

// Lists the lines that never ran, and with every set also those that did, with their counts. The
// total comes first, which is why the lists are gone through twice.
static void report_coverage(FILE *out, int every)
{
    int lines = 0, ran = 0;
    for (int list = 0; list < 2; list++) {
        int kind = list ? FACT_ACTION_LINE : FACT_EVENT_LINE;
        for (int n = 0; fact_base[kind] + n < fact_base[kind + 1]; n++) {
            if (!fact_exists(kind, n)) continue;
            lines++;
            ran += facts.count[fact_base[kind] + n] > 0;
        }
    }
    fprintf(out, "Coverage: %d of %d action lines ran\n", ran, lines);
    for (int list = 0; list < 2; list++) {
        int kind = list ? FACT_ACTION_LINE : FACT_EVENT_LINE;
        for (int n = 0; fact_base[kind] + n < fact_base[kind + 1]; n++) {
            if (!fact_exists(kind, n)) continue;
            uint64_t c = facts.count[fact_base[kind] + n];
            if (c && !every) continue;
            char place[400];
            place_of_script(list ? 'a' : 'e', n, place, sizeof place);
            put_place(out, place);
            if (c)
                fprintf(out, "note: ran %llu times\n", static_cast<unsigned long long>(c));
            else
                fprintf(out, "note: %s line %d never runs%s\n", list ? "action" : "event", n,
                        bounds_note());
        }
    }
}

void explore_report(FILE *out, int coverage)
{
    // A new search may have filled the tables, so the analysis is done afresh. The two states must
    // be cleared with it, because analyse sets them only while they are NO_STATE and would
    // otherwise keep indices from the last search.
    analysed = 0;
    first_win = first_goal = NO_STATE;
    analyse();
    report_search(out);
    report_goal(out);
    report_endings(out);
    report_dead_ends(out);
    report_never(out);
    report_coverage(out, coverage);
}

// Writes the path to s, and the extra command if there is one, as a JSON object, or null if memory
// runs out, so the document stays well formed either way.
static void json_steps(FILE *out, uint32_t s, const Hit *extra)
{
    Step *steps;
    int n = path_to(s, extra, &steps);
    if (n < 0) {
        fprintf(out, "null");
        return;
    }
    fprintf(out, "{\"commands\": [");
    int first = 1;
    for (int i = 0; i < n; i++) {
        // The start is not a command and is left out of this list; its answers still appear in the
        // keys.
        if (steps[i].command.verb == START_COMMAND) continue;
        char words[64];
        if (command_words(&steps[i].command, words, sizeof words) < 0) words[0] = '\0';
        fprintf(out, "%s{\"words\": ", first ? "" : ", ");
        put_json_string(out, words);
        fprintf(out, ", \"choices\": \"%s\"}", steps[i].choices);
        first = 0;
    }
    // The closing no belongs only to a path that stops at s. When a command follows, s is the
    // state before it and not the end of the path.
    int ended = s != NO_STATE && (result.nodes[s].flags & OUT_ENDED) && !(extra && extra->command.verb);
    char keys[65536];
    fprintf(out, "], \"keys\": ");
    // Keys that cannot be written, or do not fit the buffer, become null while the list of
    // commands stays.
    if (steps_keys(steps, n, ended, keys, sizeof keys) == 0)
        put_json_bytes(out, keys);
    else
        fprintf(out, "null");
    fprintf(out, ", \"needs_chance\": %s}", needs_chance(steps, n) ? "true" : "false");
    free(steps);
}

void explore_report_json(FILE *out)
{
    // Cleared for the same reason as in explore_report, so either report may be written first or
    // alone.
    analysed = 0;
    first_win = first_goal = NO_STATE;
    analyse();
    fprintf(out, "{\n  \"adventure\": ");
    put_json_string(out, world.adventure_name);
    fprintf(out,
            ",\n  \"search\": {\"complete\": %s, \"stopped_by\": ", result.complete ? "true" : "false");
    if (result.stopped_by)
        put_json_string(out, result.stopped_by);
    else
        fprintf(out, "null");
    // Gives 0 unless the beam really left states out, whatever width was asked for.
    fprintf(out, ", \"beam\": %lld", result.beamed ? options.beam : 0LL);
    fprintf(out,
            ", \"states\": %u, \"steps\": %llu, \"depth\": %u, \"commands\": %llu, \"seconds\": %.3f, "
            "\"jobs\": %d, \"peak_bytes\": %llu, \"choices_cut\": %llu},\n",
            result.node_count, static_cast<unsigned long long>(result.edge_count), result.depth_done,
            static_cast<unsigned long long>(result.commands), result.seconds, result.jobs,
            static_cast<unsigned long long>(result.peak_bytes),
            static_cast<unsigned long long>(result.cut));
    fprintf(out, "  \"goal\": ");
    if (!have_goal)
        fprintf(out, "null");
    else if (goal_set)
        fprintf(out, "{\"condition\": true}");
    else
        fprintf(out, "{\"score\": %d}", best_score);
    fprintf(out, ",\n  \"shortest_win\": ");
    if (first_win == NO_STATE)
        fprintf(out, "null");
    else
        json_steps(out, first_win, nullptr);
    fprintf(out, ",\n  \"endings\": [");
    int first = 1;
    // Lists each ended state with its own path, where the text report gives one example of each
    // kind.
    for (uint32_t i = 0; i < result.node_count; i++) {
        if (!(result.nodes[i].flags & OUT_ENDED)) continue;
        fprintf(out, "%s\n    {\"kind\": \"%s\", \"depth\": %u, \"sequence\": ", first ? "" : ",",
                goal_of[i] ? "won" : "lost", result.nodes[i].depth);
        json_steps(out, i, nullptr);
        fprintf(out, "}");
        first = 0;
        if (goal_of[i]) continue;
    }
    fprintf(out, "],\n  \"dead_ends\": [");
    for (int k = 0; k < cause_count; k++) {
        const Cause *c = &causes[k];
        char words[64];
        if (command_words(&c->command, words, sizeof words) < 0) words[0] = '\0';
        fprintf(out, "%s\n    {\"words\": ", k ? "," : "");
        put_json_string(out, words);
        fprintf(out, ", \"location\": %d, \"location_name\": ", c->location);
        put_json_string(out, location_name_of(c->location));
        fprintf(out, ", \"times\": %llu, \"ends_game\": %s, \"sequence\": ",
                static_cast<unsigned long long>(c->times), c->ends ? "true" : "false");
        Hit h;
        uint32_t from = cause_hit(c, &h);
        // The path leads to the state before the step, and the hit adds the step itself.
        json_steps(out, from, &h);
        fprintf(out, "}");
    }
    fprintf(out, "],\n  \"never\": [");
    // Each list starts its own run of commas.
    first = 1;
    for (const FactKind &k : kinds) {
        for (int n = 0; fact_base[k.kind] + n < fact_base[k.kind + 1]; n++) {
            int f = fact_base[k.kind] + n;
            // The same tests as in report_never, so both reports list the same findings.
            if (facts.first[f].depth != UINT32_MAX || !fact_exists(k.kind, n)) continue;
            if (k.kind == FACT_DESCRIPTION && n == 0) continue;
            char place[400];
            place_of_record(k.section, n, place, sizeof place);
            fprintf(out, "%s\n    {\"what\": \"%s\", \"number\": %d, \"place\": ", first ? "" : ",",
                    k.what, n);
            put_json_path(out, place);
            fprintf(out, ", \"finding\": \"%s\"}", k.never);
            first = 0;
        }
    }
    fprintf(out, "],\n  \"shown\": [");
    first = 1;
    // Only what appears on the screen as a message, system message or show, by its position in
    // kinds.
    for (int i = 0; i < 3; i++) {
        const FactKind &k = kinds[i];
        for (int n = 0; fact_base[k.kind] + n < fact_base[k.kind + 1]; n++) {
            const Hit *h = &facts.first[fact_base[k.kind] + n];
            if (h->depth == UINT32_MAX || !fact_exists(k.kind, n)) continue;
            char place[400];
            place_of_record(k.section, n, place, sizeof place);
            fprintf(out, "%s\n    {\"what\": \"%s\", \"number\": %d, \"place\": ", first ? "" : ",",
                    k.what, n);
            put_json_path(out, place);
            fprintf(out, ", \"times\": %llu, \"sequence\": ",
                    static_cast<unsigned long long>(facts.count[fact_base[k.kind] + n]));
            // The hit names the state before the command that showed it. Something shown at the
            // very start has no such state, and path_to then gives the start as the only step.
            json_steps(out, h->state, h);
            fprintf(out, "}");
            first = 0;
        }
    }
    fprintf(out, "],\n  \"coverage\": [");
    first = 1;
    for (int list = 0; list < 2; list++) {
        int kind = list ? FACT_ACTION_LINE : FACT_EVENT_LINE;
        // Gives each line with its count, 0 included, so a tool can find those that never ran
        // without asking for more.
        for (int n = 0; fact_base[kind] + n < fact_base[kind + 1]; n++) {
            if (!fact_exists(kind, n)) continue;
            char place[400];
            place_of_script(list ? 'a' : 'e', n, place, sizeof place);
            fprintf(out, "%s\n    {\"list\": \"%s\", \"line\": %d, \"place\": ", first ? "" : ",",
                    list ? "actions" : "events", n);
            put_json_path(out, place);
            fprintf(out, ", \"runs\": %llu}",
                    static_cast<unsigned long long>(facts.count[fact_base[kind] + n]));
            first = 0;
        }
    }
    fprintf(out, "]\n}\n");
}

// Opened as binary, so that line ends are written as they stand on every platform.
static int write_text_file(const char *path, const char *text)
{
    FILE *f = fopen(path, "wb");
    if (!f) return -1;
    int bad = fputs(text, f) < 0;
    // Closing can be what first fails, since the text may sit in the buffer until then; the file
    // is closed even if writing went wrong.
    bad |= fclose(f) != 0;
    return bad ? -1 : 0;
}

int explore_write_keys(const char *folder)
{
    analyse();
    // Static because a megabyte is too much for many stacks. The win and each dead end use it in
    // turn, each written out before the next fills it.
    static char keys[1 << 20];
    char path[1200];
    int failed = 0;
    if (first_win != NO_STATE && explore_win_keys(keys, sizeof keys) == 0) {
        snprintf(path, sizeof path, "%s/win.keys", folder);
        failed |= write_text_file(path, keys);
    }
    // The numbers in the file names are those of the report, so dead-end-3.keys replays the third
    // dead end listed there.
    for (int k = 0; k < cause_count; k++) {
        Hit h;
        Step *steps;
        int n = cause_path(&causes[k], &h, &steps);
        if (n < 0) continue;
        if (steps_keys(steps, n, causes[k].ends, keys, sizeof keys) == 0) {
            snprintf(path, sizeof path, "%s/dead-end-%d.keys", folder, k + 1);
            failed |= write_text_file(path, keys);
        }
        free(steps);
    }
    return failed ? -1 : 0;
}

/* A kqm-test file of the steps: each command, each answer; chance as a seed. */
static int write_test(const char *path, const char *about, const Step *steps, int n, int ended)
{
    FILE *f = fopen(path, "wb");
    if (!f) return -1;
    fprintf(f, "| %s\n", about);
    // A test starts from its own start line if one is known; otherwise the file can only say that
    // the start is missing.
    if (first_states_given && start_test[0])
        fprintf(f, "< %s\n", start_test);
    else if (first_states_given)
        fprintf(f, "| It starts from a saved game, which kqm-test does not restore.\n");
    if (needs_chance(steps, n)) {
        // The test cannot set the outcome of a random test, so a seed is looked for that makes
        // them all come out as in the steps; 0 means that none up to 2000 does.
        uint32_t seed = seed_for_steps(steps, n, 2000);
        if (seed)
            fprintf(f, "| Random tests must come out as found: run it with kqm-test --seed=%u\n", seed);
        else
            fprintf(f, "| Random tests must come out as found, which no seed up to 2000 gives\n");
    }
    for (int i = 0; i < n; i++) {
        const Step *s = &steps[i];
        if (s->command.verb != START_COMMAND) {
            char words[64];
            if (command_words(&s->command, words, sizeof words) < 0) snprintf(words, sizeof words, "?");
            fprintf(f, "> %s\n", words);
        }
        for (const char *c = s->choices; *c; c++) {
            if (s->command.verb == START_COMMAND && c[1] == '\0') break; /* the restore question */
            switch (*c) {
            case 'Y': fprintf(f, "? yes\n"); break;
            case 'N':
            case 'Q': fprintf(f, "? no\n"); break;
            case '0':
            case 'E': fprintf(f, "? Esc\n"); break;
            // No line is written for these: T and F come from the seed, and P is not a question
            // with an answer.
            case 'T':
            case 'F':
            case 'P': break;
            default: fprintf(f, "? %c\n", *c); break;
            }
        }
    }
    if (ended) fprintf(f, "? no\n");
    int bad = ferror(f);
    bad |= fclose(f) != 0;
    return bad ? -1 : 0;
}

int explore_write_tests(const char *folder)
{
    analyse();
    char path[1200], about[300];
    int failed = 0;
    if (first_win != NO_STATE) {
        Step *steps;
        int n = path_to(first_win, nullptr, &steps);
        if (n >= 0) {
            snprintf(path, sizeof path, "%s/win.test", folder);
            snprintf(about, sizeof about, "win.test: the shortest win kqm-explore found, %u commands.",
                     result.nodes[first_win].depth);
            int ended = (result.nodes[first_win].flags & OUT_ENDED) != 0;
            failed |= write_test(path, about, steps, n, ended);
            // With the score as goal, the test also states the score it must end with. The line is
            // appended after write_test has closed the file, so it comes after all the steps.
            if (!goal_set && score_var > 0) {
                FILE *f = fopen(path, "ab");
                if (f) {
                    fprintf(f, "$ %.8s = %d\n", world.vars.rows[score_var].name, best_score);
                    failed |= fclose(f) != 0;
                }
            }
            free(steps);
        }
    }
    // Numbered like the report and the key files, so the three can be compared.
    for (int k = 0; k < cause_count; k++) {
        Hit h;
        Step *steps;
        int n = cause_path(&causes[k], &h, &steps);
        if (n < 0) continue;
        char words[64];
        if (command_words(&h.command, words, sizeof words) < 0) snprintf(words, sizeof words, "?");
        snprintf(path, sizeof path, "%s/dead-end-%d.test", folder, k + 1);
        snprintf(about, sizeof about, "dead-end-%d.test: after %s the goal can no longer be reached.",
                 k + 1, words);
        failed |= write_test(path, about, steps, n, causes[k].ends);
        free(steps);
    }
    return failed ? -1 : 0;
}
